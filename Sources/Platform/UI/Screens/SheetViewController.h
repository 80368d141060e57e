#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Screens/ViewController.h"

namespace platform {

class ContainerView;

// The platform's sheets (the mail composer, the store's product sheet): a dark card with
// rounded top corners on the bottom edge of the screen, over a dimmed backdrop, that
// fades in and out. A sheet fills the card once in `buildSheet` and lays the card's
// content out in `layoutSheet`; the card is as tall as its content and the screen's
// bottom margin, at most up to `topGap` below the top margin. Presented over the full
// screen. Main thread only.
class SheetViewController : public ViewController {
public:
    ~SheetViewController() override;

protected:
    // `identifier` is the card's accessibility identifier.
    SheetViewController(std::string identifier, double topGap);

    // Adds the sheet's views to `sheet` (the card), once, when the view loads.
    virtual void buildSheet(View& sheet) = 0;
    // Lays out the card's content for a card `width` points wide, from its top; answers
    // the height the content takes, the gap below it included.
    virtual double layoutSheet(double width) = 0;

    // The card, once the view has loaded.
    [[nodiscard]] View* sheet() const { return sheet_.get(); }

    void loadView() final;
    [[nodiscard]] Milliseconds presentationDuration() const final { return 250; }
    void applyPresentationState(View& view, bool onScreen) final;

private:
    void placeSheet(ContainerView& root);

    std::string identifier_;
    double topGap_;
    std::shared_ptr<View> sheet_;
};

}  // namespace platform
