/*
 * Builds the two tabs on demand and styles the bar around them. viewDidLoad() calls both
 * accessors, which create each screen with its tab item and return the same object afterwards. An
 * accessor called earlier creates its screen then, and loading reuses it.
 */
#include "App/Views/TabBarViewController.h"

#include "App/Views/TabTessarin/TessarinViewController.h"
#include "App/Views/TabZarvish/ZarvishViewController.h"

using platform::Color;
using platform::ImageRenderingMode;

namespace {
const Color kSelectedTint = Color::hex(0xFFFFFF);
const Color kBarColor = Color::hex(0x111111);
const Color kUnselectedTint = Color::hex(0x919091);

platform::TabBarItem item(const char* title, const char* unselected, const char* selected)
{
    // The last two values are rendering modes; AlwaysOriginal keeps an image's own colours instead
    // of the bar's tint.
    return {title, unselected, selected, ImageRenderingMode::Automatic, ImageRenderingMode::AlwaysOriginal};
}
}  // namespace

TabBarViewController::TabBarViewController() = default;

TabBarViewController::~TabBarViewController() = default;

const std::shared_ptr<platform::ViewController>& TabBarViewController::zarvishTab()
{
    if (!zarvishTab_) {
        zarvishTab_ = std::make_shared<ZarvishViewController>();
        // The item is set once, when the screen is created, so later calls leave changes to it
        // alone.
        zarvishTab_->tabBarItem() = item("Zarvish", "tabbar_zarvish_dark", "tabbar_zarvish_light");
    }
    return zarvishTab_;
}

const std::shared_ptr<platform::ViewController>& TabBarViewController::tessarinTab()
{
    if (!tessarinTab_) {
        tessarinTab_ = std::make_shared<TessarinViewController>();
        tessarinTab_->tabBarItem() = item("Tessarin", "tabbar_tessarin_dark", "tabbar_tessarin_light");
    }
    return tessarinTab_;
}

void TabBarViewController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    // The order of this list is the order of the tabs.
    setViewControllers({zarvishTab(), tessarinTab()});
    tabBar().setTintColor(kSelectedTint);
    tabBar().setBarTintColor(kBarColor);
    tabBar().setUnselectedItemTintColor(kUnselectedTint);
    view()->setBackgroundColor(kBarColor);
    platform::TabBarItem::setAppearanceTitleAttributes(platform::Font::system(11, platform::FontWeight::Semibold),
                                                       Color::hex(0xFFFFFF));
}
