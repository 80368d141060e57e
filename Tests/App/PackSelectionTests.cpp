#include <gtest/gtest.h>

#include "App/AppScreenStage.h"
#include "App/Views/Card/CardViewController.h"
#include "App/Views/CategoryCollectionViewCell.h"
#include "App/Views/HeaderCategoryCollectionView.h"
#include "App/Views/TabBarViewController.h"
#include "App/Views/TabTessarin/TessarinViewController.h"
#include "App/Views/TabZarvish/ZarvishViewController.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Services/OwnPackStore.h"
#include "Support/RemoteConfigManagerTestApi.h"

#include <QImage>

using Strings = std::vector<std::string>;

namespace {

// Four packs on the first two rows of the grid (clear of the play button): B and C
// share the card file "shared"; E names only a file that does not exist.
//   A: a1 (3 cards) = 3    B: b1 (2) + shared (4) = 6    C: shared = 4    E: 0
void writePacks(const ResourceFolder& folder, const std::string& packFile)
{
    // packFile is the name without its extension. The ids are what the screen lists as selected,
    // while "data" names the card files a pack brings along.
    folder.write(packFile + ".json", R"([
        {"id":"A","name":"Alpha","data":["a1"],"thumb":"thumb","icon_hot_content":"badge"},
        {"id":"B","name":"Beta","data":["b1","shared"],"thumb":"thumb","icon_hot_content":""},
        {"id":"C","name":"Gamma","data":["shared"],"thumb":"thumb","icon_hot_content":""},
        {"id":"E","name":"Empty","data":["missing"],"thumb":"thumb","icon_hot_content":""}])");
    // A card file is an array with one entry for each card, so its length is the pack's count. No
    // file is written for "missing".
    folder.write("a1.json", R"(["one", "two", "three"])");
    folder.write("b1.json", R"(["four", "five"])");
    folder.write("shared.json", R"(["six", "seven", "eight", "nine"])");
    folder.write("Images/thumb.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
    // Only packs that name a badge show one; here that is A alone.
    folder.write("Images/badge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="7"/>)");
}

// The card screens a play tap asks for, without pushing them, so that the play button
// stays under the finger.
struct CardRequest {
    // The files of the chosen packs in the order of selection, with repeats kept when packs share
    // a file.
    Strings nameFiles;
    bool isZarvish;
    // Counts packs, not files: B and A together bring three files but make 2 topics.
    int topics;
};

// Screen is one of the two pack view controllers. It needs the members used here: makeCardScreen,
// categoriesCollectionView and playButton.
template <typename Screen>
struct PackStage : AppScreenStage {
    PackStage()
    {
        // Both files are written before the screen is shown, so the stage need not know which one
        // its Screen reads.
        writePacks(*resources, "zarvish_pack");
        writePacks(*resources, "tessarin_pack");
        // The lambda keeps the address of this stage, so the stage must not be copied or moved
        // while the screen can still be tapped.
        pack->makeCardScreen = [this](const Strings& files, bool isZarvish, int topics) {
            requests.push_back({files, isZarvish, topics});
            // A null screen means that there is nothing to push, so the pack screen stays on top
            // and can be tapped again.
            return std::shared_ptr<platform::ViewController>();
        };
        show(pack);
    }

    CategoryCollectionViewCell& tile(int index)
    {
        auto cell = pack->categoriesCollectionView->cellForItem({0, index});
        EXPECT_NE(cell, nullptr) << "tile " << index;
        // The cast to a reference throws if the cell is of another type, which fails the test at
        // once.
        return dynamic_cast<CategoryCollectionViewCell&>(*cell);
    }
    void tapTile(int index)
    {
        // The view that took the tap must lie within the tile; a tap caught by something above it
        // would otherwise pass unnoticed.
        const platform::View* hit = fixture().tap(tile(index));
        EXPECT_TRUE(hit && hit->isDescendant(tile(index))) << "tile " << index;
        // Runs the work that is already due without moving the clock, so selecting tiles uses up
        // none of the play button's window.
        fixture().runDueTasks();
    }
    // Leaves the clock alone, so each test decides how far apart its play taps are.
    void tapPlay() { fixture().tap(*pack->playButton()->button); }
    [[nodiscard]] std::string totals() { return pack->playButton()->numberTopicLabel->text(); }

