#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Desktop/StoreProductLookup.h"
#include "Platform/UI/Screens/SheetViewController.h"

namespace platform {

class Button;
class ImageView;
class Label;
class StoreProductSheet;

// Told how a product sheet fares. Observed weakly.
class StoreProductSheetDelegate {
public:
    virtual ~StoreProductSheetDelegate() = default;
    // The product could not be loaded; `error` says why when the sheet knows. The sheet
    // stays up and says so; the user closes it.
    virtual void productSheetDidFailToLoad(StoreProductSheet& /*sheet*/, const std::optional<std::string>& /*error*/) {}
};

// The store's product sheet, a sheet of our own: it loads one product by store item
// identifier (StoreProductLookup) and shows its picture, name and description with
// "Open in store", which opens the product's store page in the browser (WebBrowser, so
// automation records it), and "Done", which closes the sheet, as do Escape, a tap outside
// it and a drag down. While loading it says
// "Loading…"; a failed load says "This app is not available right now." and is reported
// to the delegate. Present it at once; the product fills in when loaded. Main thread only.
class StoreProductSheet : public SheetViewController {
public:
    enum class State { Idle, Loading, Loaded, Failed };

    StoreProductSheet();
    ~StoreProductSheet() override;

    [[nodiscard]] std::string typeName() const override { return "StoreProductSheet"; }

    std::weak_ptr<StoreProductSheetDelegate> delegate;

    // Starts loading the product; a second call replaces the first.
    void loadProduct(const std::string& identifier);

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] const std::optional<StoreProduct>& product() const { return product_; }

protected:
    void buildSheet(View& sheet) override;
    [[nodiscard]] Button* cancelButton() const override { return doneButton_.get(); }
    double layoutSheet(double width) override;

private:
    void didLoad(std::optional<StoreProduct> product, const std::string& error);
    void updateContent();
    void openInStore();

    StoreProductLookup lookup_;
    std::uint64_t generation_ = 0;
    State state_ = State::Idle;
    std::optional<StoreProduct> product_;

    std::shared_ptr<Button> doneButton_;
    std::shared_ptr<ImageView> pictureView_;
    std::shared_ptr<Label> nameLabel_;
    std::shared_ptr<Label> summaryLabel_;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Button> openButton_;
};

}  // namespace platform
