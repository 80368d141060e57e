#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Lists/ListView.h"
#include "Platform/UI/Lists/TableViewCell.h"
#include "Platform/UI/Lists/TableViewDataSource.h"
#include "Platform/UI/Lists/TableViewDelegate.h"

namespace platform {

// Grouped: sections are groups; the headers scroll with their rows, as in Plain (no
// header here stays pinned). The table itself draws no separators, group backgrounds
// or rounded corners: screens that want them add them in willDisplay.
enum class TableViewStyle { Plain, Grouped };

// A vertical scrolling list of rows in sections. Top to bottom, each section is its
// header (heightForHeaderInSection, else sectionHeaderHeight), its rows
// (heightForRowAt, else rowHeight), then sectionFooterHeight of empty space; all span
// the table's width. As in CollectionView, only the rows and headers that meet the
// visible rect have views (rows come from the reuse pools by identifier, headers from
// the delegate each time they come into view), queries bring them up to date first,
// and a tap on a row selects it alone and tells the delegate.
//
// Data source and delegate are observed weakly. Main thread only.
class TableView : public ListView<TableViewCell> {
public:
    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    [[nodiscard]] std::string typeName() const override { return "TableView"; }
    [[nodiscard]] TableViewStyle style() const { return style_; }

    // Setting either reloads the data.
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    [[nodiscard]] double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    [[nodiscard]] double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    [[nodiscard]] double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    // --- Data -----------------------------------------------------------------------
    [[nodiscard]] int numberOfRows(int section) { return countIn(section); }

    // --- What is on screen ----------------------------------------------------------
    // The cell showing the row; nothing when the row is not in the visible rect.
    [[nodiscard]] std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) { return shownCell(indexPath); }
    // In index path order.
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows() { return shownIndexPaths(); }
    // The header view of a section while it is in the visible rect.
    [[nodiscard]] std::shared_ptr<View> headerView(int section);
    // Content coordinates (the table's bounds coordinates).
    [[nodiscard]] std::optional<IndexPath> indexPathForRow(Point point);
    [[nodiscard]] std::optional<Rect> rectForRow(IndexPath indexPath);
    [[nodiscard]] std::optional<Rect> rectForHeader(int section);

    // ScrollPosition Top, CenteredVertically or Bottom.
    void scrollToRow(IndexPath indexPath, ScrollPosition position, Animated animated)
    {
        scrollTo(indexPath, position, animated);
    }

    // --- Selection ------------------------------------------------------------------
    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const { return visibleCells_.selected(); }
    // Selects the row (nothing: clears the selection) and scrolls it to `position`;
    // the delegate is not told. A row that does not exist is ignored.
    void selectRow(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position)
    {
        select(indexPath, animated, position);
    }
    void deselectRow(IndexPath indexPath, Animated) { deselect(indexPath); }

private:
    struct SectionFrames {
        Rect header;
        std::vector<Rect> rows;
    };

    [[nodiscard]] std::optional<std::vector<int>> askCounts() override;
    [[nodiscard]] bool sizeChanged() const override { return laidOutWidth_ != bounds().width(); }
    void computeLayout() override;
    void placeViews() override;
    void releaseHeaders() override;
    [[nodiscard]] std::optional<Rect> frameOf(IndexPath indexPath) const override;
    [[nodiscard]] std::optional<IndexPath> indexPathAt(Point point) const override;
    void tellDidEndDisplaying(TableViewCell& cell, IndexPath indexPath) override;
    void tellTapSelected(std::optional<IndexPath> previous, IndexPath selected) override;
    void reportWrongClass(const std::string& identifier) const override;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = 0;
    double sectionFooterHeight_ = 0;

    std::vector<SectionFrames> frames_;
    std::optional<double> laidOutWidth_;

    std::map<int, std::shared_ptr<View>> visibleHeaders_;
};

extern template class ListView<TableViewCell>;

}  // namespace platform