    std::shared_ptr<Screen> pack = std::make_shared<Screen>();
    std::vector<CardRequest> requests;
};

}  // namespace

TEST(PackSelectionTests, ShowsTheModesPacksUnderItsHeaderWithNothingSelected)
{
    PackStage<ZarvishViewController> stage;
    auto& grid = *stage.pack->categoriesCollectionView;
    ASSERT_EQ(stage.pack->categories.size(), 4u);
    EXPECT_EQ(stage.tile(0).numberCardsLabel->text(), "3 cards");
    EXPECT_EQ(stage.tile(1).numberCardsLabel->text(), "6 cards");
    // A pack whose file cannot be loaded is still listed, with a count of 0.
    EXPECT_EQ(stage.tile(3).numberCardsLabel->text(), "0 cards");
    EXPECT_EQ(stage.tile(1).nameLabel->text(), "Beta");
    EXPECT_FALSE(stage.tile(0).iconHotContentImage->image().isEmpty());
    EXPECT_TRUE(stage.tile(1).iconHotContentImage->image().isEmpty());

    auto header = std::dynamic_pointer_cast<HeaderCategoryCollectionView>(
        stage.pack->categoriesCollectionView->supplementaryView(platform::SupplementaryKind::SectionHeader, {0, 0}));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->nameAppLabel->text(), "Zarvish");
    EXPECT_EQ(header->textLabel->text(), "Select packs");

    const auto& play = *stage.pack->playButton();
    EXPECT_EQ(play.playNowLabel->text(), "Play Now");
    EXPECT_EQ(stage.totals(), "0 topics, 0 cards");
    // With nothing selected the button has its disabled look: no gradient and the "unable" icon.
    EXPECT_TRUE(play.gradientView->isHidden());
    EXPECT_EQ(play.iconPlayimage->image().name(), "icon_play_unable");

    // Two tiles a row, s(202) high, below the header and the section inset.
    const auto first = grid.frameForItem({0, 0}).value();
    const auto second = grid.frameForItem({0, 1}).value();
    // The first row starts below the header, a scaled 75, and the section inset, a scaled 30. The
    // second tile has the same y, which puts both in one row.
    EXPECT_DOUBLE_EQ(first.y(), platform::scaled(75) + platform::scaled(30));
    EXPECT_DOUBLE_EQ(first.height(), platform::scaled(202));
    EXPECT_DOUBLE_EQ(second.y(), first.y());
    EXPECT_EQ(stage.pack->settingsButton()->image().name(), "icon_tool_settings");
}

