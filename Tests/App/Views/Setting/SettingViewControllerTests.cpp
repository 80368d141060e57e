#include <gtest/gtest.h>

#include <optional>

#include "App/AppScreenStage.h"
#include "App/Views/Logo/ListLogoViewController.h"
#include "App/Views/Setting/AboutTableViewCell.h"
#include "App/Views/Setting/AppModel.h"
#include "App/Views/Setting/OurAppItemViewCell.h"
#include "App/Views/Setting/SettingViewController.h"
#include "Platform/Desktop/MailComposeViewController.h"
#include "Platform/Desktop/StoreProductSheet.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Services/MailController.h"
#include "Support/RemoteConfigManagerTestApi.h"

using platform::IndexPath;
using platform::RecordingServices;
using Action = SettingViewController::AboutAction;

namespace {

// Splices both arguments into raw string literals without escaping, so a quote or backslash in
// either would break the JSON. The name doubles as the id: about("Page", "") yields id "Page",
// name "Page" and an empty link. Callers add the array's brackets and commas themselves.
std::string about(const std::string& name, const std::string& link)
{
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "icon": "icon_about_share", "link": ")" + link +
           R"("})";
}

// The settings screen on resources of the test's own, pushed over a plain screen, with
// the platform services recording.
struct SettingStage {
    // Passing std::nullopt leaves that file unwritten, which is how a test gets a missing file; a
    // string is written as it is, malformed or not.
    SettingStage(std::optional<std::string> ourApps, std::optional<std::string> abouts)
    {
        if (ourApps) stage.resources->write("our_app.json", *ourApps);
        if (abouts) stage.resources->write("abouts.json", *abouts);
        // The tests' expected values come from here: "Zarvish" and "2.1" turn up in the support
        // mail, and product 1 is the single entry of the store catalogue, so an app with the id
        // 999 cannot be found.
        stage.resources->write("Info.json",
                               R"({"CFBundleDisplayName": "Zarvish", "CFBundleShortVersionString": "2.1"})");
        stage.resources->write("store_products.json",
                               R"([{"id": "1", "name": "One App", "picture": "none", "description": "The first."}])");
        // Has to follow the writes above and precede the creation of the screen, so that the main
        // bundle, the settings built on it and the screen all work from the test's files.
        platform::Bundle::reloadMain();
        platform::DeploymentSettings::load(platform::Bundle::main(),
                                           {{"StorePageURL", "https://store.test/app/zarvish"},
                                            {"StoreProductPageURL", "https://store.test/app/{id}"},
                                            {"SupportEmail", "help@zarvish.test"}});
        RecordingServices::shared().setRecording(true);
        stage.show(std::make_shared<platform::ViewController>());
        settings = std::make_shared<SettingViewController>();
        // Pushed without animation over a plain root, so the stack holds two controllers and the
        // screen is in place after a short advance.
        stage.navigation->push(settings, platform::Animated::No);
        stage.fixture().advance(10);
    }
    // Deployment settings are shared by the whole process, so they are loaded again without
    // overrides; otherwise the store.test addresses would carry over into later tests. The member
    // stage is destroyed after this body has run.
    ~SettingStage()
    {
        settings.reset();
        platform::DeploymentSettings::load(platform::Bundle::main());
    }

    [[nodiscard]] platform::TableView& table() { return *settings->settingTableView(); }
    // Hands out a non-owning pointer, null when the table has no cell for the row. Use it at once
    // rather than keep it across a layout or a screen change.
    [[nodiscard]] platform::TableViewCell* row(int section, int item)
    {
        return table().cellForRow(IndexPath{section, item}).get();
    }
    void tapRow(int section, int item)
    {
        auto* cell = row(section, item);
        // A fatal assertion returns only from the function it stands in, here tapRow. The calling
        // test runs on after a missing row, with the failure already recorded.
        ASSERT_NE(cell, nullptr) << section << " " << item;
        stage.fixture().tap(*cell);
        stage.fixture().advance(10);
    }
    // Takes the text of the first subview of each section header. Sections without a header, or
    // with an empty one, are skipped, so the result can be shorter than the number of sections and
    // its indexes need not match section numbers.
    [[nodiscard]] std::vector<std::string> headers()
    {
        std::vector<std::string> texts;
        for (int section = 0; section < table().numberOfSections(); ++section) {
            auto header = table().headerView(section);
            if (!header || header->subviews().empty()) continue;
            texts.push_back(testing_support::ScreenFixture::textOf(*header->subviews().front()));
        }
        return texts;
    }
    // Window coordinates let views with different parents, such as the header and the table, be
    // compared directly.
    [[nodiscard]] platform::Rect frameOf(const platform::View& view) const
    {
        return view.convertRectToWindow(view.bounds());
    }

