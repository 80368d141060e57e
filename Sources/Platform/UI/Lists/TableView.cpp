/*
 * Lays out a sectioned list and keeps cells and header views only for what meets the visible rect.
 * Height setters and reloadData tell updates_ what is out of date; layout passes, offset changes
 * and queries go through updateIfNeeded, which leads to the callbacks given to updates_ in the
 * constructor. Data flows from reloadCounts (rowCounts_) through computeLayout (frames_) to
 * placeViews (visibleCells_, visibleHeaders_), and each step relies on what the one before stored.
 * A tap is turned into a row by its frame, changes the selection held in visibleCells_ and is then
 * told to the delegate.
 */
#include "Platform/UI/Lists/TableView.h"

#include <algorithm>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"
#include "Platform/UI/Lists/ListCellPlacement.h"

namespace platform {

// Wires the update steps and the tap to this table. visibleCells_ and visibleHeaders_ are declared
// after updates_ and so are constructed later, which means that none of the callbacks may run
// during construction. laidOutWidth_ starts out empty, and an empty optional differs from every
// width, so sizeChanged answers true until the first layout, even at width 0.
TableView::TableView(TableViewStyle style)
    : style_(style),
      tap_(std::make_shared<TapGestureRecognizer>()),
      updates_({.reload =
                    [this] {
                        // Cells go back under the index paths they were shown at, before the
                        // counts those paths belong to are replaced.
                        enqueueAll();
                        reloadCounts();
                    },
                .sizeChanged = [this] { return laidOutWidth_ != bounds().width(); },
                .layout = [this] { computeLayout(); },
                .place = [this] { placeViews(); }})
{
    // The tap only watches: controls inside a row still get their touches.
    tap_->setCancelsTouchesInView(false);
    tap_->onAction = [this](GestureRecognizer& recognizer) {
        // The cast holds because this action is set on tap_ alone.
        handleTap(static_cast<TapGestureRecognizer&>(recognizer));
    };
    addGestureRecognizer(tap_);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
    reloadData();
}

// The height is only the fallback for rows the delegate gives no height for, but a change makes
// computeLayout ask the delegate about every row again.
void TableView::setRowHeight(double height)
{
    if (height == rowHeight_) return;
    rowHeight_ = height;
    invalidateLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    if (height == sectionHeaderHeight_) return;
    sectionHeaderHeight_ = height;
    invalidateLayout();
}

// A footer has no view and no stored frame: the height only moves the next section down.
void TableView::setSectionFooterHeight(double height)
{
    if (height == sectionFooterHeight_) return;
    sectionFooterHeight_ = height;
    invalidateLayout();
}

// --- Reuse ------------------------------------------------------------------------------

void TableView::registerCell(const std::string& identifier, CellFactory factory)
{
    cellRegistry_.registerFactory(identifier, std::move(factory));
}

// Also reached when the dequeue gave no cell at all, since casting a null pointer gives null too.
void TableView::reportWrongClass(const std::string& identifier) const
{
    Console::print("TableView: the cell registered as \"" + identifier + "\" is not of the class asked for");
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, IndexPath indexPath)
{
    return cellRegistry_.dequeue(identifier, indexPath);
}

// --- Data and layout --------------------------------------------------------------------

void TableView::reloadData()
{
    // The first call records what is out of date, the second asks for the layout pass that brings
    // it up to date; a query made earlier does the work sooner.
    updates_.setNeedsReload();
    setNeedsLayout();
}

void TableView::invalidateLayout()
{
    updates_.invalidateLayout();
    setNeedsLayout();
}

int TableView::numberOfSections()
{
    updateIfNeeded();
    return static_cast<int>(rowCounts_.size());
}

int TableView::numberOfRows(int section)
{
    updateIfNeeded();
    // Also keeps a negative section from turning into a huge index in the cast below.
    if (section < 0 || section >= static_cast<int>(rowCounts_.size())) return 0;
    return rowCounts_[static_cast<std::size_t>(section)];
}

// Reads the counts as they are, without updating first, because reloadCounts and placeViews call
// it in the middle of an update. Other callers run updateIfNeeded before it.
bool TableView::contains(IndexPath indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(rowCounts_.size()) && indexPath.row() >= 0 &&
           indexPath.row() < rowCounts_[static_cast<std::size_t>(indexPath.section)];
}

void TableView::layoutSubviews()
{
    updateIfNeeded();
}

// Runs before onScroll, so the update is requested before that hook looks at the table.
void TableView::contentOffsetDidChange()
{
    updateIfNeeded();
}

void TableView::updateIfNeeded()
{
    updates_.update();
}

void TableView::reloadCounts()
{
    // Cleared before the data source is looked up, so a table without one has no sections.
    rowCounts_.clear();
    auto dataSource = dataSource_.lock();
    if (!dataSource) return;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        rowCounts_.push_back(std::max(0, dataSource->numberOfRowsInSection(*this, section)));
    }
    // Needs the new counts, so it follows the loop. With row 4 selected and its section now
    // holding 4 rows (0 to 3), 4 < 4 fails and the selection is dropped.
    if (visibleCells_.selected() && !contains(*visibleCells_.selected())) visibleCells_.forgetSelection();
}