TEST(PackSelectionTests, TapsToggleTheSelectionAndKeepTheRunningTotals)
{
    struct Case {
        const char* name;
        std::vector<int> taps;
        Strings ids;
        Strings nameFiles;
        const char* totals;
    };
    // In the first case the cards go 3, 9, 6. B and C list "shared" twice and count 6 + 4 = 10.
    // Taking B away again must remove only one of the two "shared" entries, because C still needs
    // the other, and leaves 4.
    const Case cases[] = {
        {"A then B then not A", {0, 1, 0}, {"B"}, {"b1", "shared"}, "1 topics, 6 cards"},
        {"two packs sharing a file", {1, 2}, {"B", "C"}, {"b1", "shared", "shared"}, "2 topics, 10 cards"},
        {"one of two sharing deselected", {1, 2, 1}, {"C"}, {"shared"}, "1 topics, 4 cards"},
        {"the last pack deselected", {0, 0}, {}, {}, "0 topics, 0 cards"},
        {"a pack without loadable files", {3}, {"E"}, {"missing"}, "1 topics, 0 cards"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each case, so no selection carries over.
        PackStage<ZarvishViewController> stage;
        for (int index : c.taps) stage.tapTile(index);

        EXPECT_EQ(stage.pack->categoriesIDs, c.ids);
        EXPECT_EQ(stage.pack->nameFiles, c.nameFiles);
        EXPECT_EQ(stage.totals(), c.totals);
        const bool enabled = !c.ids.empty();
        const auto& play = *stage.pack->playButton();
        EXPECT_EQ(play.gradientView->isHidden(), !enabled);
        EXPECT_EQ(play.iconPlayimage->image().name(), enabled ? "icon_play_enable" : "icon_play_unable");
        for (int index = 0; index < 4; ++index) {
            // The expected look of a tile comes from the expected ids, so the tiles that were not
            // tapped are checked as well.
            const bool selected = std::find(c.ids.begin(), c.ids.end(),
                                            stage.pack->categories[static_cast<std::size_t>(index)].id) != c.ids.end();
            auto& tile = stage.tile(index);
            EXPECT_EQ(tile.isShowingSelected(), selected) << "tile " << index;
            EXPECT_EQ(tile.gradientView->isHidden(), !selected) << "tile " << index;
            EXPECT_EQ(tile.iconImage->image().name(), selected ? "icon_tool_check" : "") << "tile " << index;
        }
    }
}

TEST(PackSelectionTests, TheSelectedLookShowsARainbowBorderOfFourPoints)
{
    PackStage<ZarvishViewController> stage;
    stage.tapTile(0);
    // The new inset reaches the container's frame in a layout pass, so one is run before
    // measuring.
    stage.fixture().layout();
    auto& tile = stage.tile(0);
    // The container shrinks to an inset of a scaled 4 when selected, which uncovers the gradient
    // behind it as a border; unselected the inset is a scaled 1.
    EXPECT_DOUBLE_EQ(tile.containerView->frame().x(), platform::scaled(4));
    EXPECT_DOUBLE_EQ(tile.containerView->cornerRadius(), 21);
    ASSERT_EQ(tile.gradientView->gradientLayers().size(), 1u) << "a layout pass replaces the gradient";
    EXPECT_EQ(tile.gradientView->gradientLayers()[0].colors.size(), 6u);

    stage.tapTile(0);
    stage.fixture().layout();
    EXPECT_DOUBLE_EQ(tile.containerView->frame().x(), platform::scaled(1));
    EXPECT_DOUBLE_EQ(tile.containerView->cornerRadius(), platform::scaled(24));
    // The tile still has one gradient layer after the second pass, so layouts do not pile layers
    // up even when the gradient is hidden.
    EXPECT_EQ(tile.gradientView->gradientLayers().size(), 1u);
}

TEST(PackSelectionTests, TheTilePictureFillsItsSquareWhileTheBadgeKeepsItsProportions)
{
    AppScreenStage stage;
    stage.resources->write("zarvish_pack.json",
                           R"([{"id":"W","name":"Wide","data":[],"thumb":"wide","icon_hot_content":"short"}])");
    // The picture is twice as wide as it is high, so filling a square shows whether it is
    // stretched or fitted. The badge uses 30 by 7 for the opposite check.
    stage.resources->write("Images/wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"/>)");
    stage.resources->write("Images/short.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="7"/>)");
    auto pack = std::make_shared<ZarvishViewController>();
    stage.show(pack);
    auto& tile = dynamic_cast<CategoryCollectionViewCell&>(*pack->categoriesCollectionView->cellForItem({0, 0}));

    const auto& thumb = *tile.thumbMainImage;
    // Were the proportions kept, the drawn rectangle would be only half as high as the view.
    EXPECT_EQ(thumb.imageRect(), thumb.bounds()) << "the pack's picture fills its s(50) square";
    const auto badge = tile.iconHotContentImage->imageRect();
    EXPECT_DOUBLE_EQ(badge.height(), platform::scaled(14));
    // The badge's height is fixed and its width follows from the picture's 30 by 7: a height of 14
    // gives 14 * 30 / 7 = 60.
    EXPECT_DOUBLE_EQ(badge.width(), platform::scaled(14) * 30 / 7);
}

TEST(PackSelectionTests, ThePlayButtonKeepsOneRightToLeftGradientAcrossLayoutPasses)
{
    PackStage<ZarvishViewController> stage;
    auto& play = *stage.pack->playButton();
    // The taps go 0, 1, 0, 1, 0, so the selection is A, then A and B, then B, then nothing, then
    // A. The button thus turns disabled and enabled again between layouts.
    for (int pass = 0; pass < 5; ++pass) {
        stage.tapTile(pass % 2);
        play.setNeedsLayout();
        stage.fixture().layout();
    }
    ASSERT_EQ(play.gradientView->gradientLayers().size(), 1u);
    const auto& layer = play.gradientView->gradientLayers().front();
    // The points are fractions of the layer's size: from x 1 to x 0 at half the height runs from
    // right to left.
    EXPECT_EQ(layer.startPoint, (platform::Point{1, 0.5}));
    EXPECT_EQ(layer.endPoint, (platform::Point{0, 0.5}));
    // The frame must match the view's present bounds, so a layer left from an earlier size would
    // fail.
    EXPECT_EQ(layer.frame, play.gradientView->bounds());
}

TEST(PackSelectionTests, QuickPlayTapsActAtOnceAndOnceMoreWhenTheWindowEnds)
{
    PackStage<TessarinViewController> stage;
    stage.tapPlay();
    // Longer than the 300 ms window, so a tap that was merely held back would have shown up by
    // now.
    stage.fixture().advance(400);
    EXPECT_TRUE(stage.requests.empty()) << "play does nothing while nothing is selected";

    // B is chosen before A, so that the file order below tells the order of selection from the
    // order in the grid.
    stage.tapTile(1);
    stage.tapTile(0);
    stage.tapPlay();
    ASSERT_EQ(stage.requests.size(), 1u) << "the first tap acts at once";
    // The taps come at 0, 100 and 200 ms. The first opens the window and acts; the one at 200
    // replaces the one at 100 and acts at 300. Three taps therefore make two requests.
    stage.fixture().advance(100);
    stage.tapPlay();
    stage.fixture().advance(100);
    stage.tapPlay();
    EXPECT_EQ(stage.requests.size(), 1u) << "taps inside the window wait";
    stage.fixture().advance(100);
    EXPECT_EQ(stage.requests.size(), 2u) << "the latest acts when the window ends";
    // Another second without a tap shows that the held tap acts once and is not repeated.
    stage.fixture().advance(1000);
    EXPECT_EQ(stage.requests.size(), 2u);

    for (const auto& request : stage.requests) {
        EXPECT_EQ(request.nameFiles, (Strings{"b1", "shared", "a1"}));
        EXPECT_FALSE(request.isZarvish);
        EXPECT_EQ(request.topics, 2);
    }
    EXPECT_EQ(stage.pack->categoriesIDs, (Strings{"B", "A"})) << "playing keeps the selection";
}

TEST(PackSelectionTests, PlayPushesTheCardScreenWithTheSelection)
{
    PackStage<ZarvishViewController> stage;
    // The stage's own screen only records its requests, so a second one is pushed above it to
    // build real card screens.
    auto pack = std::make_shared<ZarvishViewController>();  // the default factory
    stage.navigation->push(pack, platform::Animated::No);
    stage.fixture().advance(10);
    // Item 2 is tapped before item 0, so the files must come as "shared" and then "a1".
    stage.fixture().tap(*pack->categoriesCollectionView->cellForItem({0, 2}));
    stage.fixture().tap(*pack->categoriesCollectionView->cellForItem({0, 0}));
    stage.fixture().tap(*pack->playButton()->button);
    // Lets the push end before the top screen is read.
    stage.fixture().advance(platform::NavigationController::kTransitionDuration);

    auto* card = dynamic_cast<CardViewController*>(stage.navigation->topViewController());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nameFiles, (Strings{"shared", "a1"}));
    EXPECT_TRUE(card->isZarvish);
    EXPECT_EQ(card->topics, 2);
}

