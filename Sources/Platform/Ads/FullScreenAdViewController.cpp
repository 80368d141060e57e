#include "Platform/Ads/FullScreenAdViewController.h"

#include "Platform/Ads/MobileAds.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"
#include "Platform/UI/Layout/Constraint.h"

namespace platform {

namespace {
const Color kBackgroundColor = Color::hex(0x111111);
const Color kTextColor = Color::hex(0xFFFFFF);
const Color kActionColor = Color::hex(0xEE30FA);
const Color kCloseColor = Color::hex(0x000000, 0.55);
const Color kBadgeColor = Color::hex(0xF1E26C);
constexpr double kSideInset = 24;
constexpr double kCloseSize = 44;
constexpr double kActionHeight = 52;
}  // namespace

FullScreenAdViewController::FullScreenAdViewController(AdCreative creative) : creative_(std::move(creative))
{
    // Presented over the full screen; the opaque background set in viewDidLoad covers what lies
    // beneath.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

// Follows the presented screens from the key window's root to the last one, which presents nothing
// itself. Null when there is no key window or it has no root screen.
ViewController* FullScreenAdViewController::frontMostScreen()
{
    Window* window = Window::keyWindow();
    if (!window) return nullptr;
    ViewController* screen = rootViewController(*window);
    while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
    return screen;
}

// Checks the whole chain and not just its front, since an ad may have presented something itself:
// with root, ad, other screen, the front is the other screen and the answer is still true. An ad
// already closed does not count, even while it is still in the chain.
bool FullScreenAdViewController::isAdOnScreen()
{
    Window* window = Window::keyWindow();
    if (!window) return false;
    for (ViewController* screen = rootViewController(*window); screen; screen = screen->presentedViewController()) {
        if (auto* ad = dynamic_cast<FullScreenAdViewController*>(screen); ad && !ad->closed_) return true;
    }
    return false;
}

void FullScreenAdViewController::viewDidLoad()
{
    const auto& root = view();
    root->setBackgroundColor(kBackgroundColor);
    root->setAccessibilityIdentifier("fullScreenAdView");

    creativeView_ = std::make_shared<ImageView>(creative_.image);
    creativeView_->setContentMode(ContentMode::ScaleAspectFit);
    creativeView_->setContentCompressionResistancePriority(LayoutAxis::Vertical, 250);
    creativeView_->setAccessibilityIdentifier("adCreativeImage");
    creativeView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<TapGestureRecognizer>();
    const std::weak_ptr<FullScreenAdViewController> weak =
        std::static_pointer_cast<FullScreenAdViewController>(shared_from_this());
    tap->onAction = [weak](GestureRecognizer& recognizer) {
        if (recognizer.state() != GestureState::Recognized) return;
        if (auto self = weak.lock()) MobileAds::shared().reportClick(self->creative_);
    };
    creativeView_->addGestureRecognizer(tap);

    headlineLabel_ = std::make_shared<Label>(creative_.headline);
    headlineLabel_->setFont(Font::system(22, FontWeight::Bold));
    headlineLabel_->setTextColor(kTextColor);
    headlineLabel_->setTextAlignment(TextAlignment::Center);
    headlineLabel_->setNumberOfLines(2);
    // The caption keeps the height of its lines; the creative, fitted to what is left,
    // gives way on a short screen.
    headlineLabel_->setContentCompressionResistancePriority(LayoutAxis::Vertical, 1000);
    headlineLabel_->setAccessibilityIdentifier("adHeadlineLabel");

    callToActionButton_ = std::make_shared<Button>();
    callToActionButton_->setTitle(creative_.callToAction);
    callToActionButton_->setTitleColor(kTextColor);
    callToActionButton_->setTitleFont(Font::system(18, FontWeight::Bold));
    callToActionButton_->setBackgroundColor(kActionColor);
    callToActionButton_->setCornerRadius(kActionHeight / 2);
    callToActionButton_->setAccessibilityIdentifier("adCallToActionButton");
    callToActionButton_->onTouchUpInside = [weak] {
        if (auto self = weak.lock()) MobileAds::shared().reportClick(self->creative_);
    };
    callToActionButton_->setHidden(creative_.clickThrough.empty());

    closeButton_ = std::make_shared<Button>();
    closeButton_->setTitle("✕");
    closeButton_->setTitleColor(kTextColor);
    closeButton_->setTitleFont(Font::system(20, FontWeight::Bold));
    closeButton_->setBackgroundColor(kCloseColor);
    closeButton_->setBorderColor(kTextColor);
    closeButton_->setBorderWidth(1.5);
    closeButton_->setCornerRadius(kCloseSize / 2);
    closeButton_->setAccessibilityIdentifier("adCloseButton");
    closeButton_->setAccessibilityLabel("Close ad");
    closeButton_->onTouchUpInside = [weak] {
        if (auto self = weak.lock()) self->close();
    };

    adBadge_ = std::make_shared<Label>("Ad");
    adBadge_->setFont(Font::system(13, FontWeight::Bold));
    adBadge_->setTextColor(kBackgroundColor);
    adBadge_->setBackgroundColor(kBadgeColor);
    adBadge_->setTextAlignment(TextAlignment::Center);
    adBadge_->setCornerRadius(4);
    adBadge_->setClipsToBounds(true);
    adBadge_->setAccessibilityIdentifier("adBadgeLabel");

    addKeyCommand({Key::Escape, KeyModifiers::None, [weak] {
                       auto self = weak.lock();
                       if (!self) return false;
                       self->close();
                       return true;
                   }});

    for (const auto& child : std::vector<std::shared_ptr<View>>{creativeView_, headlineLabel_, callToActionButton_,
                                                                adBadge_, closeButton_}) {
        root->addSubview(child);
    }
    auto margins = root->layoutMarginsGuide();
    Constraint::activate({
        closeButton_->topAnchor().equalTo(margins.topAnchor(), 8),
        closeButton_->trailingAnchor().equalTo(root->trailingAnchor(), -16),
        closeButton_->widthAnchor().equalToConstant(kCloseSize),
        closeButton_->heightAnchor().equalToConstant(kCloseSize),
        adBadge_->leadingAnchor().equalTo(root->leadingAnchor(), 16),
        adBadge_->centerYAnchor().equalTo(closeButton_->centerYAnchor()),
        adBadge_->widthAnchor().equalToConstant(30),
        adBadge_->heightAnchor().equalToConstant(20),
        creativeView_->topAnchor().equalTo(closeButton_->bottomAnchor(), 12),
        creativeView_->leadingAnchor().equalTo(root->leadingAnchor(), kSideInset),
        creativeView_->trailingAnchor().equalTo(root->trailingAnchor(), -kSideInset),
        creativeView_->bottomAnchor().equalTo(headlineLabel_->topAnchor(), -16),
        headlineLabel_->leadingAnchor().equalTo(root->leadingAnchor(), kSideInset),
        headlineLabel_->trailingAnchor().equalTo(root->trailingAnchor(), -kSideInset),
        headlineLabel_->bottomAnchor().equalTo(callToActionButton_->topAnchor(), -20),
        callToActionButton_->leadingAnchor().equalTo(root->leadingAnchor(), kSideInset * 2),
        callToActionButton_->trailingAnchor().equalTo(root->trailingAnchor(), -kSideInset * 2),
        callToActionButton_->heightAnchor().equalToConstant(kActionHeight),
        callToActionButton_->bottomAnchor().equalTo(margins.bottomAnchor(), -24),
    });
}

void FullScreenAdViewController::close()
{
    if (closed_) return;
    // Set before the callback, so a second tap or Escape does nothing and isAdOnScreen() no longer
    // counts this ad while the callback runs.
    closed_ = true;
    if (onClose) {
        // The callback runs from a local, so it and what it captured stay alive even if it
        // releases this controller. The member is cleared explicitly because a moved-from
        // std::function is in an unspecified state. No member may be touched after the call.
        auto action = std::move(onClose);
        onClose = nullptr;
        action();
    }
}

}  // namespace platform