// Stacks all frames from y = 0 downwards. A section with a header of 20, two rows of 44 and a
// footer of 10 gets its header at 0 and its rows at 20 and 64; the next section starts at 118.
void TableView::computeLayout()
{
    const double width = bounds().width();
    // Only the width is remembered: frames don't depend on the table's height, so a change of
    // height alone needs no new layout.
    laidOutWidth_ = width;
    auto delegate = delegate_.lock();
    frames_.assign(rowCounts_.size(), {});
    double y = 0;
    for (std::size_t section = 0; section < rowCounts_.size(); ++section) {
        const int sectionIndex = static_cast<int>(section);
        std::optional<double> headerHeight;
        if (delegate) headerHeight = delegate->heightForHeaderInSection(*this, sectionIndex);
        // A height of 0 from the delegate counts as an answer; only an empty optional falls back
        // to the table's value. Negative heights become 0.
        frames_[section].header = {0, y, width, std::max(0.0, headerHeight.value_or(sectionHeaderHeight_))};
        y += frames_[section].header.height();
        for (int row = 0; row < rowCounts_[section]; ++row) {
            std::optional<double> height;
            if (delegate) height = delegate->heightForRowAt(*this, IndexPath::forRow(row, sectionIndex));
            frames_[section].rows.push_back({0, y, width, std::max(0.0, height.value_or(rowHeight_))});
            y += frames_[section].rows.back().height();
        }
        y += sectionFooterHeight_;
    }
    // Content exactly as wide as the table leaves sideways dragging to the always-bounce flag.
    setContentSize({width, y});
}

// The cell is already out of the table and handed to the registry when the delegate hears of it.
void TableView::enqueueCell(IndexPath indexPath, const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    cellRegistry_.enqueue(cell);
    if (auto delegate = delegate_.lock()) delegate->didEndDisplaying(*this, *cell, indexPath);
}

void TableView::enqueueAll()
{
    for (const auto& [indexPath, cell] : visibleCells_.takeAll()) enqueueCell(indexPath, cell);
    // The headers are moved out and the member cleared, since a moved-from map isn't guaranteed to
    // be empty. Headers aren't pooled; the table just lets go of them.
    auto headers = std::move(visibleHeaders_);
    visibleHeaders_.clear();
    for (const auto& [section, header] : headers) {
        if (header) header->removeFromSuperview();
    }
}

void TableView::placeViews()
{
    // A copy, so the whole pass works with one visible rect even if a callback scrolls the table.
    const Rect visible = bounds();
    const auto rowFrame = [&](IndexPath indexPath) -> std::optional<Rect> {
        if (!contains(indexPath)) return std::nullopt;
        return frames_[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row())];
    };
    // A section past the end doesn't show, which drops headers of sections that are gone. Negative
    // sections need no test, as the keys and loop indices passed here start at 0.
    const auto headerShows = [&](int section) {
        return section < static_cast<int>(frames_.size()) &&
               frames_[static_cast<std::size_t>(section)].header.intersects(visible);
    };

    ListCellPlacement<TableViewCell> cells(*this, "TableView", visibleCells_, cellRegistry_, updates_);

    // Rows that left go back to the pool first, so the arriving rows can reuse them.
    cells.releaseLeaving(visible, rowFrame,
                         [this](IndexPath indexPath, const auto& cell) { enqueueCell(indexPath, cell); });
    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        if (headerShows(it->first)) {
            ++it;
            continue;
        }
        if (it->second) it->second->removeFromSuperview();
        // erase returns the next entry, so this path must not advance the iterator again.
        it = visibleHeaders_.erase(it);
    }

    // Held for the whole pass, so neither object can go away between two callbacks.
    auto dataSource = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (std::size_t section = 0; section < frames_.size(); ++section) {
        const int sectionIndex = static_cast<int>(section);
        const SectionFrames& sectionFrames = frames_[section];
        if (headerShows(sectionIndex)) {
            auto shown = visibleHeaders_.find(sectionIndex);
            if (shown == visibleHeaders_.end()) {
                // Asked once per appearance; a section without a header view is remembered as such.
                std::shared_ptr<View> header =
                    delegate ? delegate->viewForHeaderInSection(*this, sectionIndex) : nullptr;
                visibleHeaders_[sectionIndex] = header;
                if (header) {
                    header->setFrame(sectionFrames.header);
                    insertSubview(header, 0);
                    // A header can only have come from the delegate, so the delegate isn't null
                    // here.
                    delegate->willDisplayHeaderView(*this, *header, sectionIndex);
                }
            } else if (shown->second) {
                shown->second->setFrame(sectionFrames.header);
            }
        }
        for (std::size_t row = 0; row < sectionFrames.rows.size(); ++row) {
            const Rect& frame = sectionFrames.rows[row];
            // Skips instead of ending the loop, because rows above the visible rect fail this test
            // as well.
            if (!frame.intersects(visible)) continue;
            const IndexPath indexPath = IndexPath::forRow(static_cast<int>(row), sectionIndex);
            const bool placed = cells.place(
                indexPath, frame,
                [&]() -> std::optional<std::shared_ptr<TableViewCell>> {
                    if (!dataSource) return std::nullopt;
                    return dataSource->cellForRowAt(*this, indexPath);
                },
                [](TableViewCell& cell, IndexPath path) { cell.indexPath_ = path; },
                [](TableViewCell& cell, const Rect& at) {
                    // The content is sized at once instead of waiting for the cell's own layout
                    // pass.
                    cell.setFrame(at);
                    cell.fillWithContent();
                },
                [&](TableViewCell& cell) {
                    if (delegate) delegate->willDisplay(*this, cell, indexPath);
                });
            // Ends the whole pass, including the headers of later sections, not just this row.
            if (!placed) return;
        }
    }
}

