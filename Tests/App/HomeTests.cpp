#include <gtest/gtest.h>

#include "App/AppScreenStage.h"
#include "App/Views/TabBarViewController.h"
#include "App/Views/TabTessarin/TessarinViewController.h"
#include "App/Views/TabZarvish/ZarvishViewController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Controls/TabBarButton.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Support/AccessibilityOutline.h"
#include "Support/RemoteConfigManagerTestApi.h"

using platform::Color;
using platform::ImageRenderingMode;

namespace {

// The twins with their interstitial requests counted.
template <typename Screen>
class Counting : public Screen {
public:
    // Counts the requests in place of the inherited behaviour, so no ad is loaded or shown and
    // each appearance can be checked by number.
    int interstitialRequests = 0;

protected:
    void showInterstitialAfterAppearing() override { ++interstitialRequests; }
};

// Covers the screen under test and uncovers it again: one more appearance.
void coverAndUncover(AppScreenStage& stage)
{
    // Without animation the change of screens needs no transition time, so 10 ms after each step
    // is enough for the appearance to take place.
    stage.navigation->push(std::make_shared<platform::ViewController>(), platform::Animated::No);
    stage.fixture().advance(10);
    stage.navigation->pop(platform::Animated::No);
    stage.fixture().advance(10);
}

void setHomeRating(bool enable)
{
    // Starts from a default model and sets only the home switch. Publishing it directly avoids a
    // fetch, and it can be called again in mid-test to change the configuration under a living
    // screen.
    RatingPopupModel rating;
    rating.home.enable = enable;
    RemoteConfigManagerTestApi::publishRatingConfig(rating);
}

}  // namespace

