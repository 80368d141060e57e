#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Lists/ListUpdateLoop.h"
#include "Platform/UI/Lists/ReuseRegistry.h"
#include "Platform/UI/Lists/ScrollView.h"
#include "Platform/UI/Lists/TableViewCell.h"
#include "Platform/UI/Lists/TableViewDataSource.h"
#include "Platform/UI/Lists/TableViewDelegate.h"
#include "Platform/UI/Lists/VisibleCells.h"

namespace platform {

class TapGestureRecognizer;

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
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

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

    // --- Reuse ----------------------------------------------------------------------
    void registerCell(const std::string& identifier, CellFactory factory);
    template <typename Cell>
    void registerCell(const std::string& identifier)
    {
        registerCell(identifier, [] { return std::make_shared<Cell>(); });
    }
    // A cell of `identifier` for `indexPath`: a pooled one (preferably the one that last
    // showed this row; prepareForReuse runs on it) or a new one from the factory. An
    // unregistered identifier gives a plain cell and a console line.
    [[nodiscard]] std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier,
                                                                     IndexPath indexPath);
    // As above, as the registered class; nothing (and a console line) when the
    // identifier's class is not a `Cell`.
    template <typename Cell>
    [[nodiscard]] std::shared_ptr<Cell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath)
    {
        auto cell = std::dynamic_pointer_cast<Cell>(dequeueReusableCell(identifier, indexPath));
        if (!cell) reportWrongClass(identifier);
        return cell;
    }

    // --- Data -----------------------------------------------------------------------
    // Asks the data source and delegate again for everything; the visible cells go
    // back to their pools first. The selection stays when its row still exists.
    void reloadData();
    [[nodiscard]] int numberOfSections();
    [[nodiscard]] int numberOfRows(int section);

    // --- What is on screen ----------------------------------------------------------
    // The cell showing the row; nothing when the row is not in the visible rect.
    [[nodiscard]] std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath);
    // In index path order.
    [[nodiscard]] std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows();
    // The header view of a section while it is in the visible rect.
    [[nodiscard]] std::shared_ptr<View> headerView(int section);
    // Content coordinates (the table's bounds coordinates).
    [[nodiscard]] std::optional<IndexPath> indexPathForRow(Point point);
    [[nodiscard]] std::optional<Rect> rectForRow(IndexPath indexPath);
    [[nodiscard]] std::optional<Rect> rectForHeader(int section);

    // ScrollPosition Top, CenteredVertically or Bottom.
    void scrollToRow(IndexPath indexPath, ScrollPosition position, Animated animated);

    // --- Selection ------------------------------------------------------------------
    [[nodiscard]] bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const { return visibleCells_.selected(); }
    // Selects the row (nothing: clears the selection) and scrolls it to `position`;
    // the delegate is not told. A row that does not exist is ignored.
    void selectRow(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position);
    void deselectRow(IndexPath indexPath, Animated animated);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    struct SectionFrames {
        Rect header;
        std::vector<Rect> rows;
    };

    void reportWrongClass(const std::string& identifier) const;
    void invalidateLayout();
    void updateIfNeeded();
    void reloadCounts();
    void computeLayout();
    void placeViews();
    void enqueueAll();
    void enqueueCell(IndexPath indexPath, const std::shared_ptr<TableViewCell>& cell);
    void handleTap(TapGestureRecognizer& tap);
    [[nodiscard]] bool contains(IndexPath indexPath) const;

    TableViewStyle style_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = 0;
    double sectionFooterHeight_ = 0;

    ReuseRegistry<TableViewCell> cellRegistry_{"TableView", "cell"};

    std::vector<int> rowCounts_;
    std::vector<SectionFrames> frames_;
    std::optional<double> laidOutWidth_;
    ListUpdateLoop updates_;

    VisibleCells<TableViewCell> visibleCells_;
    std::map<int, std::shared_ptr<View>> visibleHeaders_;

    bool allowsSelection_ = true;
};

}  // namespace platform