    // Declared before settings, so it is constructed first and destroyed last; the constructor
    // body relies on it from its first line.
    AppScreenStage stage;
    std::shared_ptr<SettingViewController> settings;
};

TEST(SettingViewControllerTests, WithBothFilesMissingTheListShowsItsThreeHeadersAndTheIconRow)
{
    SettingStage stage(std::nullopt, std::nullopt);
    EXPECT_EQ(stage.headers(), (std::vector<std::string>{"APP", "OUR APPS", "ABOUT"}));
    EXPECT_EQ(stage.table().numberOfRows(0), 1);
    EXPECT_EQ(stage.table().numberOfRows(1), 0);
    EXPECT_EQ(stage.table().numberOfRows(2), 0);
    auto* iconRow = dynamic_cast<AboutTableViewCell*>(stage.row(0, 0));
    ASSERT_NE(iconRow, nullptr);
    EXPECT_EQ(iconRow->itemView->textLabel->text(), "Change app icon");
    EXPECT_EQ(iconRow->icon, "icon_setting_star");
    // A missing file is a normal state: the console must hold no product error at all.
    EXPECT_EQ(stage.stage.console.count("Error loading product: "), 0u);

    stage.tapRow(0, 0);
    // The longer advance lets the push finish before the top controller is examined.
    stage.stage.fixture().advance(1000);
    EXPECT_NE(dynamic_cast<ListLogoViewController*>(stage.stage.navigation->topViewController()), nullptr);
}

TEST(SettingViewControllerTests, AMalformedHugeOrHostileFileLeavesItsGroupEmpty)
{
    // Each text breaks a different expectation: a truncated document, an object instead of an
    // array, an entry lacking keys, a number as the id, 300 KiB of padding, 100,000 nested arrays,
    // and bytes that are not UTF-8. The fourth entry carries the keys of both files, so the type
    // of its id is its only departure. The explicit length 4 counts the two raw bytes and the
    // brackets.
    const std::string bad[] = {
        "{",
        R"({"id": "1"})",
        R"([{"id": "1", "name": "no other keys"}])",
        R"([{"id": 1, "name": "n", "thumb": "t", "icon": "i", "link": ""}])",
        "[" + std::string(300 * 1024, ' ') + "]",
        std::string(100000, '[') + std::string(100000, ']'),
        std::string("\xff\xfe[]", 4),
    };
    for (const auto& file : bad) {
        // The same text serves as both files, so one pass covers both groups. Headers must still
        // number three, since a rejected file empties its group without removing the section. The
        // message prints just the first 40 characters because some texts are very long.
        SettingStage stage(file, file);
        EXPECT_EQ(stage.table().numberOfRows(1), 0) << file.substr(0, 40);
        EXPECT_EQ(stage.table().numberOfRows(2), 0) << file.substr(0, 40);
        EXPECT_EQ(stage.headers().size(), 3u);
    }
}

TEST(SettingViewControllerTests, AFileAboveItsSizeCapIsNamedInOneConsoleLine)
{
    const std::string huge = "[" + std::string(1400 * 1024, ' ') + "]";
    SettingStage stage(huge, huge);
    EXPECT_EQ(stage.table().numberOfRows(1), 0);
    EXPECT_EQ(stage.table().numberOfRows(2), 0);
    const std::string cap = std::to_string(AppModel::kMaximumFileBytes);
    EXPECT_EQ(stage.stage.console.count("Settings: not reading our_app.json: it is larger than " + cap + " bytes"), 1u);
    EXPECT_EQ(stage.stage.console.count("Settings: not reading abouts.json: it is larger than " + cap + " bytes"), 1u);
}