TEST(PackSelectionTests, ReusedTilesShowTheirOwnPackBadgeAndLook)
{
    AppScreenStage stage;
    std::string packs = "[";
    // Sixteen packs make eight rows, more than fit on the screen, so scrolling to the end needs
    // tiles from the start.
    for (int index = 0; index < 16; ++index) {
        // Badges on every third pack, so that scrolling reuses tiles across both kinds.
        packs += std::string(index ? "," : "") + R"({"id":"p)" + std::to_string(index) + R"(","name":"Pack )" +
                 std::to_string(index) + R"(","data":[],"thumb":"thumb","icon_hot_content":")" +
                 (index % 3 == 0 ? "badge" : "") + "\"}";
    }
    stage.resources->write("zarvish_pack.json", packs + "]");
    stage.resources->write("Images/badge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="7"/>)");
    auto pack = std::make_shared<ZarvishViewController>();
    stage.show(pack);
    auto& grid = *pack->categoriesCollectionView;
    // Selects the first two packs, so that a tile used again elsewhere could bring their look
    // along.
    stage.fixture().tap(*grid.cellForItem({0, 0}));
    stage.fixture().tap(*grid.cellForItem({0, 1}));
    const auto before = grid.visibleCells();

    // The largest offset is the content's height less the visible height: 1700 of content in a 600
    // high grid scrolls to 1100.
    grid.setContentOffset({0, grid.contentSize().height - grid.bounds().height()});
    stage.fixture().layout();

    const auto after = grid.visibleCells();
    int reused = 0;
    for (const auto& cell : after) {
        // Counts the cells that were also visible before the scroll. Without at least one, the
        // checks in this loop would say nothing about reuse.
        reused += std::find(before.begin(), before.end(), cell) != before.end() ? 1 : 0;
        auto& tile = dynamic_cast<CategoryCollectionViewCell&>(*cell);
        // The cell is asked for its present item, because its place in the list of visible cells
        // says nothing about it.
        const int item = grid.indexPathForCell(*cell)->item;
        SCOPED_TRACE("item " + std::to_string(item));
        EXPECT_EQ(tile.nameLabel->text(), "Pack " + std::to_string(item));
        EXPECT_EQ(tile.iconHotContentImage->image().isEmpty(), item % 3 != 0);
        // The chosen packs have scrolled away, so a tile that looks selected here has kept the
        // look of its former pack.
        EXPECT_FALSE(tile.isShowingSelected());
        // A reused tile must not hold on to subscriptions made for its former pack.
        EXPECT_EQ(tile.disposeBag.size(), 0u);
    }
    EXPECT_GT(reused, 0) << "the scroll reused tiles";

    grid.setContentOffset({0, 0});
    stage.fixture().layout();
    // The selection belongs to the screen and not to the cells, so both packs look selected again
    // when they come back, whichever cells now show them.
    EXPECT_TRUE(dynamic_cast<CategoryCollectionViewCell&>(*grid.cellForItem({0, 0})).isShowingSelected());
    EXPECT_TRUE(dynamic_cast<CategoryCollectionViewCell&>(*grid.cellForItem({0, 1})).isShowingSelected());
    EXPECT_FALSE(dynamic_cast<CategoryCollectionViewCell&>(*grid.cellForItem({0, 2})).isShowingSelected());
}