// --- Queries ----------------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath)
{
    updateIfNeeded();
    return visibleCells_.find(indexPath);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    updateIfNeeded();
    return visibleCells_.cells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    updateIfNeeded();
    return visibleCells_.indexPaths();
}

std::shared_ptr<View> TableView::headerView(int section)
{
    updateIfNeeded();
    auto found = visibleHeaders_.find(section);
    return found == visibleHeaders_.end() ? nullptr : found->second;
}

// Searches the frames of all rows, on screen or not. A point on a header or in the footer space
// gives nothing.
std::optional<IndexPath> TableView::indexPathForRow(Point point)
{
    updateIfNeeded();
    for (std::size_t section = 0; section < frames_.size(); ++section) {
        const auto& rows = frames_[section].rows;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].contains(point)) return IndexPath::forRow(static_cast<int>(row), static_cast<int>(section));
        }
    }
    return std::nullopt;
}

// Works for rows without a cell too, which lets scrollToRow reach rows that are off screen.
std::optional<Rect> TableView::rectForRow(IndexPath indexPath)
{
    updateIfNeeded();
    if (!contains(indexPath)) return std::nullopt;
    return frames_[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row())];
}

std::optional<Rect> TableView::rectForHeader(int section)
{
    updateIfNeeded();
    if (section < 0 || section >= static_cast<int>(frames_.size())) return std::nullopt;
    return frames_[static_cast<std::size_t>(section)].header;
}

void TableView::scrollToRow(IndexPath indexPath, ScrollPosition position, Animated animated)
{
    // rectForRow also brings the content size up to date, which contentOffsetShowing needs for its
    // limits.
    const auto frame = rectForRow(indexPath);
    if (!frame) {
        Console::print("TableView: cannot scroll to " + indexPath.description() + ", which does not exist");
        return;
    }
    setContentOffset(contentOffsetShowing(*frame, position), animated);
}

// --- Selection --------------------------------------------------------------------------

void TableView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    // Clears the selection without telling the delegate. Only handleTap checks the flag; selectRow
    // still works while it is off.
    if (!allows) visibleCells_.setSelected(std::nullopt);
}

void TableView::selectRow(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position)
{
    updateIfNeeded();
    // A missing row leaves the present selection as it is, while an empty path goes on and clears
    // it.
    if (indexPath && !contains(*indexPath)) return;
    visibleCells_.setSelected(indexPath);
    // None is left out because even a scroll to the current offset would stop a running motion.
    if (indexPath && position != ScrollPosition::None) scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(IndexPath indexPath, Animated)
{
    // Does nothing for a row other than the selected one; an empty selection equals no index path.
    if (visibleCells_.selected() == indexPath) visibleCells_.setSelected(std::nullopt);
}

void TableView::handleTap(TapGestureRecognizer& tap)
{
    // A tap on moving content only stops it, as a finger on a moving list does.
    if (isDecelerating() || isScrollAnimating()) {
        stopScrolling();
        return;
    }
    if (!allowsSelection_) return;
    const auto indexPath = indexPathForRow(tap.locationInView(this));
    if (!indexPath) return;
    // Read before it is overwritten. If row 2 is selected and row 5 tapped, the delegate hears of
    // deselecting 2, then of selecting 5, with 5 already selected in both calls. Tapping the
    // selected row again reports only the selection.
    const auto previous = visibleCells_.selected();
    visibleCells_.setSelected(indexPath);
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (previous && previous != indexPath) delegate->didDeselectRowAt(*this, *previous);
    delegate->didSelectRowAt(*this, *indexPath);
}

}  // namespace platform
