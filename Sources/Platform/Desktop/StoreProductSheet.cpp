#include "Platform/Desktop/StoreProductSheet.h"

#include <algorithm>

#include "Platform/Desktop/WebBrowser.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"

namespace platform {

namespace {
const Color kTextColor = Color::white();
const Color kSecondaryTextColor = Color::hex(0xAEAEB2);
const Color kActionColor = Color::hex(0x0A84FF);
constexpr double kInset = 20;
constexpr double kBarHeight = 52;
constexpr double kPictureSide = 96;
constexpr double kPictureCornerRadius = 22;
constexpr double kGap = 14;
constexpr double kButtonHeight = 50;
}  // namespace

StoreProductSheet::StoreProductSheet() : SheetViewController("storeProductSheet", 0)
{
    setClosesOnTapOutsideOrDragDown(true);
}

StoreProductSheet::~StoreProductSheet()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (doneButton_) doneButton_->onTouchUpInside = nullptr;
    if (openButton_) openButton_->onTouchUpInside = nullptr;
}

void StoreProductSheet::loadProduct(const std::string& identifier)
{
    const std::uint64_t generation = ++generation_;
    state_ = State::Loading;
    product_.reset();
    updateContent();
    const std::weak_ptr<ViewController> weak = weak_from_this();
    lookup_.lookup(identifier, [weak, generation](std::optional<StoreProduct> product, std::string error) {
        auto self = std::static_pointer_cast<StoreProductSheet>(weak.lock());
        if (!self || generation != self->generation_) return;
        self->didLoad(std::move(product), error);
    });
}

void StoreProductSheet::didLoad(std::optional<StoreProduct> product, const std::string& error)
{
    product_ = std::move(product);
    state_ = product_ ? State::Loaded : State::Failed;
    updateContent();
    if (state_ == State::Failed) {
        if (auto observer = delegate.lock()) {
            observer->productSheetDidFailToLoad(*this, error.empty() ? std::nullopt : std::optional(error));
        }
    }
}

void StoreProductSheet::buildSheet(View& sheet)
{
    doneButton_ = std::make_shared<Button>();
    doneButton_->setTitle("Done");
    doneButton_->setTitleColor(kActionColor);
    doneButton_->setTitleColor(kActionColor.withAlpha(0.5), ControlState::Highlighted);
    doneButton_->setTitleFont(Font::system(17, FontWeight::Semibold));
    doneButton_->setAccessibilityIdentifier("storeDoneButton");
    doneButton_->onTouchUpInside = [this] { dismiss(Animated::Yes); };
    sheet.addSubview(doneButton_);

    pictureView_ = std::make_shared<ImageView>();
    pictureView_->setContentMode(ContentMode::ScaleAspectFit);
    pictureView_->setCornerRadius(kPictureCornerRadius);
    pictureView_->setClipsToBounds(true);
    pictureView_->setAccessibilityIdentifier("storeProductPicture");
    sheet.addSubview(pictureView_);

    nameLabel_ = std::make_shared<Label>();
    nameLabel_->setFont(Font::system(22, FontWeight::Bold));
    nameLabel_->setTextColor(kTextColor);
    nameLabel_->setTextAlignment(TextAlignment::Center);
    nameLabel_->setNumberOfLines(2);
    nameLabel_->setAccessibilityIdentifier("storeProductName");
    sheet.addSubview(nameLabel_);

    summaryLabel_ = std::make_shared<Label>();
    summaryLabel_->setFont(Font::system(15));
    summaryLabel_->setTextColor(kSecondaryTextColor);
    summaryLabel_->setTextAlignment(TextAlignment::Center);
    summaryLabel_->setNumberOfLines(5);
    summaryLabel_->setAccessibilityIdentifier("storeProductDescription");
    sheet.addSubview(summaryLabel_);

    statusLabel_ = std::make_shared<Label>();
    statusLabel_->setFont(Font::system(15));
    statusLabel_->setTextColor(kSecondaryTextColor);
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setNumberOfLines(0);
    statusLabel_->setAccessibilityIdentifier("storeStatusLabel");
    sheet.addSubview(statusLabel_);

    openButton_ = std::make_shared<Button>();
    openButton_->setTitle("Open in store");
    openButton_->setTitleColor(kTextColor);
    openButton_->setTitleFont(Font::system(17, FontWeight::Semibold));
    openButton_->setBackgroundColor(kActionColor);
    openButton_->setCornerRadius(12);
    openButton_->setAccessibilityIdentifier("storeOpenButton");
    openButton_->onTouchUpInside = [this] { openInStore(); };
    sheet.addSubview(openButton_);

    updateContent();
}

void StoreProductSheet::updateContent()
{
    if (!doneButton_) return;
    const bool loaded = state_ == State::Loaded && product_;
    pictureView_->setImage(loaded && !product_->picture.empty() ? Image::named(product_->picture) : Image());
    pictureView_->setHidden(!loaded || product_->picture.empty());
    nameLabel_->setText(loaded ? product_->name : "");
    summaryLabel_->setText(loaded ? product_->summary : "");
    nameLabel_->setHidden(!loaded);
    summaryLabel_->setHidden(!loaded);
    openButton_->setHidden(!loaded);
    statusLabel_->setHidden(loaded);
    statusLabel_->setText(state_ == State::Failed ? "This app is not available right now." : "Loading…");
    if (auto* root = viewIfLoaded()) root->setNeedsLayout();
}

double StoreProductSheet::layoutSheet(double width)
{
    const double textWidth = width - 2 * kInset;

    doneButton_->setFrame({width - 90, 0, 80, kBarHeight});
    double y = kBarHeight;
    if (!pictureView_->isHidden()) {
        pictureView_->setFrame({(width - kPictureSide) / 2, y, kPictureSide, kPictureSide});
        y += kPictureSide + kGap;
    }
    if (!nameLabel_->isHidden()) {
        const double nameHeight = nameLabel_->sizeThatFits(textWidth).height;
        nameLabel_->setFrame({kInset, y, textWidth, nameHeight});
        y += nameHeight + kGap / 2;
        const double summaryHeight = summaryLabel_->sizeThatFits(textWidth).height;
        summaryLabel_->setFrame({kInset, y, textWidth, summaryHeight});
        y += summaryHeight + kGap * 2;
        openButton_->setFrame({kInset, y, textWidth, kButtonHeight});
        y += kButtonHeight;
    } else {
        const double statusHeight = std::max(60.0, statusLabel_->sizeThatFits(textWidth).height);
        statusLabel_->setFrame({kInset, y + kGap, textWidth, statusHeight});
        y += statusHeight + 2 * kGap;
    }
    return y + kInset;
}

void StoreProductSheet::openInStore()
{
    if (state_ != State::Loaded || !product_) return;
    WebBrowser::shared().open(product_->pageUrl);
}

}  // namespace platform