TEST(PackSelectionTests, TheGridMovesBelowTheBannerSlotWhileBannersAreOn)
{
    PackStage<TessarinViewController> stage;
    auto& screen = *stage.pack;
    const auto gap = [&] { return screen.contentView()->frame().y() - screen.settingsButton()->frame().maxY(); };
    auto publish = [&](bool banners) {
        AdsConfigModel config;
        config.banner.enable = banners;
        RemoteConfigManagerTestApi::publishAdsConfig(config);
        stage.fixture().advance(10);
    };
    EXPECT_DOUBLE_EQ(gap(), platform::scaled(10)) << "banners are off until the configuration says otherwise";
    EXPECT_EQ(screen.screenBannerContainer()->frame().height(), 0);

    publish(true);
    EXPECT_DOUBLE_EQ(gap(), platform::scaled(110) - 44) << "down to the banner's bottom edge";
    EXPECT_DOUBLE_EQ(screen.screenBannerContainer()->frame().height(), platform::scaled(50));
    publish(false);
    EXPECT_DOUBLE_EQ(gap(), platform::scaled(10));
    publish(true);
    EXPECT_DOUBLE_EQ(gap(), platform::scaled(110) - 44) << "down to the banner's bottom edge";
}

TEST(PackSelectionTests, AMissingPackFileLeavesAnEmptyGridAndPlayDoesNothing)
{
    AppScreenStage stage;
    auto pack = std::make_shared<TessarinViewController>();
    stage.show(pack);
    EXPECT_TRUE(pack->categories.empty());
    EXPECT_TRUE(pack->categoriesCollectionView->visibleCells().empty());
    stage.fixture().tap(*pack->playButton()->button);
    // Waits as long as a push takes, so a screen opened by mistake would be on the stack by now.
    stage.fixture().advance(platform::NavigationController::kTransitionDuration);
    EXPECT_EQ(stage.navigation->viewControllers().size(), 1u);
}

