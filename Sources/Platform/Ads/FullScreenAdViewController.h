#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Ads/AdCreative.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

// The full-window screen of an interstitial or app-open ad: the creative fitted whole
// without distortion, its headline, its call to action (which, like a tap on the picture,
// reports a click and opens the click-through address outside the application), and a
// close button (accessibility id "adCloseButton"); Escape closes it too. It is presented
// above everything, alerts included. `onClose` runs once, when the person asks to close;
// the owner dismisses the screen.
class FullScreenAdViewController final : public ViewController {
public:
    explicit FullScreenAdViewController(AdCreative creative);

    [[nodiscard]] std::string typeName() const override { return "FullScreenAdViewController"; }

    [[nodiscard]] const AdCreative& creative() const { return creative_; }

    std::function<void()> onClose;

    // Closes as the close button does.
    void close();

    // The screen to present a full-screen ad from: the front-most screen presented in the
    // key window (or its root screen); nothing without one.
    [[nodiscard]] static ViewController* frontMostScreen();
    // Whether a full-screen ad screen is in the key window's presentations now.
    [[nodiscard]] static bool isAdOnScreen();

protected:
    void viewDidLoad() override;

private:
    AdCreative creative_;
    std::shared_ptr<ImageView> creativeView_;
    std::shared_ptr<Label> headlineLabel_;
    std::shared_ptr<Button> callToActionButton_;
    std::shared_ptr<Button> closeButton_;
    std::shared_ptr<Label> adBadge_;
    bool closed_ = false;
};

}  // namespace platform