TEST(SettingViewControllerTests, AboutRowsActByLinkAndPosition)
{
    // The rules, position by position.
    EXPECT_EQ(SettingViewController::aboutAction({"a", "A", "i", "https://x.test"}, 0), Action::OpenWebPage);
    EXPECT_EQ(SettingViewController::aboutAction({"a", "A", "i", "https://x.test"}, 3), Action::OpenWebPage);
    EXPECT_EQ(SettingViewController::aboutAction({"a", "A", "i", ""}, 0), Action::ShareApplication);
    EXPECT_EQ(SettingViewController::aboutAction({"a", "A", "i", ""}, 1), Action::ContactSupport);

    // And through real taps: a page in the first row, sharing nowhere but the first row,
    // pages that are not http(s) or not addresses opened nowhere.
    SettingStage stage(std::nullopt, "[" + about("Page", "https://zarvish.test/privacy") + "," +
                                         about("Hostile", "javascript:alert(1)") + "," + about("Broken", "not a url") +
                                         "," + about("Support", "") + "]");
    // Taps the page, the javascript: link and the text that is no address. One recorded URL proves
    // that the last two opened nothing, and the empty share list that they did not fall back to
    // sharing.
    for (int item = 0; item < 3; ++item) stage.tapRow(2, item);
    EXPECT_EQ(RecordingServices::shared().openedUrls, std::vector<std::string>{"https://zarvish.test/privacy"});
    EXPECT_TRUE(RecordingServices::shared().sharedTexts.empty());
    ASSERT_EQ(stage.settings->presentedViewController(), nullptr)
        << stage.settings->presentedViewController()->typeName();

    // Row 3 has no link and is not the first, so it leads to the mail composer, as row 1 does in
    // the rules above.
    stage.tapRow(2, 3);
    stage.stage.fixture().advance(500);
    EXPECT_NE(dynamic_cast<platform::MailComposeViewController*>(stage.settings->presentedViewController()), nullptr);

    // A second stage is needed because the first one's opening row has a link. The recorder is
    // shared, but nothing was shared before this point, so exactly one text is expected: the
    // StorePageURL override.
    SettingStage sharing(std::nullopt, "[" + about("Share", "") + "," + about("Support", "") + "]");
    sharing.tapRow(2, 0);
    EXPECT_EQ(RecordingServices::shared().sharedTexts, std::vector<std::string>{"https://store.test/app/zarvish"});
    EXPECT_EQ(sharing.settings->presentedViewController(), nullptr);
}

TEST(SettingViewControllerTests, RowsAreSeparatedAndRoundedByTheirPositionInTheGroup)
{
    using platform::RectCorner;
    const auto top = RectCorner::TopLeft | RectCorner::TopRight;
    const auto bottom = RectCorner::BottomLeft | RectCorner::BottomRight;
    // The arguments are section, row and row count. Section 0 rounds all corners. Elsewhere the
    // first row rounds the top, the last the bottom and a middle one nothing; the first-row rule
    // wins when a row is both, so (2, 0, 1) gives the top corners.
    EXPECT_EQ(SettingViewController::roundedCorners(0, 0, 1), RectCorner::All);
    EXPECT_EQ(SettingViewController::roundedCorners(1, 0, 1), top) << "a one-row group rounds only its top";
    EXPECT_EQ(SettingViewController::roundedCorners(2, 0, 1), top);
    EXPECT_EQ(SettingViewController::roundedCorners(2, 0, 3), top);
    EXPECT_EQ(SettingViewController::roundedCorners(2, 1, 3), std::nullopt);
    EXPECT_EQ(SettingViewController::roundedCorners(2, 2, 3), bottom);

    SettingStage stage(R"([{"id": "1", "name": "One App", "thumb": "none"}])",
                       "[" + about("A", "") + "," + about("B", "") + "," + about("C", "") + "]");
    // Reads the rounding off the real mask by probing a point one unit in from each corner. A
    // rounded corner leaves that point outside the path and gives "r", so a row rounded at the top
    // reads "rr--". A cell with no mask at all reads "square".
    const auto corners = [&](int section, int item) {
        auto* cell = stage.row(section, item);
        EXPECT_NE(cell, nullptr);
        const auto& mask = cell->maskPath();
        const auto size = cell->bounds().size;
        std::string shape;
        if (!mask) return std::string("square");
        for (const platform::Point corner :
             {platform::Point{1, 1}, platform::Point{size.width - 1, 1}, platform::Point{1, size.height - 1},
              platform::Point{size.width - 1, size.height - 1}}) {
            shape += mask->contains(corner) ? "-" : "r";
        }
        return shape;  // top left, top right, bottom left, bottom right: r rounded, - square
    };
    EXPECT_EQ(corners(0, 0), "rrrr");
    EXPECT_EQ(corners(1, 0), "rr--");
    EXPECT_EQ(corners(2, 0), "rr--");
    EXPECT_EQ(corners(2, 1), "square");
    EXPECT_EQ(corners(2, 2), "--rr");

    // The return type is spelled out because the two returns, a View pointer and nullptr, would
    // not deduce to one type.
    const auto separator = [&](int section, int item) -> platform::View* {
        for (const auto& child : stage.row(section, item)->subviews()) {
            if (child->accessibilityIdentifier() == "separator") return child.get();
        }
        return nullptr;
    };
    ASSERT_NE(separator(2, 1), nullptr);
    // The first row of a group may either lack a separator or hide it; both look the same on
    // screen, so both pass.
    EXPECT_TRUE(separator(0, 0) == nullptr || separator(0, 0)->isHidden());
    EXPECT_TRUE(separator(2, 0) == nullptr || separator(2, 0)->isHidden());
    EXPECT_FALSE(separator(2, 2)->isHidden());
    const double width = stage.table().bounds().width();
    // The line is inset 16 on either side and sits at the top edge of its row. With a table 361
    // wide (393 - 32) it is 361 - 32 = 329 wide.
    EXPECT_EQ(separator(2, 1)->frame(), (platform::Rect{16, 0, width - 32, 1}));
    EXPECT_EQ(separator(2, 1)->backgroundColor(), platform::Color::hex(0x2D2D30));

    auto* app = dynamic_cast<OurAppItemViewCell*>(stage.row(1, 0));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->nameAppLabel->text(), "One App");
    EXPECT_EQ(stage.row(1, 0)->bounds().height(), 60);
}

