/*
 * Exercises the app icon chooser from marking a tile to storing the choice. ChooserStage seeds the
 * stored id, builds the chooser and shows it; the tests then read the marked tile, `iconPicked`,
 * the stored id and the icon requests that RecordingServices collected. A tap on a tile changes
 * just the pick, the select button sends it to the platform, and the id is stored after the
 * platform agrees. One test sets up its own bundle in which the switch is refused, and the last
 * one checks the geometry.
 */
#include <gtest/gtest.h>

#include "App/AppScreenStage.h"
#include "App/Views/Logo/ListLogoViewController.h"
#include "App/Views/Logo/LogoCollectionViewCell.h"
#include "Services/UserDefaultService.h"

namespace {

using platform::RecordingServices;

// The icon chooser on the shipped resources, with the platform services recording.
struct ChooserStage {
    // The id is stored before the chooser is built, so the chooser finds it when it picks its
    // starting tile. An empty argument leaves the setting untouched.
    explicit ChooserStage(const std::string& storedIdLogo = "")
    {
        RecordingServices::shared().setRecording(true);
        if (!storedIdLogo.empty()) UserDefaultService::shared().idLogo().setValue(storedIdLogo);
        chooser = std::make_shared<ListLogoViewController>();
        stage.show(chooser);
    }

    // Gives null when there is no cell at the index or it has another class. The pointer does not
    // own the cell, so use it only while the collection view keeps that cell.
    [[nodiscard]] LogoCollectionViewCell* tile(int index)
    {
        return dynamic_cast<LogoCollectionViewCell*>(
            chooser->logoCollectionView->cellForItem(platform::IndexPath{0, index}).get());
    }

    void tapSelect() { stage.fixture().tap(*chooser->changeIconButton()->button); }

