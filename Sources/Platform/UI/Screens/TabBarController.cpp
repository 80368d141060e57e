/*
 * Keeps a row of child screens and swaps the view of the selected one into a container it shares
 * with the bar. Taps on the bar, and the digit keys that replay them, arrive in setSelectedIndex,
 * which changes the index, then the view tree, then the layout, with appearance callbacks around
 * the swap. Replacing the tabs and loading the view both go through installTabs, which fills the
 * bar from the current tabs and selection.
 */
#include "Platform/UI/Screens/TabBarController.h"

#include "Platform/UI/Controls/TabBarButton.h"
#include "Platform/UI/Core/Screen.h"

namespace platform {

TabBarController::TabBarController() = default;
TabBarController::~TabBarController()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded())) container->onLayoutSubviews = nullptr;
    if (tabBar_) tabBar_->onSelect = nullptr;
}

void TabBarController::loadView()
{
    auto container = std::make_shared<ContainerView>();
    container->setFrame(Screen::main().bounds());
    container->onLayoutSubviews = [this](ContainerView& view) { layoutContent(view); };
    tabBar_ = std::make_shared<TabBar>();
    tabBar_->onSelect = [this](std::size_t index) { setSelectedIndex(index); };
    container->addSubview(tabBar_);
    setView(std::move(container));
    // Needs the view set above: installTabs calls view(), which would still be null before
    // setView.
    installTabs();
    // Ctrl+1 to Ctrl+9 stand for taps on the items, so they follow the taps' rules.
    for (char digit = '1'; digit <= '9'; ++digit) {
        const auto index = static_cast<std::size_t>(digit - '1');
        // Digit 1 maps to index 0 and 9 to index 8. Without a button the action answers false, so
        // the key is offered further.
        addKeyCommand({*keyForCharacter(digit), KeyModifiers::Control, [this, index] {
                           TabBarButton* button = tabBar_ ? tabBar_->button(index) : nullptr;
                           return button && button->performTap();
                       }});
    }
}

TabBar& TabBarController::tabBar()
{
    loadViewIfNeeded();
    return *tabBar_;
}

ViewController* TabBarController::selectedViewController() const
{
    return selectedIndex_ < tabs_.size() ? tabs_[selectedIndex_].get() : nullptr;
}

std::vector<ViewController*> TabBarController::childrenForAppearance() const
{
    if (ViewController* selected = selectedViewController()) return {selected};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers)
{
    ViewController* old = selectedViewController();
    const bool onScreen = isAppearingOrAppeared();
    // The old tab is told while it is still selected and a child; its view leaves the tree between
    // the two callbacks.
    if (old && onScreen) old->beginAppearanceTransition(false, false);
    if (selectedView_) selectedView_->removeFromSuperview();
    selectedView_.reset();
    if (old && onScreen) old->endAppearanceTransition();

    std::vector<std::shared_ptr<ViewController>> leaving;
    // The pointers removeChild answers keep the old screens alive until releaseLater drops them.
    for (const auto& tab : tabs_) leaving.push_back(removeChild(*tab));
    tabs_.clear();
    for (auto& controller : controllers) {
        // Null entries take no index: {a, null, b} puts b at index 1.
        if (!controller) continue;
        addChild(controller);
        tabs_.push_back(std::move(controller));
    }
    selectedIndex_ = 0;
    releaseLater(std::move(leaving));

    if (!isViewLoaded()) return;
    installTabs();
    if (ViewController* selected = selectedViewController(); selected && onScreen) {
        selected->beginAppearanceTransition(true, false);
        selected->endAppearanceTransition();
    }
}

void TabBarController::installTabs()
{
    std::vector<TabBarItem> items;
    for (const auto& tab : tabs_) {
        tab->loadViewIfNeeded();
        items.push_back(tab->tabBarItem());
    }
    tabBar_->setItems(items);
    tabBar_->setSelectedIndex(selectedIndex_);
    showSelected();
}

void TabBarController::showSelected()
{
    if (selectedView_) selectedView_->removeFromSuperview();
    selectedView_.reset();
    if (ViewController* selected = selectedViewController()) {
        selectedView_ = selected->view();
        view()->insertSubviewBelow(selectedView_, *tabBar_);
    }
    view()->setNeedsLayout();
}

void TabBarController::setSelectedIndex(std::size_t index)
{
    // An index in range means there is at least one tab, so both old and selected are non-null
    // below.
    if (index >= tabs_.size() || index == selectedIndex_) return;
    ViewController* old = selectedViewController();
    selectedIndex_ = index;
    ViewController* selected = selectedViewController();
    if (!isViewLoaded()) return;
    tabBar_->setSelectedIndex(index);
    const bool onScreen = isAppearingOrAppeared();
    if (onScreen) {
        // The new tab's will-callback comes before the old one's; the did-callbacks below run the
        // other way round.
        selected->beginAppearanceTransition(true, false);
        old->beginAppearanceTransition(false, false);
    }
    showSelected();
    // Laid out at once, so that the new view has its frame before viewDidAppear. The cast relies
    // on loadView having installed a ContainerView.
    layoutContent(static_cast<ContainerView&>(*view()));
    if (onScreen) {
        old->endAppearanceTransition();
        selected->endAppearanceTransition();
    }
}

void TabBarController::layoutContent(ContainerView& container)
{
    const Rect bounds = container.bounds();
    const double barHeight = TabBar::kHeight + Screen::main().layoutMargins().bottom;
    // With bounds from y 0, 800 high, and a barHeight of 83, the bar starts at 717 and the tab's
    // view gets the 717 points above it.
    tabBar_->setFrame({bounds.x(), bounds.maxY() - barHeight, bounds.width(), barHeight});
    if (selectedView_) selectedView_->setFrame({bounds.x(), bounds.y(), bounds.width(), bounds.height() - barHeight});
}

}  // namespace platform
