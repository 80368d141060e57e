/*
 * Lays out a grouped TableView of three sections and checks frames, cell reuse, selection and
 * scrolling against hand-computed positions. GroupsSource answers as both data source and
 * delegate, and it records what each row looked like at the moment it was about to be displayed.
 * The tests then change its counts or heights and reload, or move the table by offset, row or tap.
 * Asking the table for cells or visible rows is enough to bring its layout up to date, so most
 * tests have no explicit layout call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Rx/MainQueueFixture.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Lists/TableView.h"
#include "Platform/UI/Lists/TouchScript.h"

using namespace platform;

namespace {

class TextCell : public TableViewCell {
public:
    [[nodiscard]] std::string typeName() const override { return "TextCell"; }
    std::string text;
};

// Three groups like a settings list: 1, 3 and 2 rows, 50-point headers, 60-point rows.
class GroupsSource : public TableViewDataSource, public TableViewDelegate {
public:
    // Copies the values at the time of willDisplay, so later layout or reuse cannot alter what a
    // test compares.
    struct Display {
        IndexPath indexPath;
        Rect frame;
        Rect contentFrame;
        std::string textBefore;
    };

    std::vector<int> counts{1, 3, 2};
    std::vector<Display> displayed;
    std::vector<int> headersAsked;
    std::vector<std::string> selections;
    // Empty by default, which matches no row, so each row then uses the table's own height.
    std::optional<IndexPath> tallRow;

    int numberOfSections(TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return counts[static_cast<std::size_t>(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, IndexPath indexPath) override
    {
        auto cell = tableView.dequeueReusableCell<TextCell>("TextCell", indexPath);
        // Saved before the text is replaced. willDisplay copies it into the record, which relies
        // on that call following for the same row before another cell is requested.
        textBefore = cell->text;
        cell->text = std::to_string(indexPath.section) + "." + std::to_string(indexPath.row());
        return cell;
    }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return 50; }
    std::optional<double> heightForRowAt(TableView&, IndexPath indexPath) override
    {
        if (indexPath == tallRow) return 80;
        // No answer for this row: the table falls back to the rowHeight of 60 set by the fixture.
        return std::nullopt;
    }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override
    {
        headersAsked.push_back(section);
        auto header = std::make_shared<View>();
        // The tag lets a test confirm which section a header view was made for.
        header->setTag(section);
        return header;
    }
    void willDisplay(TableView&, TableViewCell& cell, IndexPath indexPath) override
    {
        displayed.push_back({indexPath, cell.frame(), cell.contentView().frame(), textBefore});
    }
    void didSelectRowAt(TableView&, IndexPath indexPath) override
    {
        selections.push_back("select " + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row()));
    }
    void didDeselectRowAt(TableView&, IndexPath indexPath) override
    {
        selections.push_back("deselect " + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row()));
    }

private:
    std::string textBefore;
};

class TableViewTests : public MainQueueFixture {
protected:
    void SetUp() override
    {
        MainQueueFixture::SetUp();
        window->setFrame({0, 0, 300, 400});
        table->setFrame({0, 0, 300, 400});
        table->setRowHeight(60);
        table->registerCell<TextCell>("TextCell");
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
    }

    [[nodiscard]] std::vector<IndexPath> displayedPaths() const
    {
        std::vector<IndexPath> paths;
        for (const auto& display : source->displayed) paths.push_back(display.indexPath);
        return paths;
    }

    std::shared_ptr<Window> window = std::make_shared<Window>();
    // Passes the style at construction, and the tests read it back through style().
    std::shared_ptr<TableView> table = std::make_shared<TableView>(TableViewStyle::Grouped);
    std::shared_ptr<GroupsSource> source = std::make_shared<GroupsSource>();
    TouchScript touches{*window, *queue};
};

// Takes the section first, as in the "1.2" labels, and swaps the two for forRow, which wants the
// row first.
IndexPath row(int section, int row)
{
    return IndexPath::forRow(row, section);
}

}  // namespace

TEST_F(TableViewTests, SectionsStackHeadersAndRowsAndWillDisplayGoesInOrder)
{
    EXPECT_EQ(table->typeName(), "TableView");
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    // The view ends at y = 400. Row 2.0 covers 390 to 450 and is partly visible, while row 2.1
    // starts at 450 and gets no cell.
    EXPECT_EQ(table->visibleCells().size(), 5u);
    // Three headers of 50 and six rows of 60 make 150 + 360 = 510.
    EXPECT_EQ(table->contentSize(), (Size{300, 510}));
    // Section 0 takes 50 + 60 = 110 points, so the next header starts there.
    EXPECT_EQ(*table->rectForHeader(1), (Rect{0, 110, 300, 50}));
    EXPECT_EQ(*table->rectForRow(row(2, 1)), (Rect{0, 450, 300, 60}));
    EXPECT_EQ(table->headerView(1)->frame(), (Rect{0, 110, 300, 50}));
    EXPECT_EQ(table->headerView(1)->tag(), 1);
    EXPECT_EQ(source->headersAsked, (std::vector<int>{0, 1, 2}));

    EXPECT_EQ(displayedPaths(), (std::vector<IndexPath>{row(0, 0), row(1, 0), row(1, 1), row(1, 2), row(2, 0)}));
    for (const auto& display : source->displayed) {
        EXPECT_EQ(display.frame, *table->rectForRow(display.indexPath)) << "the final frame is set first";
        EXPECT_EQ(display.contentFrame, (Rect{0, 0, 300, 60}));
    }
    EXPECT_EQ(table->cellForRow(row(2, 1)), nullptr);
    EXPECT_EQ(table->cellForRow(row(1, 2))->indexPath(), row(1, 2));
}

TEST_F(TableViewTests, ScrollingShowsTheNextRowsReusingOnesThatLeft)
{
    auto first = table->cellForRow(row(0, 0));
    auto second = table->cellForRow(row(1, 0));
    // The lookups above have already made the first rows appear, so clearing now leaves just what
    // the scroll displays.
    source->displayed.clear();

    // This is the end of the content, 510 - 400. Row 0.0 ends exactly at y = 110 and leaves
    // together with its header, and its cell is taken for row 2.1.
    table->setContentOffset({0, 110});

    EXPECT_EQ(displayedPaths(), (std::vector<IndexPath>{row(2, 1)}));
    EXPECT_EQ(source->displayed[0].textBefore, "0.0") << "the row that left comes back unchanged";
    EXPECT_EQ(table->cellForRow(row(2, 1)), first);
    EXPECT_EQ(table->cellForRow(row(1, 0)), second);
    EXPECT_EQ(table->cellForRow(row(0, 0)), nullptr);
    EXPECT_EQ(table->headerView(0), nullptr);
    EXPECT_EQ(static_cast<TextCell&>(*table->cellForRow(row(2, 1))).text, "2.1");
}

TEST_F(TableViewTests, RowHeightsMayDifferPerRow)
{
    source->tallRow = row(1, 1);
    table->reloadData();
    // Section 1 has its rows from y = 160, so row 1.1 starts at 220. Being 20 points taller, it
    // pushes row 1.2 to 300 and the content height to 530.
    EXPECT_EQ(*table->rectForRow(row(1, 1)), (Rect{0, 220, 300, 80}));
    EXPECT_EQ(*table->rectForRow(row(1, 2)), (Rect{0, 300, 300, 60}));
    EXPECT_EQ(table->contentSize().height, 530);
}

TEST_F(TableViewTests, ATapSelectsARowAndAHeaderTapSelectsNothing)
{
    // Hits the header of section 1, which covers y 110 to 160. The next two taps hit row 0.0 (50
    // to 110) and row 1.0 (160 to 220).
    touches.tap({150, 130});
    touches.tap({150, 80});
    touches.tap({150, 190});

    EXPECT_EQ(source->selections, (std::vector<std::string>{"select 0.0", "deselect 0.0", "select 1.0"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), row(1, 0));
    auto selected = table->cellForRow(row(1, 0));
    EXPECT_TRUE(selected->isSelected());
    EXPECT_FALSE(table->cellForRow(row(0, 0))->isSelected());
}

TEST_F(TableViewTests, SelectionStyleNoneShowsNoSelectedBackground)
{
    // Looks for a subview that is both visible and in the selected colour, so a background that is
    // kept but hidden counts as not shown.
    auto shownBackground = [](const TableViewCell& cell) {
        for (const auto& subview : cell.subviews()) {
            if (!subview->isHidden() && subview->backgroundColor() == TableViewCell::kSelectedBackgroundColor)
                return true;
        }
        return false;
    };
    auto cell = table->cellForRow(row(0, 0));
    cell->setSelected(true);
    EXPECT_TRUE(shownBackground(*cell));
    // Changed while the cell is already selected, so the background must go at once and not at the
    // next selection.
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    EXPECT_FALSE(shownBackground(*cell));
}

TEST_F(TableViewTests, EmptyGroupsKeepTheirHeaders)
{
    source->counts = {1, 0, 0};
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 1u);
    EXPECT_NE(table->headerView(1), nullptr);
    EXPECT_NE(table->headerView(2), nullptr);
    // Three headers and a single row: 150 + 60 = 210.
    EXPECT_EQ(table->contentSize().height, 210);
}

TEST_F(TableViewTests, ScrollingToARowPutsItAtThePosition)
{
    // Halving the height to 200 raises the largest offset to 510 - 200 = 310. Row 2.0 starts at
    // 390 and so cannot reach the top, while row 1.0 at 160 can.
    table->setFrame({0, 0, 300, 200});
    table->scrollToRow(row(2, 0), ScrollPosition::Top, Animated::No);
    EXPECT_EQ(table->contentOffset().y, 310) << "at most the end of the content";
    table->scrollToRow(row(1, 0), ScrollPosition::Top, Animated::No);
    EXPECT_EQ(table->contentOffset().y, 160);
    EXPECT_NE(table->cellForRow(row(1, 0)), nullptr);
    EXPECT_EQ(table->cellForRow(row(0, 0)), nullptr);
}
