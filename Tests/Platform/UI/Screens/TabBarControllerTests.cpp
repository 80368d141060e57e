/*
 * Tests a two-tab container in three ways: by the lifecycle log its tabs share, by the frames of
 * the bar and the selected screen, and by pixels read from a rendered window. The container builds
 * its tabs and bar colours when its view loads, so a test has to install it on the screen before
 * it touches the buttons. Selection changes come either from a tap on a bar button or from
 * `setSelectedIndex`. Both tabs use one image in both states, so a colour difference between
 * buttons comes from the rendering mode and tint alone.
 */
#include <gtest/gtest.h>

#include "Platform/UI/Controls/TabBarButton.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Platform/UI/Screens/TabBarController.h"
#include "Support/FixtureBundleScope.h"
#include "Support/RecordingViewController.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::RecordingViewController;
using testing_support::ScreenFixture;
using testing_support::take;
using Strings = std::vector<std::string>;

namespace {

// A home-like container: two tabs whose unselected image is a template and whose
// selected image keeps its own colours (left half red, right half blue).
class TwoTabs : public TabBarController {
public:
    explicit TwoTabs(RecordingViewController::Log log) : log_(std::move(log)) {}

protected:
    // Building the tabs here rather than in the constructor ties their creation to the container's
    // view being loaded.
    void viewDidLoad() override
    {
        std::vector<std::shared_ptr<ViewController>> tabs;
        for (const char* title : {"First", "Second"}) {
            auto tab = std::make_shared<RecordingViewController>(title, log_);
            // The first image and mode are for the unselected state, the second pair for the
            // selected one. Automatic lets the bar tint the image as a silhouette, while
            // AlwaysOriginal keeps its red and blue.
            tab->tabBarItem() = {title, "twoTone", "twoTone", ImageRenderingMode::Automatic,
                                 ImageRenderingMode::AlwaysOriginal};
            tabs.push_back(std::move(tab));
        }
        setViewControllers(std::move(tabs));
        tabBar().setTintColor(Color::white());
        tabBar().setUnselectedItemTintColor(Color::hex(0x919091));
        tabBar().setBarTintColor(Color::hex(0x111111));
    }

private:
    RecordingViewController::Log log_;
};

struct TabStage {
    // First member, so it is constructed before the screen and the tabs and destroyed after them;
    // the fixture images are thus available for as long as the tabs exist.
    testing_support::FixtureBundleScope bundle{"UIBundle"};
    ScreenFixture screen;
    RecordingViewController::Log log = std::make_shared<Strings>();
    std::shared_ptr<TwoTabs> tabs = std::make_shared<TwoTabs>(log);
};

// The colour at the left (red) half of an item's image, as rendered.
QColor imageColour(ScreenFixture& screen, TabBarButton& button)
{
    // Rendered at scale 1, so a position in window points can be used directly as a pixel
    // position.
    const QImage image = QtGraphicsContext::renderToImage(screen.window(), 1);
    // The image is centred on the button, so its left half runs from midX - size/2 to midX and has
    // its middle at midX - size/4. Vertically, the image starts 4 points below the button's top,
    // which puts its middle at 4 + size/2. Sampling the middle of the half keeps clear of the
    // edges and of the red-blue border.
    const Point inWindow = button.convertToWindow(
        {button.bounds().midX() - TabBarButton::kImageSize / 4, 4 + TabBarButton::kImageSize / 2});
    return image.pixelColor(static_cast<int>(inWindow.x), static_cast<int>(inWindow.y));
}

}  // namespace