TEST(PackSelectionTests, KeysMoveAFocusRingOverTheTilesAndThePlayButtonAndTapWhatItIsOn)
{
    using platform::Key;
    PackStage<ZarvishViewController> stage;
    auto& keys = stage.fixture();
    // The same ring is looked at throughout; moving the focus puts it inside another view.
    const auto& ring = stage.pack->focusGroup()->ring();
    // The ring must be a direct child of the focused view and visible, so one left behind hidden
    // does not count.
    const auto ringIsOn = [&](const platform::View& view) { return ring.superview() == &view && !ring.isHidden(); };
    EXPECT_EQ(ring.superview(), nullptr) << "no ring before the first key";
    EXPECT_FALSE(keys.key(Key::Space)) << "nothing to tap before the focus is somewhere";

    ASSERT_TRUE(keys.key(Key::Tab));
    EXPECT_TRUE(ringIsOn(stage.tile(0)));
    ASSERT_TRUE(keys.key(Key::Space));
    EXPECT_EQ(stage.pack->categoriesIDs, Strings{"A"});
    EXPECT_EQ(stage.totals(), "1 topics, 3 cards");

    // Four tiles in two columns, then the play button below them.
    const std::vector<std::pair<Key, int>> moves = {
        {Key::Right, 1}, {Key::Down, 3}, {Key::Left, 2}, {Key::Up, 0},  {Key::Up, 0},  {Key::Down, 2},
        {Key::Down, 4},  {Key::Down, 4}, {Key::Up, 2},   {Key::Tab, 3}, {Key::Tab, 4}, {Key::Tab, 0},
    };
    // The indices lie as 0 1, then 2 3, with the play button as 4 below. Arrows stop at the edges,
    // as Up on 0 and Down on 4 show. Up from 4 returns to 2, where the focus came from, and Tab
    // goes through all five and wraps to 0.
    for (const auto& [key, expected] : moves) {
        // A key counts as handled even when the focus cannot move any further that way.
        ASSERT_TRUE(keys.key(key)) << platform::keyName(key);
        ASSERT_EQ(stage.pack->focusGroup()->focusedIndex(), static_cast<std::size_t>(expected))
            << platform::keyName(key);
        // The cast gives both branches the type View, so the reference binds to the real view in
        // either case.
        const platform::View& target = expected == 4
                                           ? static_cast<const platform::View&>(*stage.pack->playButton()->button)
                                           : stage.tile(expected);
        EXPECT_TRUE(ringIsOn(target)) << platform::keyName(key) << " to " << expected;
    }
    ASSERT_TRUE(keys.key(Key::Tab, platform::KeyModifiers::Shift));
    EXPECT_EQ(stage.pack->focusGroup()->focusedIndex(), 4u) << "Shift+Tab wraps round backwards";

    // Up from the play button goes back to the tile focused last.
    ASSERT_TRUE(keys.key(Key::Up));
    // Tile 0 was the last one focused before Shift+Tab, so Up leads there and not to a fixed tile
    // above the button.
    EXPECT_EQ(stage.pack->focusGroup()->focusedIndex(), 0u);

    // Return on a tile toggles it as a tap does; on the play button it plays, throttled.
    ASSERT_TRUE(keys.key(Key::Right));
    ASSERT_TRUE(keys.key(Key::Return));
    EXPECT_EQ(stage.pack->categoriesIDs, (Strings{"A", "B"}));
    ASSERT_TRUE(keys.key(Key::Return));
    EXPECT_EQ(stage.pack->categoriesIDs, Strings{"A"});
    // Down twice goes from tile 1 to tile 3 and then to the play button.
    ASSERT_TRUE(keys.key(Key::Down));
    ASSERT_TRUE(keys.key(Key::Down));
    ASSERT_TRUE(keys.key(Key::Return));
    // Return and Space come at the same moment and share one window, so keys are throttled
    // together just as taps are.
    ASSERT_TRUE(keys.key(Key::Space));
    EXPECT_EQ(stage.requests.size(), 1u) << "the second press waits for the end of the window";
    keys.advance(300);
    EXPECT_EQ(stage.requests.size(), 2u);
    EXPECT_EQ(stage.requests.front().nameFiles, Strings{"a1"});
}