TEST(HomeTests, TheHomeHoldsZarvishThenTessarinWithTheirItemsAndColours)
{
    AppScreenStage stage;
    auto home = std::make_shared<TabBarViewController>();
    stage.show(home);

    // The checks below index both tabs, so a wrong count has to end the test here.
    ASSERT_EQ(home->viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<ZarvishViewController*>(home->viewControllers()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TessarinViewController*>(home->viewControllers()[1].get()), nullptr);
    EXPECT_EQ(home->selectedIndex(), 0u);
    EXPECT_EQ(home->zarvishTab(), home->viewControllers()[0]);

    struct Item {
        const char* title;
        const char* dark;
        const char* light;
    };
    const Item items[] = {{"Zarvish", "tabbar_zarvish_dark", "tabbar_zarvish_light"},
                          {"Tessarin", "tabbar_tessarin_dark", "tabbar_tessarin_light"}};
    for (std::size_t index = 0; index < 2; ++index) {
        const auto& item = home->viewControllers()[index]->tabBarItem();
        EXPECT_EQ(item.title, items[index].title);
        EXPECT_EQ(item.imageName, items[index].dark);
        EXPECT_EQ(item.selectedImageName, items[index].light);
        // The two modes explain the tints checked after the tap: an automatic image takes the
        // bar's colour, while an always-original one keeps its own.
        EXPECT_EQ(item.imageRenderingMode, ImageRenderingMode::Automatic);
        EXPECT_EQ(item.selectedImageRenderingMode, ImageRenderingMode::AlwaysOriginal);
    }

    auto& bar = home->tabBar();
    EXPECT_EQ(bar.tintColor(), Color::hex(0xFFFFFF));
    EXPECT_EQ(bar.barTintColor(), Color::hex(0x111111));
    EXPECT_EQ(bar.unselectedItemTintColor(), Color::hex(0x919091));
    EXPECT_EQ(home->view()->backgroundColor(), Color::hex(0x111111));
    // These title attributes belong to the TabBarItem class rather than to one bar, so they are
    // read without going through the home.
    const auto& titles = platform::TabBarItem::appearanceTitleAttributes();
    EXPECT_EQ(titles.font, platform::Font::system(11, platform::FontWeight::Semibold));
    EXPECT_EQ(titles.color, Color::hex(0xFFFFFF));

    // A tap on the second item shows Tessarin in its own colours, Zarvish greyed.
    stage.fixture().tap(*bar.button(1));
    stage.fixture().advance(10);
    EXPECT_EQ(home->selectedIndex(), 1u);
    // Selecting a tab must also move the appearance from one screen to the other, since the
    // requests for ads hang on appearing.
    EXPECT_TRUE(home->viewControllers()[1]->isAppeared());
    EXPECT_FALSE(home->viewControllers()[0]->isAppeared());
    EXPECT_EQ(bar.button(1)->currentImageName(), "tabbar_tessarin_light");
    EXPECT_EQ(bar.button(1)->currentImageTint(), std::nullopt);
    EXPECT_EQ(bar.button(0)->currentImageName(), "tabbar_zarvish_dark");
    EXPECT_EQ(bar.button(0)->currentImageTint(), Color::hex(0x919091));

    // Both screens keep the settings button in their header.
    for (const auto& tab : home->viewControllers()) {
        // A cast to a reference throws if the tab is no PackSelectionViewController, so a wrong
        // type fails the test instead of being skipped.
        auto& screen = dynamic_cast<PackSelectionViewController&>(*tab);
        EXPECT_TRUE(screen.settingsButton()->isDescendant(*screen.view()));
    }
}

TEST(HomeTests, ZarvishStartsTheTimeGateAtItsFirstAppearanceAndAsksForInterstitialsLater)
{
    struct Case {
        const char* name;
        std::int64_t storedTime;
        std::int64_t expectedTime;  // -1: the current time
    };
    // A stored time of 0 counts as nothing stored and is replaced by the current time; 1234 must
    // come through unchanged.
    for (const Case& c : {Case{"nothing stored yet", 0, -1}, Case{"a time stored already", 1234, 1234}}) {
        SCOPED_TRACE(c.name);
        AppScreenStage stage;
        // Stored before the screen is shown, because the first appearance is what reads it and
        // decides whether to start the gate.
        UserDefaultService::shared().adsConfig().setValue(AdsModel{c.storedTime});
        auto zarvish = std::make_shared<Counting<ZarvishViewController>>();
        stage.show(zarvish);

        // The first appearance only opens the gate: the flag is set, yet no interstitial has been
        // requested.
        EXPECT_TRUE(zarvish->isCanShowInter);
        EXPECT_EQ(zarvish->interstitialRequests, 0);
        const auto expected = c.expectedTime < 0 ? platform::Clock::current().wallSeconds() : c.expectedTime;
        EXPECT_EQ(UserDefaultService::shared().adsConfig().value().interstitialLastTime, expected);

        coverAndUncover(stage);
        coverAndUncover(stage);
        // Three appearances give two requests, since the first one does not ask.
        EXPECT_EQ(zarvish->interstitialRequests, 2);
    }
}

TEST(HomeTests, TessarinAsksForAnInterstitialAtEveryAppearance)
{
    AppScreenStage stage;
    auto tessarin = std::make_shared<Counting<TessarinViewController>>();
    stage.show(tessarin);
    // Unlike Zarvish, this tab already asks the first time it appears.
    EXPECT_EQ(tessarin->interstitialRequests, 1);
    coverAndUncover(stage);
    EXPECT_EQ(tessarin->interstitialRequests, 2);
    // Still 0 after two appearances: starting the time gate is left to the Zarvish tab.
    EXPECT_EQ(UserDefaultService::shared().adsConfig().value().interstitialLastTime, 0);
}

TEST(HomeTests, ZarvishRequestsAReviewOnceWhileTheHomePromptIsOn)
{
    struct Case {
        const char* name;
        bool enabledAtFirst;
        int requestsAfterFirst;
    };
    // With the prompt on, the first appearance makes the request. With it off there is none, and
    // the chance must remain for a later appearance.
    for (const Case& c : {Case{"on from the start", true, 1}, Case{"switched on later", false, 0}}) {
        SCOPED_TRACE(c.name);
        AppScreenStage stage;
        auto& recorded = platform::RecordingServices::shared();
        // Recording is switched on before the screen is shown, so that a request made at the first
        // appearance is counted.
        recorded.setRecording(true);
        setHomeRating(c.enabledAtFirst);
        auto zarvish = std::make_shared<ZarvishViewController>();
        stage.show(zarvish);
        EXPECT_EQ(recorded.reviewRequests, c.requestsAfterFirst);
        // The flag stays true until the request has been made: false after the first case's first
        // appearance, still true after the second's.
        EXPECT_EQ(UserDefaultService::shared().isFirstShowPopUp().value(), !c.enabledAtFirst);

        setHomeRating(true);
        // In the second case this appearance makes the delayed request, and the one after it shows
        // that it is not repeated. In the first case neither may add one.
        coverAndUncover(stage);
        coverAndUncover(stage);
        EXPECT_EQ(recorded.reviewRequests, 1) << "one request, never again";
        EXPECT_FALSE(UserDefaultService::shared().isFirstShowPopUp().value());
    }
}

namespace {
// Writes a pack list with two entries and the card files they name: Alpha has the three cards of
// a1, Beta the two of b1. Both lists share those files, so a second call rewrites them with the
// same contents, and only the prefix tells the packs apart.
void writeTwoPacks(const ResourceFolder& folder, const std::string& packFile, const std::string& prefix)
{
    folder.write(packFile + ".json", R"([
        {"id":"A","name":")" + prefix + R"( Alpha","data":["a1"],"thumb":"thumb","icon_hot_content":""},
        {"id":"B","name":")" + prefix + R"( Beta","data":["b1"],"thumb":"thumb","icon_hot_content":""}])");
    folder.write("a1.json", R"(["one", "two", "three"])");
    folder.write("b1.json", R"(["four", "five"])");
    folder.write("Images/thumb.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
}

std::vector<std::string> accessibleOutline(AppScreenStage& stage)
{
    // Layout runs first so that the tree is built from views already in their final places.
    stage.fixture().layout();
    return testing_support::outline(platform::AccessibilityTree::build(stage.fixture().window(), "Zarvish"));
}
}  // namespace

TEST(HomeTests, CtrlOneAndCtrlTwoPickTheTabsAsTheirItemsDo)
{
    AppScreenStage stage;
    auto home = std::make_shared<TabBarViewController>();
    stage.show(home);
    using platform::KeyModifiers;
    // The result is dereferenced without a check, so this is only for characters known to have a
    // key, such as the digits used here.
    const auto digit = [](char character) { return *platform::keyForCharacter(character); };

    ASSERT_TRUE(stage.fixture().key(digit('2'), KeyModifiers::Control));
    stage.fixture().advance(10);
    EXPECT_EQ(home->selectedIndex(), 1u);
    EXPECT_TRUE(home->viewControllers()[1]->isAppeared());
    // A false result means that nothing took the key, so a digit beyond the last tab is not
    // swallowed.
    EXPECT_FALSE(stage.fixture().key(digit('3'), KeyModifiers::Control)) << "there is no third tab";
    EXPECT_FALSE(stage.fixture().key(digit('1'))) << "the digit alone is no tab key";
    ASSERT_TRUE(stage.fixture().key(digit('1'), KeyModifiers::Control));
    stage.fixture().advance(10);
    EXPECT_EQ(home->selectedIndex(), 0u);

    // Over a pushed screen the tab bar is covered: no tab key reaches it.
    stage.navigation->push(std::make_shared<platform::ViewController>(), platform::Animated::No);
    stage.fixture().advance(10);
    // The same key worked a moment ago, so it is the covering screen that makes it go unhandled.
    // The selected tab must stay as it was.
    EXPECT_FALSE(stage.fixture().key(digit('2'), KeyModifiers::Control));
    EXPECT_EQ(home->selectedIndex(), 0u);
}

TEST(HomeTests, AssistiveToolsSeeTheHomeAsItIs)
{
    AppScreenStage stage;
    // Both lists are written before the home is created, so that its screens find these packs when
    // they load.
    writeTwoPacks(*stage.resources, "zarvish_pack", "Zarvish");
    writeTwoPacks(*stage.resources, "tessarin_pack", "Tessarin");
    auto home = std::make_shared<TabBarViewController>();
    stage.show(home);
    auto& zarvish = dynamic_cast<PackSelectionViewController&>(*home->viewControllers()[0]);
    // Section 0, item 1 is the second pack, Beta. That accounts for the outline below: its box is
    // checked, and the play button speaks of one topic with two cards.
    stage.fixture().tap(*zarvish.categoriesCollectionView->cellForItem({0, 1}));

    const std::vector<std::string> expected = {
        R"(frame "Zarvish" [enabled sensitive showing visible])",
        R"(  push button "Settings" [enabled focusable sensitive showing visible])",
        R"(  label "Zarvish" [enabled sensitive showing visible])",
        R"(  label "Select packs" [enabled sensitive showing visible])",
        R"(  check box "Zarvish Alpha, 3 cards" [enabled focusable sensitive showing visible])",
        R"(  check box "Zarvish Beta, 2 cards" [checked enabled focusable sensitive showing visible])",
        R"(  push button "Play Now, 1 topics, 2 cards" [enabled focusable sensitive showing visible])",
        R"(  page tab list "" [enabled sensitive showing visible])",
        R"(    page tab "Zarvish" [enabled focusable selectable selected sensitive showing visible])",
        R"(    page tab "Tessarin" [enabled focusable selectable sensitive showing visible])",
    };
    // The whole outline is compared, so an extra, missing or reordered element fails too. Two
    // spaces of indent mark each level.
    EXPECT_EQ(accessibleOutline(stage), expected);

    // The other tab's screen is not in the window, and the key focus is what a reader reads.
    ASSERT_TRUE(stage.fixture().key(platform::Key::Tab));
    const auto focused = accessibleOutline(stage);
    // Entry 4 is the first check box, after the frame, the settings button and two labels. The
    // first Tab press puts the focus there, and the line gains the word focused.
    EXPECT_EQ(focused[4],
              R"(  check box "Zarvish Alpha, 3 cards" [enabled focusable focused sensitive showing visible])");

    // An alert covers the home: the tools see the dialog alone.
    auto alert = std::make_shared<platform::AlertController>("Title", "Message");
    alert->addAction({"OK", platform::AlertActionStyle::Default, {}});
    home->present(alert, platform::Animated::No);
    // The alert is presented without animation, so a short advance is enough for it to be on
    // screen.
    stage.fixture().advance(300);
    const std::vector<std::string> covered = {
        R"(frame "Zarvish" [enabled sensitive showing visible])",
        R"(  dialog "Title" [enabled modal sensitive showing visible])",
        R"(    label "Title" [enabled sensitive showing visible])",
        R"(    label "Message" [enabled sensitive showing visible])",
        R"(    push button "OK" [enabled focusable sensitive showing visible is-default])",
    };
    // The comparison is again complete: one leftover line from the home would show that a reader
    // could still reach behind the modal dialog.
    EXPECT_EQ(accessibleOutline(stage), covered);
}