TEST(SettingViewControllerTests, TheBannerGapFollowsEachAdsConfigurationValue)
{
    SettingStage stage(std::nullopt, std::nullopt);
    const auto& header = *stage.settings->navHeader();
    // A lambda, so that the position is measured anew after every layout; a stored number would go
    // stale.
    const auto tableTop = [&] { return stage.frameOf(stage.table()).minY(); };
    EXPECT_EQ(stage.frameOf(header), (platform::Rect{0, 59, 393, 60}));
    EXPECT_EQ(tableTop(), 59 + 60) << "banners off: the list starts right under the header";
    EXPECT_EQ(stage.frameOf(stage.table()).minX(), 16);
    EXPECT_EQ(stage.frameOf(stage.table()).width(), 393 - 32);

    AdsConfigModel on;
    on.banner.enable = true;
    // Published while the screen is already showing, so the test covers a live change. The layout
    // pass must come before measuring: the table then moves from 119 to 169, and back to 119 once
    // the default model is published.
    RemoteConfigManagerTestApi::publishAdsConfig(on);
    stage.stage.fixture().layout();
    EXPECT_EQ(tableTop(), 59 + 60 + 50);
    const auto& slot = *stage.settings->screenBannerContainer();
    EXPECT_EQ(stage.frameOf(slot), (platform::Rect{0, 59 + 60, 393, 50})) << "the banner slot fills the gap";

    RemoteConfigManagerTestApi::publishAdsConfig(AdsConfigModel{});
    stage.stage.fixture().layout();
    EXPECT_EQ(tableTop(), 59 + 60);
}

TEST(SettingViewControllerTests, TheBackButtonPopsOnceWhateverTheTapsWithinItsWindow)
{
    SettingStage stage(std::nullopt, std::nullopt);
    EXPECT_EQ(stage.settings->navHeader()->titleHeaderLabel->text(), "Settings");
    auto& back = *stage.settings->navHeader()->backButton;
    // Computed once, before the first tap, so that both taps land on the same window point even if
    // the button has begun to move. No advance separates them, which keeps the second inside the
    // button's window.
    const auto centre = back.convertToWindow(back.bounds().center());
    stage.stage.fixture().tap(centre);
    stage.stage.fixture().tap(centre);
    stage.stage.fixture().advance(1000);
    EXPECT_EQ(stage.stage.navigation->viewControllers().size(), 1u);
}