TEST(TabBarControllerTests, TabsLoadWithTheContainerAndAppearanceFollowsTheSelectedTab)
{
    TabStage stage;
    stage.screen.setRoot(stage.tabs);
    // Both tabs are loaded up front, but just the selected one gets appearance calls.
    EXPECT_EQ(take(stage.log), (Strings{"First load", "Second load", "First willAppear", "First didAppear"}));
    EXPECT_EQ(stage.tabs->selectedIndex(), 0U);
    EXPECT_EQ(stage.tabs->viewControllers()[1]->tabBarController(), stage.tabs.get());

    // The bar grows by the bottom margin so that it reaches the screen's lower edge; the selected
    // screen gets the height that is left, and the two frames meet without overlapping.
    const double barHeight = TabBar::kHeight + Screen::main().layoutMargins().bottom;
    const Rect screenBounds = Screen::main().bounds();
    EXPECT_EQ(stage.tabs->tabBar().frame(),
              (Rect{0, screenBounds.height() - barHeight, screenBounds.width(), barHeight}));
    EXPECT_EQ(stage.tabs->selectedViewController()->view()->frame(),
              (Rect{0, 0, screenBounds.width(), screenBounds.height() - barHeight}));

    stage.screen.tap(*stage.screen.findById("Second"));
    EXPECT_EQ(stage.tabs->selectedIndex(), 1U);
    EXPECT_EQ(take(stage.log),
              (Strings{"Second willAppear", "First willDisappear", "First didDisappear", "Second didAppear"}));
    // The tab that was left keeps its loaded view, but the view is taken out of the window.
    EXPECT_EQ(stage.tabs->viewControllers()[0]->viewIfLoaded()->window(), nullptr);

    stage.screen.tap(*stage.screen.findById("Second"));  // the selected tab again: nothing
    EXPECT_TRUE(take(stage.log).empty());
}

TEST(TabBarControllerTests, ScreensPushedOverTheTabsMakeTheSelectedTabDisappear)
{
    TabStage stage;
    // The tab container is itself the root of a navigation stack, so appearance changes must pass
    // from the stack through the container to the selected tab. Second stays silent throughout.
    auto navigation = std::make_shared<NavigationController>(stage.tabs);
    stage.screen.setRoot(navigation);
    take(stage.log);
    navigation->push(std::make_shared<RecordingViewController>("Card", stage.log), Animated::No);
    EXPECT_EQ(take(stage.log),
              (Strings{"Card load", "Card willAppear", "First willDisappear", "First didDisappear", "Card didAppear"}));
    navigation->pop(Animated::No);
    // The appearance calls are made inside `pop`; this run of the queue is for "Card released".
    stage.screen.runDueTasks();
    EXPECT_EQ(take(stage.log), (Strings{"First willAppear", "Card willDisappear", "Card didDisappear",
                                        "First didAppear", "Card released"}));
}

TEST(TabBarControllerTests, TemplateImagesTakeTheTintAndOriginalImagesKeepTheirColours)
{
    TabStage stage;
    stage.screen.setRoot(stage.tabs);
    auto& bar = stage.tabs->tabBar();
    TabBarButton& first = *bar.button(0);
    TabBarButton& second = *bar.button(1);
    // Selected: the original image, red on its left half. Unselected: a grey silhouette.
    EXPECT_EQ(imageColour(stage.screen, first), QColor(255, 0, 0));
    EXPECT_EQ(imageColour(stage.screen, second), QColor(0x91, 0x90, 0x91));
    // No tint at all for the selected item, which is what leaves the original colours alone. The
    // unselected one reports the bar's grey.
    EXPECT_EQ(first.currentImageTint(), std::nullopt);
    EXPECT_EQ(second.currentImageTint(), Color::hex(0x919091));

    stage.tabs->setSelectedIndex(1);
    // Lays the bar out again after the change of selection, before the window is rendered.
    stage.screen.layout();
    EXPECT_EQ(imageColour(stage.screen, first), QColor(0x91, 0x90, 0x91));
    // The two colours have swapped places, so they follow the selection and not the button.
    EXPECT_EQ(imageColour(stage.screen, second), QColor(255, 0, 0));
}

TEST(TabBarControllerTests, TitleAttributesAreSharedByEveryItem)
{
    TabStage stage;
    stage.screen.setRoot(stage.tabs);
    auto& bar = stage.tabs->tabBar();
    EXPECT_EQ(bar.button(0)->currentTitleColor(), Color::white());        // the tint while selected
    EXPECT_EQ(bar.button(1)->currentTitleColor(), Color::hex(0x919091));  // the unselected tint
    // Set on the type, not on an item, and buttons that already exist must pick it up. The second
    // button shows the effect: its title goes from grey to white although it is still unselected.
    TabBarItem::setAppearanceTitleAttributes(Font::system(11, FontWeight::Semibold), Color::white());
    for (std::size_t index = 0; index < bar.itemCount(); ++index) {
        EXPECT_EQ(bar.button(index)->currentTitleColor(), Color::white());
        EXPECT_EQ(bar.button(index)->titleFont(), Font::system(11, FontWeight::Semibold));
    }
}
