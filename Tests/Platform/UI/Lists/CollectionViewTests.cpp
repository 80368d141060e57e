/*
 * Checks a CollectionView from the outside: a data source feeds it, a window hosts it, and
 * scripted touches or direct calls move it. The fixture wires these together, and NumbersSource
 * doubles as data source and delegate, logging requests and selections for the tests to compare.
 * Cells travel from the data source to the screen and, once scrolled off, back through dequeuing,
 * so the tests follow object identity as well as frames. PagerTests reuses the same fixture with a
 * horizontal layout. Time moves through the fixture's queue, so animations finish when a test
 * advances it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Rx/MainQueueFixture.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Lists/CollectionView.h"
#include "Platform/UI/Lists/TouchScript.h"

using namespace platform;

namespace {

class NumberCell : public CollectionViewCell {
public:
    [[nodiscard]] std::string typeName() const override { return "NumberCell"; }
    int shownItem = -1;
    int reuses = 0;

protected:
    // Leaves shownItem untouched, so the data source can still see which item a recycled cell
    // showed last.
    void prepareForReuse() override { ++reuses; }
};

class TitleHeader : public CollectionReusableView {
public:
    int shownSection = -1;
};

// Answers `counts` items per section with NumberCells and records every request.
class NumbersSource : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    struct Request {
        IndexPath indexPath;
        NumberCell* cell;
        // Holds -1 when the cell had not been configured before, otherwise the item it showed
        // last.
        int itemShownBefore;
    };

    // One section of 20 items by default. A test that changes this must call reloadData() for the
    // collection to take up the new counts.
    std::vector<int> counts{20};
    std::vector<Request> requests;
    std::vector<IndexPath> displayed;
    std::vector<std::string> selections;

    int numberOfSections(CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override
    {
        // Unchecked index: section must be below counts.size(), the number that numberOfSections
        // reports.
        return counts[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collectionView, IndexPath indexPath) override
    {
        auto cell = collectionView.dequeueReusableCell<NumberCell>("NumberCell", indexPath);
        // Must come before shownItem is overwritten, since the record is about what the cell held
        // when it was handed out.
        requests.push_back({indexPath, cell.get(), cell->shownItem});
        cell->shownItem = indexPath.item;
        return cell;
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView& collectionView,
                                                                        SupplementaryKind kind,
                                                                        IndexPath indexPath) override
    {
        auto header = collectionView.dequeueReusableSupplementaryView<TitleHeader>(kind, "TitleHeader", indexPath);
        header->shownSection = indexPath.section;
        return header;
    }
    void willDisplay(CollectionView&, CollectionViewCell&, IndexPath indexPath) override
    {
        displayed.push_back(indexPath);
    }
    void didSelectItemAt(CollectionView&, IndexPath indexPath) override
    {
        // Logs the item without its section, so the entries are unambiguous only with a single
        // section.
        selections.push_back("select " + std::to_string(indexPath.item));
    }
    void didDeselectItemAt(CollectionView&, IndexPath indexPath) override
    {
        selections.push_back("deselect " + std::to_string(indexPath.item));
    }
};

// A 100 × 100 collection in a window: rows of one 100 × 25 item, so four are on screen.
class CollectionViewTests : public MainQueueFixture {
protected:
    void SetUp() override
    {
        MainQueueFixture::SetUp();
        window->setFrame({0, 0, 100, 100});
        collection->setFrame({0, 0, 100, 100});
        auto& layout = collection->collectionViewLayout();
        layout.setItemSize({100, 25});
        // Without gaps, item n starts at y = 25n, which the expected frames and tap positions
        // below rely on.
        layout.setMinimumLineSpacing(0);
        // The identifiers registered here must match the strings NumbersSource passes when it
        // dequeues.
        collection->registerCell<NumberCell>("NumberCell");
        collection->registerSupplementaryView<TitleHeader>(SupplementaryKind::SectionHeader, "TitleHeader");
        collection->setDataSource(source);
        collection->setDelegate(source);
        window->addSubview(collection);
    }

    [[nodiscard]] std::vector<int> visibleItems()
    {
        std::vector<int> items;
        // Drops the section, so with several sections equal item numbers could not be told apart.
        for (IndexPath indexPath : collection->indexPathsForVisibleItems()) items.push_back(indexPath.item);
        return items;
    }
    [[nodiscard]] std::size_t cellSubviews() const
    {
        std::size_t count = 0;
        // The cast filters by type, so headers and other subviews are not counted. It reads the
        // subviews as they stand, without asking the collection for its visible items first.
        for (const auto& subview : collection->subviews()) count += dynamic_cast<NumberCell*>(subview.get()) ? 1 : 0;
        return count;
    }
    // Gives a borrowed pointer, or null when the item has no cell, because casting a null pointer
    // keeps it null. Callers that dereference the result must know the item is on screen.
    [[nodiscard]] NumberCell* cellAt(int item)
    {
        return static_cast<NumberCell*>(collection->cellForItem({.section = 0, .item = item}).get());
    }

    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<CollectionView> collection = std::make_shared<CollectionView>();
    std::shared_ptr<NumbersSource> source = std::make_shared<NumbersSource>();
    // Binds to *window, so it has to be declared after window: members are initialised in
    // declaration order.
    TouchScript touches{*window, *queue};
};

}  // namespace

TEST_F(CollectionViewTests, OnlyTheItemsOnScreenHaveCells)
{
    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(cellSubviews(), 4u);
    // 20 items of 25 points make 500.
    EXPECT_EQ(collection->contentSize(), (Size{100, 500}));
    EXPECT_EQ(cellAt(2)->frame(), (Rect{0, 50, 100, 25}));
    EXPECT_EQ(cellAt(2)->contentView().frame(), (Rect{0, 0, 100, 25}));
    EXPECT_EQ(cellAt(2)->indexPath()->item, 2);
    EXPECT_EQ(cellAt(2)->typeName(), "NumberCell");
    EXPECT_EQ(cellAt(2)->reuseIdentifier(), "NumberCell");
    // Item 4 starts at y = 100, exactly the bottom edge. Touching the edge does not count as being
    // on screen.
    EXPECT_EQ(cellAt(4), nullptr);
    EXPECT_EQ(collection->typeName(), "CollectionView");
}

TEST_F(CollectionViewTests, ScrollingDownReusesTheCellsThatLeftWithTheirStateKept)
{
    // Taken before the scroll, while items 0 and 1 still have cells. Clearing the requests
    // afterwards leaves just those the scroll causes.
    std::set<NumberCell*> leaving{cellAt(0), cellAt(1)};
    source->requests.clear();

    // The view now covers y 50 to 150, which is items 2 to 5, so two cells leave and two are
    // needed.
    collection->setContentOffset({0, 50});

    EXPECT_EQ(visibleItems(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(cellAt(0), nullptr) << "an item off screen has no cell";
    ASSERT_EQ(source->requests.size(), 2u);
    std::set<NumberCell*> reused;
    std::set<int> shownBefore;
    for (const auto& request : source->requests) {
        reused.insert(request.cell);
        shownBefore.insert(request.itemShownBefore);
        EXPECT_EQ(request.cell->reuses, 1);
    }
    EXPECT_EQ(reused, leaving) << "the same cell objects come back";
    EXPECT_EQ(shownBefore, (std::set<int>{0, 1})) << "a reused cell keeps its state until configured";
    EXPECT_EQ(cellSubviews(), 4u);
    EXPECT_EQ(cellAt(4)->indexPath()->item, 4);
}

TEST_F(CollectionViewTests, ReloadAsksAgainAndShowsWhatTheDataNowSays)
{
    NumberCell* first = cellAt(0);
    // Changing the counts does not notify the collection. The reload below makes it ask again.
    source->counts = {2};
    source->requests.clear();

    collection->reloadData();

    EXPECT_EQ(visibleItems(), (std::vector<int>{0, 1}));
    EXPECT_EQ(cellAt(0), first) << "an item still on screen gets back the cell that showed it";
    EXPECT_EQ(source->requests.size(), 2u);
    EXPECT_EQ(cellSubviews(), 2u);
    EXPECT_EQ(collection->contentSize(), (Size{100, 50}));

    source->counts = {0};
    collection->reloadData();
    EXPECT_TRUE(collection->visibleCells().empty());
    EXPECT_EQ(cellSubviews(), 0u);
}

TEST_F(CollectionViewTests, HeadersAreShownAndReusedPerSection)
{
    // The height of 50 counts here, while the width of 0 is ignored: the header is expected to
    // span all 100 points.
    collection->collectionViewLayout().setHeaderReferenceSize({0, 50});
    // Each section is 50 + 25 = 75 high, so the headers start at 0, 75 and 150. The first two are
    // within the initial 100 points.
    source->counts = {1, 1, 1};
    collection->reloadData();

    auto header0 =
        std::static_pointer_cast<TitleHeader>(collection->supplementaryView(SupplementaryKind::SectionHeader, {0, 0}));
    ASSERT_NE(header0, nullptr);
    EXPECT_EQ(header0->frame(), (Rect{0, 0, 100, 50}));
    EXPECT_EQ(cellAt(0)->frame(), (Rect{0, 50, 100, 25}));
    auto header1 = collection->supplementaryView(SupplementaryKind::SectionHeader, {1, 0});
    ASSERT_NE(header1, nullptr);

    // Sections 0 and 1 end by y = 150, so both of their headers leave and either may serve section
    // 2.
    collection->setContentOffset({0, 150});
    EXPECT_EQ(collection->supplementaryView(SupplementaryKind::SectionHeader, {0, 0}), nullptr);
    auto header2 =
        std::static_pointer_cast<TitleHeader>(collection->supplementaryView(SupplementaryKind::SectionHeader, {2, 0}));
    ASSERT_NE(header2, nullptr);
    EXPECT_TRUE(header2 == header0 || header2 == header1) << "a header that left is reused";
    EXPECT_EQ(header2->shownSection, 2);
}

TEST_F(CollectionViewTests, ATapSelectsOneItemAtATime)
{
    // With 25-point rows, y = 37 falls in item 1 and y = 60 in item 2. The third tap hits the item
    // already selected, which reports a selection again but no deselection.
    touches.tap({50, 37});
    touches.tap({50, 60});
    touches.tap({50, 60});

    EXPECT_EQ(source->selections, (std::vector<std::string>{"select 1", "deselect 1", "select 2", "select 2"}));
    EXPECT_EQ(collection->indexPathForSelectedItem(), (IndexPath{.section = 0, .item = 2}));
    EXPECT_FALSE(cellAt(1)->isSelected());
    EXPECT_TRUE(cellAt(2)->isSelected());
}

TEST_F(CollectionViewTests, ATapOnAViewInsideTheCellSelectsToo)
{
    auto badge = std::make_shared<View>();
    // Item 3 starts at y = 75, so the badge covers x 10 to 30 and y 80 to 95 in the window. The
    // tap at {20, 85} therefore lands on the badge and not on the bare cell.
    badge->setFrame({10, 5, 20, 15});
    cellAt(3)->contentView().addSubview(badge);

    touches.tap({20, 85});

    EXPECT_EQ(source->selections, (std::vector<std::string>{"select 3"}));
}

TEST_F(CollectionViewTests, ADragScrollsAndSelectsNothing)
{
    // The finger travels 60 points up and then rests for 200 ms, so no speed is left to carry the
    // content further.
    touches.drag({50, 90}, {50, 30}, 6, 600, 200);

    EXPECT_TRUE(source->selections.empty());
    EXPECT_EQ(collection->contentOffset().y, 60);
    // The view covers y 60 to 160, cutting through items 2 and 6, so five cells are needed instead
    // of four.
    EXPECT_EQ(visibleItems(), (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST_F(CollectionViewTests, SelectionFollowsTheItemThroughReuse)
{
    collection->selectItem(IndexPath{.section = 0, .item = 0}, Animated::No, ScrollPosition::None);
    EXPECT_TRUE(cellAt(0)->isSelected());

    // Items 4 to 7 are now showing. None may look selected, even if one of them has taken over the
    // cell that showed item 0.
    collection->setContentOffset({0, 100});
    for (const auto& cell : collection->visibleCells()) EXPECT_FALSE(cell->isSelected());
    collection->setContentOffset({0, 0});
    EXPECT_TRUE(cellAt(0)->isSelected());
    EXPECT_TRUE(source->selections.empty()) << "programmatic selection does not tell the delegate";

    collection->selectItem(IndexPath{.section = 0, .item = 19}, Animated::No, ScrollPosition::Bottom);
    // Item 19 ends at y = 500. Putting that at the bottom of a 100-point view gives 500 - 100 =
    // 400.
    EXPECT_EQ(collection->contentOffset().y, 400);
    EXPECT_TRUE(cellAt(19)->isSelected());
}

TEST_F(CollectionViewTests, BadDataSourceAnswersGiveAConsoleLineAndNoCrash)
{
    ConsoleCapture console;
    // An unknown identifier still yields a cell, so the caller has something to return.
    auto cell = collection->dequeueReusableCell("Unregistered", {0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(console.contains("CollectionView: no cell class is registered as \"Unregistered\""));

    // The section has 20 items, so 99 is out of range and the offset must stay where it was.
    collection->scrollToItem({.section = 0, .item = 99}, ScrollPosition::Top, Animated::No);
    EXPECT_TRUE(console.contains("CollectionView: cannot scroll to section 0 item 99, which does not exist"));
    EXPECT_EQ(collection->contentOffset().y, 0);
}

TEST_F(CollectionViewTests, ADataSourceThatIsGoneShowsNothing)
{
    // Drops the fixture's reference. The collection is expected to hold no owning reference of its
    // own, so the source is gone before the reload.
    source.reset();
    collection->reloadData();
    EXPECT_TRUE(collection->visibleCells().empty());
    EXPECT_EQ(collection->numberOfSections(), 0);
}

namespace {
// A full-screen horizontal pager of three pages, scrolled by code only.
class PagerTests : public CollectionViewTests {
protected:
    // Runs the vertical set-up first and then overrides it, so the registrations, source and
    // delegate carry over.
    void SetUp() override
    {
        CollectionViewTests::SetUp();
        auto& layout = collection->collectionViewLayout();
        layout.setScrollDirection(ScrollDirection::Horizontal);
        layout.setItemSize({100, 100});
        // Together with the line spacing of 0 from the base set-up this leaves no gaps, so the
        // pages start at x = 0, 100 and 200.
        layout.setMinimumInteritemSpacing(0);
        collection->setPagingEnabled(true);
        collection->setScrollEnabled(false);
        collection->onEndScrollingAnimation = [this](ScrollView&) { ++arrivals; };
        source->counts = {3};
        collection->reloadData();
    }
    int arrivals = 0;
};
}  // namespace

TEST_F(PagerTests, ScrollingToAnIndexCentresItsPage)
{
    EXPECT_EQ(visibleItems(), (std::vector<int>{0}));
    EXPECT_EQ(collection->contentSize(), (Size{300, 100}));

    collection->scrollToItem({.section = 0, .item = 2}, ScrollPosition::CenteredHorizontally, Animated::Yes);
    EXPECT_EQ(collection->contentOffset().x, 0) << "animated: nothing moves before time passes";
    // The extra tick makes sure a frame falls at or after the end of the animation, where the
    // final offset is set and the callback runs.
    queue->advance(ScrollView::kScrollAnimationDuration + ScrollView::kTickInterval);

    // Page 2 has its centre at x = 250, and half the view's width is 50, hence 200.
    EXPECT_EQ(collection->contentOffset(), (Point{200, 0}));
    EXPECT_EQ(visibleItems(), (std::vector<int>{2}));
    EXPECT_EQ(cellAt(0), nullptr);
    EXPECT_EQ(cellAt(2)->frame(), (Rect{200, 0, 100, 100}));
    EXPECT_EQ(arrivals, 1);
    // A leftover task would mean the animation keeps ticking after it has arrived.
    EXPECT_EQ(queue->pendingTaskCount(), 0u);

    collection->scrollToItem({.section = 0, .item = 1}, ScrollPosition::CenteredHorizontally, Animated::No);
    EXPECT_EQ(collection->contentOffset(), (Point{100, 0}));
}

TEST_F(PagerTests, UserDragsDoNothingButTapsStillSelect)
{
    // Moves 80 points in 160 ms without a rest, both far and fast. Waiting afterwards shows that
    // no delayed page turn follows either.
    touches.drag({90, 50}, {10, 50}, 8, 160);
    queue->advance(1'000);
    EXPECT_EQ(collection->contentOffset().x, 0);

    touches.tap({50, 50});
    EXPECT_EQ(source->selections, (std::vector<std::string>{"select 0"}));
}

TEST_F(CollectionViewTests, TheWindowsLayoutPassPlacesTheCellsWithoutAnyQuery)
{
    source->counts = {2};
    collection->reloadData();
    // Drives the layout from the window. The subview count is read straight after it, before any
    // call for visible items or cells.
    window->layoutIfNeeded();
    EXPECT_EQ(cellSubviews(), 2u);
    EXPECT_EQ(collection->contentSize(), (Size{100, 50}));

    collection->setFrame({0, 0, 50, 100});
    // The frame and the item size change together without a reload. The next pass must reposition
    // both cells: item 1 starts at y = 10, and two rows of 10 give a height of 20.
    collection->collectionViewLayout().setItemSize({50, 10});
    window->layoutIfNeeded();
    // Counts subviews of every type, so a stale cell left behind by the new layout would show up
    // here.
    EXPECT_EQ(collection->subviews().size(), 2u);
    EXPECT_EQ(collection->contentSize(), (Size{50, 20}));
    EXPECT_EQ(cellAt(1)->frame(), (Rect{0, 10, 50, 10}));
}