// Three packs leave the second column of their last row empty; "My packs" starts a row of
// its own, and Up and Down keep to the column across it.
TEST(PackSelectionTests, UpAndDownKeepTheirColumnBetweenThePacksAndMyPacks)
{
    using platform::Key;
    AppScreenStage stage;
    stage.resources->write("zarvish_pack.json", R"([
        {"id":"A","name":"Alpha","data":["a1"],"thumb":"thumb","icon_hot_content":""},
        {"id":"B","name":"Beta","data":["a1"],"thumb":"thumb","icon_hot_content":""},
        {"id":"C","name":"Gamma","data":["a1"],"thumb":"thumb","icon_hot_content":""}])");
    stage.resources->write("a1.json", R"(["one", "two"])");
    stage.resources->write("Images/thumb.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
    for (const char* title : {"Mine", "Ours"}) {
        ASSERT_TRUE(OwnPackStore::shared().appendCard(title, GameMode::Zarvish, "A card of our own"));
    }
    auto pack = std::make_shared<ZarvishViewController>();
    pack->makeCardScreen = [](const Strings&, bool, int) { return std::shared_ptr<platform::ViewController>(); };
    stage.show(pack);
    ASSERT_EQ(pack->ownCategories.size(), 2U);

    // Tiles 0 1 / 2 - / then my packs 3 4 / then the play button, 5.
    auto& keys = stage.fixture();
    ASSERT_TRUE(keys.key(Key::Tab));
    const std::vector<std::pair<Key, int>> moves = {
        {Key::Right, 1}, {Key::Down, 2}, {Key::Down, 3},  {Key::Right, 4}, {Key::Up, 2},    {Key::Right, 3},
        {Key::Up, 2},    {Key::Up, 0},   {Key::Right, 1}, {Key::Down, 2},  {Key::Right, 3}, {Key::Right, 4},
        {Key::Up, 2},    {Key::Down, 3}, {Key::Down, 5},  {Key::Up, 3},
    };
    for (const auto& [key, expected] : moves) {
        ASSERT_TRUE(keys.key(key)) << platform::keyName(key);
        EXPECT_EQ(pack->focusGroup()->focusedIndex(), static_cast<std::size_t>(expected)) << platform::keyName(key);
    }
}

TEST(PackSelectionTests, AKeyTapsATileOnlyWhereATouchCould)
{
    using platform::Key;
    PackStage<TessarinViewController> stage;
    // Puts the focus on the first tile, where it has to stay through both parts of the test.
    ASSERT_TRUE(stage.fixture().key(Key::Tab));
    // A screen pushed over the pack screen takes its keys away with its touches.
    stage.navigation->push(std::make_shared<platform::ViewController>(), platform::Animated::No);
    stage.fixture().advance(10);
    EXPECT_FALSE(stage.fixture().key(Key::Space));
    // Tab is refused as well, so the hidden screen's focus does not move on unseen; the last check
    // relies on that.
    EXPECT_FALSE(stage.fixture().key(Key::Tab));
    stage.navigation->pop(platform::Animated::No);
    stage.fixture().advance(10);
    EXPECT_TRUE(stage.pack->categoriesIDs.empty());

    // A view over the tile holds its touches back, and so its key.
    auto cover = std::make_shared<platform::View>();
    // The cover is added to the window, so the tile's bounds are converted to window coordinates
    // to lie exactly over it.
    cover->setFrame(stage.tile(0).convertRectToWindow(stage.tile(0).bounds()));
    stage.fixture().window().addSubview(cover);
    EXPECT_FALSE(stage.fixture().key(Key::Space));
    EXPECT_TRUE(stage.pack->categoriesIDs.empty());
    cover->removeFromSuperview();
    // No Tab is pressed in between: the focus was still on the tile, and only the cover kept the
    // key from acting.
    EXPECT_TRUE(stage.fixture().key(Key::Space));
    EXPECT_EQ(stage.pack->categoriesIDs, Strings{"A"});
}