TEST(SettingViewControllerTests, AnOurAppsRowOpensItsStoreSheetAndAnUnknownProductIsReportedOnTheConsole)
{
    SettingStage stage(R"([{"id": "1", "name": "One App", "thumb": "none"},
                          {"id": "999", "name": "Gone App", "thumb": "none"}])",
                       std::nullopt);
    stage.tapRow(1, 0);
    auto* sheet = dynamic_cast<platform::StoreProductSheet*>(stage.settings->presentedViewController());
    ASSERT_NE(sheet, nullptr) << "the sheet shows at once";
    // The sheet appears before its product is loaded; this advance gives the load time to reach
    // the Loaded state.
    stage.stage.fixture().advance(500);
    ASSERT_EQ(sheet->state(), platform::StoreProductSheet::State::Loaded);
    EXPECT_NE(stage.stage.fixture().findByText("One App"), nullptr);
    stage.stage.fixture().tap(*stage.stage.fixture().findByText("Open in store"));
    EXPECT_EQ(RecordingServices::shared().openedUrls, std::vector<std::string>{"https://store.test/app/1"});
    stage.stage.fixture().tap(*stage.stage.fixture().findByText("Done"));
    stage.stage.fixture().advance(500);
    EXPECT_EQ(stage.settings->presentedViewController(), nullptr);

    // The first sheet is confirmed gone by now, so the message found below belongs to the second.
    // The failure must show in both places: once on the console with the id, and as a sentence on
    // screen.
    stage.tapRow(1, 1);
    stage.stage.fixture().advance(500);
    EXPECT_EQ(stage.stage.console.count("Error loading product: no product has the identifier 999"), 1u);
    EXPECT_NE(stage.stage.fixture().findByText("This app is not available right now."), nullptr);
}

TEST(SettingViewControllerTests, TheSupportMailIsPreparedAndCancellingThenComposingAgainWorks)
{
    SettingStage stage(std::nullopt, "[" + about("Share", "") + "," + about("Support", "") + "]");
    // The second round shows that cancelling leaves nothing behind to block or alter the next
    // composer. MailController must drop both the composer and its completion handler each time.
    for (int round = 0; round < 2; ++round) {
        stage.tapRow(2, 1);
        stage.stage.fixture().advance(500);
        auto* composer = dynamic_cast<platform::MailComposeViewController*>(stage.settings->presentedViewController());
        ASSERT_NE(composer, nullptr) << round;
        EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"help@zarvish.test"});
        EXPECT_EQ(composer->subject(), "Request support on Zarvish");
        EXPECT_EQ(composer->messageBody(), "\n---\nApp Name: Zarvish\nVersion: 2.1");
        EXPECT_EQ(MailController::shared().mailComposeViewController.get(), composer);

        stage.stage.fixture().tap(*stage.stage.fixture().findByText("Cancel"));
        stage.stage.fixture().advance(500);
        EXPECT_EQ(stage.settings->presentedViewController(), nullptr) << round;
        EXPECT_EQ(MailController::shared().mailComposeViewController, nullptr) << "nothing remembered";
        EXPECT_FALSE(MailController::shared().completionHandler);
    }
    EXPECT_TRUE(RecordingServices::shared().mail.empty());

    // The third composer is sent rather than cancelled. The recorder was empty until here, so a
    // size of one shows that only "Open in Mail" hands a message over.
    stage.tapRow(2, 1);
    stage.stage.fixture().advance(500);
    stage.stage.fixture().tap(*stage.stage.fixture().findByText("Open in Mail"));
    stage.stage.fixture().advance(500);
    ASSERT_EQ(RecordingServices::shared().mail.size(), 1u);
    EXPECT_EQ(RecordingServices::shared().mail[0].subject, "Request support on Zarvish");
    EXPECT_EQ(RecordingServices::shared().mail[0].body, "\n---\nApp Name: Zarvish\nVersion: 2.1");
    EXPECT_EQ(stage.settings->presentedViewController(), nullptr);
}

TEST(SettingViewControllerTests, AskingForTheSupportMailTwiceInOneTurnShowsOnlyTheLatestComposer)
{
    SettingStage stage(std::nullopt, std::nullopt);
    // Called directly, so no About row is needed. With no advance between the calls, the second
    // arrives before the first has been worked through, and the composer on screen has to be the
    // one MailController remembers. Were they different, Cancel could leave one of them behind.
    stage.settings->contactSupport();
    stage.settings->contactSupport();
    stage.stage.fixture().advance(500);
    auto* shown = stage.settings->presentedViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, MailController::shared().mailComposeViewController.get());
    stage.stage.fixture().tap(*stage.stage.fixture().findByText("Cancel"));
    stage.stage.fixture().advance(500);
    EXPECT_EQ(stage.settings->presentedViewController(), nullptr);
    EXPECT_EQ(MailController::shared().mailComposeViewController, nullptr);
}