    // Declared before `chooser`, so the stage is set up first and outlives the chooser pointer.
    // The refused-switch test builds its stage without `false` because it writes its own
    // resources.
    AppScreenStage stage{false};
    std::shared_ptr<ListLogoViewController> chooser;
};

TEST(ListLogoViewControllerTests, TheStoredChoiceOrElseTheFirstTileIsMarked)
{
    // Nothing stored, a matching id and an id without a tile lead to the same first tile. For
    // "AppIcon_9" the pick falls back to "AppIcon_1", while the stored value stays "AppIcon_9".
    for (const std::string stored : {"", "AppIcon_1", "AppIcon_9"}) {
        ChooserStage chooser(stored);
        auto* tile = chooser.tile(0);
        ASSERT_NE(tile, nullptr) << stored;
        EXPECT_TRUE(tile->isSelected()) << stored;
        EXPECT_EQ(tile->logoImage->borderWidth(), LogoCollectionViewCell::kSelectedBorderWidth) << stored;
        EXPECT_EQ(tile->logoImage->image().name(), "app_icon_1");
        EXPECT_EQ(chooser.chooser->iconPicked, "AppIcon_1") << stored;
        EXPECT_EQ(UserDefaultService::shared().idLogo().value(), stored) << "opening the chooser stores nothing";
    }
}

TEST(ListLogoViewControllerTests, MarkingATileAppliesNothingAndSelectStoresOnlyOnceThePlatformConfirms)
{
    ChooserStage chooser;
    chooser.stage.fixture().tap(*chooser.tile(0));
    EXPECT_EQ(chooser.chooser->iconPicked, "AppIcon_1");
    EXPECT_TRUE(RecordingServices::shared().alternateIcon.empty());
    EXPECT_EQ(UserDefaultService::shared().idLogo().value(), "");

    // The touch points below are computed from the button's window position, which needs a
    // finished layout.
    chooser.stage.fixture().layout();
    auto& button = *chooser.chooser->changeIconButton()->button;
    // The two touch phases are sent by hand so that the moment between release and the platform's
    // answer can be observed; runDueTasks then delivers that answer.
    chooser.stage.fixture().sendTouch(platform::TouchPhase::Began, button.convertToWindow(button.bounds().center()));
    chooser.stage.fixture().sendTouch(platform::TouchPhase::Ended, button.convertToWindow(button.bounds().center()));
    EXPECT_EQ(UserDefaultService::shared().idLogo().value(), "") << "nothing is stored before the platform answers";
    chooser.stage.fixture().runDueTasks();
    EXPECT_EQ(UserDefaultService::shared().idLogo().value(), "AppIcon_1");
    EXPECT_EQ(RecordingServices::shared().alternateIcon,
              (std::vector<std::optional<std::string>>{std::string("AppIcon_1")}));

    // The next visit starts from the stored choice.
    chooser.stage.navigation->push(std::make_shared<ListLogoViewController>(), platform::Animated::No);
    chooser.stage.fixture().advance(10);
    // The search covers the whole window, and the last match is taken as the pushed screen's tile.
    // The predicate has already tested the class, which is what makes the static_cast below valid.
    const auto next = chooser.stage.fixture().findAll(
        [](const platform::View& view) { return dynamic_cast<const LogoCollectionViewCell*>(&view) != nullptr; });
    ASSERT_FALSE(next.empty());
    EXPECT_TRUE(static_cast<LogoCollectionViewCell*>(next.back())->isSelected());
}

TEST(ListLogoViewControllerTests, ARefusedSwitchPrintsItsErrorAndKeepsTheStoredChoice)
{
    AppScreenStage stage;  // resources of its own: an information dictionary without alternate icons
    stage.resources->write("Info.json", R"({"CFBundleDisplayName":"Zarvish"})");
    std::filesystem::copy_file(std::filesystem::path(ZARVISH_RESOURCES_DIR) / "Images" / "app_icon_1.svg",
                               stage.resources->path() / "Images" / "app_icon_1.svg");
    // The bundle is read again after both files are in place and before the chooser is built,
    // otherwise the chooser would work with the earlier information dictionary.
    platform::Bundle::reloadMain();
    platform::RecordingServices::shared().setRecording(true);
    // This id belongs to no tile, so the pick becomes "AppIcon_1", and a mistaken store would be
    // visible as a changed value.
    UserDefaultService::shared().idLogo().setValue("earlier");

    auto chooser = std::make_shared<ListLogoViewController>();
    stage.show(chooser);
    stage.fixture().tap(*chooser->changeIconButton()->button);
    stage.fixture().advance(10);
    EXPECT_EQ(UserDefaultService::shared().idLogo().value(), "earlier");
    EXPECT_TRUE(platform::RecordingServices::shared().alternateIcon.empty());
    const auto lines = stage.console.lines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(lines.back().rfind("===> The icon \"AppIcon_1\" is not an alternate icon", 0), 0u) << lines.back();
}

TEST(ListLogoViewControllerTests, TheScreenFollowsItsLayout)
{
    ChooserStage chooser;
    const auto frame = [](const platform::View& view) { return view.convertRectToWindow(view.bounds()); };
    const double s = 1.0;  // the tall preset is 393 points wide
    EXPECT_EQ(frame(*chooser.chooser->navHeaderView()), (platform::Rect{0, 59, 393, 60 * s}));
    // The button is placed from the bottom up: 852 - 34 - 20 - 60 puts its top at 738, and
    // centering 230 in 393 puts its left edge at 81.5.
    EXPECT_EQ(frame(*chooser.chooser->changeIconButton()),
              (platform::Rect{(393 - 230) / 2.0, 852 - 34 - 20 - 60, 230, 60}));
    const auto tile = frame(*chooser.tile(0));
    // Three columns share what is left after 80 points of margins and gaps, about 104.33 each. The
    // first row starts at 59 + 60 + 10 = 129, ten points below the header.
    EXPECT_NEAR(tile.width(), (393 - 80) / 3.0, 0.01);
    EXPECT_EQ(tile.minX(), 16);
    EXPECT_EQ(tile.minY(), 59 + 60 + 10);
    EXPECT_EQ(chooser.chooser->navHeaderView()->titleHeaderLabel->text(), "Change App Icon");
}

}  // namespace