TEST(PackSelectionTests, TwoQuickPlayTapsOpenTwoCardScreensTheSecondWhenTheWindowEnds)
{
    // The second tap comes while the first card screen slides in: the screen coming in
    // takes no touches yet, the play button under the finger does.
    PackStage<ZarvishViewController> stage;
    auto pack = std::make_shared<ZarvishViewController>();  // the default factory
    stage.navigation->push(pack, platform::Animated::No);
    stage.fixture().advance(10);
    stage.fixture().tap(*pack->categoriesCollectionView->cellForItem({0, 0}));
    stage.fixture().tap(*pack->playButton()->button);
    // The stack holds the stage's own pack screen, the one pushed here and the first card screen.
    EXPECT_EQ(stage.navigation->viewControllers().size(), 3u) << "the first tap acts at once";
    stage.fixture().advance(100);
    // Checks which view was really hit, since the card screen coming in could have caught the tap
    // instead.
    const platform::View* hit = stage.fixture().tap(*pack->playButton()->button);
    EXPECT_TRUE(hit && hit->isDescendant(*pack->playButton())) << "the second tap reaches the play button";
    EXPECT_EQ(stage.navigation->viewControllers().size(), 3u);
    // 100 and 200 ms make up the 300 ms window, so the held tap opens its screen now.
    stage.fixture().advance(200);
    ASSERT_EQ(stage.navigation->viewControllers().size(), 4u) << "the second acts when the window ends";
    // Positions 2 and 3 follow the two pack screens, and both must be card screens.
    EXPECT_NE(dynamic_cast<CardViewController*>(stage.navigation->viewControllers()[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<CardViewController*>(stage.navigation->viewControllers()[3].get()), nullptr);
}

// Eight packs on four rows: the lower rows lie under the play button until scrolled.
TEST(PackSelectionTests, TheFocusedTileScrollsWholeIntoViewAboveThePlayButton)
{
    using platform::Key;
    AppScreenStage stage;
    std::string packs = "[";
    for (int index = 0; index < 8; ++index) {
        packs += std::string(index ? "," : "") + R"({"id":"P)" + std::to_string(index) + R"(","name":"Pack )" +
                 std::to_string(index) + R"(","data":["a1"],"thumb":"thumb","icon_hot_content":""})";
    }
    stage.resources->write("zarvish_pack.json", packs + "]");
    stage.resources->write("a1.json", R"(["one"])");
    stage.resources->write("Images/thumb.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
    // In the home, as the player meets it: the tab bar below the screen.
    auto home = std::make_shared<TabBarViewController>();
    stage.show(home);
    stage.fixture().advance(10);
    auto pack = std::dynamic_pointer_cast<ZarvishViewController>(home->zarvishTab());
    ASSERT_NE(pack, nullptr);
    auto& keys = stage.fixture();
    const auto inWindow = [](const platform::View& view) { return view.convertRectToWindow(view.bounds()); };
    const auto expectFocusedTileInView = [&](int index) {
        ASSERT_EQ(pack->focusGroup()->focusedIndex(), static_cast<std::size_t>(index));
        const auto cell = pack->categoriesCollectionView->cellForItem({0, index});
        ASSERT_NE(cell, nullptr) << index;
        const platform::Rect tile = inWindow(*cell);
        EXPECT_LE(tile.maxY(), inWindow(*pack->playButton()).minY()) << "tile " << index << " under the play button";
        EXPECT_GE(tile.minY(), inWindow(*pack->categoriesCollectionView).minY())
            << "tile " << index << " cut at the top";
    };
    ASSERT_TRUE(keys.key(Key::Tab));
    expectFocusedTileInView(0);
    for (const int row : {1, 2, 3}) {
        ASSERT_TRUE(keys.key(Key::Down));
        expectFocusedTileInView(row * 2);
    }
    for (const int row : {2, 1, 0}) {
        ASSERT_TRUE(keys.key(Key::Up));
        expectFocusedTileInView(row * 2);
    }
}

// Scrolled, the grid stays below the banner, which looks the same whatever the grid shows.
TEST(PackSelectionTests, AScrolledGridLeavesTheBannerAsItWas)
{
    AppScreenStage stage;
    AdsConfigModel config;
    config.banner.enable = true;
    RemoteConfigManagerTestApi::publishAdsConfig(config);
    auto pack = std::make_shared<ZarvishViewController>();
    stage.show(pack);
    stage.fixture().advance(1000);
    const auto& slot = *pack->screenBannerContainer();
    const platform::Rect banner = slot.convertRectToWindow(slot.bounds());
    ASSERT_GT(banner.height(), 0);
    EXPECT_GE(pack->categoriesCollectionView->convertRectToWindow(pack->categoriesCollectionView->bounds()).minY(),
              banner.maxY() - 0.01)
        << "the grid starts under the banner";
    const auto strip = [&] {
        stage.fixture().layout();
        const QImage image = platform::QtGraphicsContext::renderToImage(stage.fixture().window(), 2);
        return image.copy(QRect(0, static_cast<int>(banner.maxY() * 2) - 12, image.width(), 12));
    };
    const QImage before = strip();
    pack->categoriesCollectionView->setContentOffset({0, 150});
    EXPECT_EQ(strip(), before) << "the grid draws over the banner's bottom strip";
}