// A main screen with the settings button.
class HeaderScreen final : public BaseViewController {
public:
    [[nodiscard]] std::string typeName() const override { return "HeaderScreen"; }

protected:
    void setupViews() override
    {
        // Base setup goes first, then the header buttons are added; the test below finds the
        // settings button by its identifier.
        BaseViewController::setupViews();
        setupHeaderButtons();
    }
};

TEST(SettingViewControllerTests, TheSettingsButtonPushesANewSettingsScreen)
{
    // Uses the bare stage, since SettingStage would already have pushed a settings screen. A stack
    // of two means the button pushed exactly one.
    AppScreenStage stage;
    stage.show(std::make_shared<HeaderScreen>());
    stage.fixture().tap(*stage.fixture().findById("settingsButton"));
    stage.fixture().advance(1000);
    ASSERT_EQ(stage.navigation->viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<SettingViewController*>(stage.navigation->topViewController()), nullptr);
}

}  // namespace

// Escape is each sheet's Cancel and the settings screen's and icon chooser's back button;
// the store sheet closes on a tap outside it and a drag down too, and not on a drag down
// too short to mean it or a tap on the card itself.
TEST(SettingViewControllerTests, EscapeTapsOutsideAndDragsDownCloseWhatAPhoneWouldLetYouClose)
{
    using platform::Key;
    SettingStage stage(R"([{"id": "1", "name": "One App", "thumb": "none"}])",
                       "[" + about("Share", "") + "," + about("Support", "") + "]");
    auto& fixture = stage.stage.fixture();
    const auto storeSheet = [&]() -> platform::View* {
        stage.tapRow(1, 0);
        fixture.advance(500);
        auto* sheet = dynamic_cast<platform::StoreProductSheet*>(stage.settings->presentedViewController());
        EXPECT_NE(sheet, nullptr);
        return sheet ? fixture.findById("storeProductSheet") : nullptr;
    };
    const auto closed = [&] {
        fixture.advance(500);
        return stage.settings->presentedViewController() == nullptr;
    };

    ASSERT_NE(storeSheet(), nullptr);
    EXPECT_TRUE(fixture.key(Key::Escape));
    EXPECT_TRUE(closed()) << "Escape";

    platform::View* card = storeSheet();
    ASSERT_NE(card, nullptr);
    fixture.tap(card->convertToWindow({card->bounds().width() / 2, 60}));
    EXPECT_FALSE(closed()) << "a tap on the card";
    fixture.tap({platform::Screen::main().bounds().midX(), 40});
    EXPECT_TRUE(closed()) << "a tap outside";

    card = storeSheet();
    ASSERT_NE(card, nullptr);
    fixture.swipe(card->convertToWindow({card->bounds().width() / 2, 20}), platform::SwipeDirection::Down, 30);
    EXPECT_FALSE(closed()) << "a short drag springs back";
    EXPECT_EQ(card->transform(), platform::AffineTransform::identity());
    fixture.swipe(card->convertToWindow({card->bounds().width() / 2, 20}), platform::SwipeDirection::Down, 300);
    EXPECT_TRUE(closed()) << "a drag down";

    // The mail sheet: Escape is its Cancel (no drag or tap outside drops a message).
    stage.tapRow(2, 1);
    fixture.advance(500);
    ASSERT_NE(dynamic_cast<platform::MailComposeViewController*>(stage.settings->presentedViewController()), nullptr);
    fixture.tap({platform::Screen::main().bounds().midX(), 40});
    EXPECT_FALSE(closed()) << "a tap outside the mail sheet";
    EXPECT_TRUE(fixture.key(Key::Escape));
    EXPECT_TRUE(closed()) << "Escape on the mail sheet";
    EXPECT_EQ(MailController::shared().mailComposeViewController, nullptr) << "cancelled";

    // The icon chooser and the settings screen go back.
    stage.tapRow(0, 0);
    fixture.advance(1000);
    ASSERT_NE(dynamic_cast<ListLogoViewController*>(stage.stage.navigation->topViewController()), nullptr);
    EXPECT_TRUE(fixture.key(Key::Escape));
    fixture.advance(1000);
    EXPECT_EQ(stage.stage.navigation->topViewController(), stage.settings.get());
    EXPECT_TRUE(fixture.key(Key::Escape));
    fixture.advance(1000);
    EXPECT_EQ(stage.stage.navigation->viewControllers().size(), 1u) << "back from the settings screen";
    EXPECT_FALSE(fixture.key(Key::Escape)) << "nothing to close on a screen without a way back";
}
