/*
 * Shows a scrolling list of rows grouped in sections, with cells made only for rows that intersect
 * the visible bounds. Setters and reloads mark state as stale; updateIfNeeded then does the work
 * in a fixed order: recycle cells, read the counts, compute frames, place views. rowCounts_ and
 * frames_ share the same section and row indexes, so each step relies on the one before it.
 * Queries run the same update first and answer from its result. Taps arrive through a gesture
 * recogniser and end in the one selection held in selected_.
 */
#include "Platform/UI/TableView.h"

#include <algorithm>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/TapGestureRecognizer.h"

namespace platform {

namespace {
// A data source that keeps asking for reloads from inside its own callbacks is cut off.
constexpr int kMaximumUpdateRounds = 4;

std::string describeIndexPath(IndexPath indexPath) {
    return "section " + std::to_string(indexPath.section) + " row " + std::to_string(indexPath.row());
}
}  // namespace

TableView::TableView(TableViewStyle style) : style_(style), tap_(std::make_shared<TapGestureRecognizer>()) {
    // The tap only watches: controls inside a row still get their touches.
    tap_->setCancelsTouchesInView(false);
    // The handler captures a plain this, so it must not fire once the table is gone. The cast
    // holds because the handler is set on tap_ alone.
    tap_->onAction = [this](GestureRecognizer& recognizer) {
        handleTap(static_cast<TapGestureRecognizer&>(recognizer));
    };
    addGestureRecognizer(tap_);
}

TableView::~TableView() = default;

// The reference is weak: the table does not keep its data source alive, and a reload after it has
// gone leaves zero sections.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

// Header views are asked for once per appearance, so a new delegate needs a full reload; a fresh
// layout alone would keep the headers already shown.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    reloadData();
}

// This is the height for rows the delegate gives none for. Only the frames go stale, so the counts
// and the cells on screen are kept.
void TableView::setRowHeight(double height) {
    if (height == rowHeight_) return;
    rowHeight_ = height;
    invalidateLayout();
}

void TableView::setSectionHeaderHeight(double height) {
    if (height == sectionHeaderHeight_) return;
    sectionHeaderHeight_ = height;
    invalidateLayout();
}

void TableView::setSectionFooterHeight(double height) {
    if (height == sectionFooterHeight_) return;
    sectionFooterHeight_ = height;
    invalidateLayout();
}

// --- Reuse ------------------------------------------------------------------------------

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    cellFactories_[identifier] = std::move(factory);
}

void TableView::reportWrongClass(const std::string& identifier) const {
    Console::print("TableView: the cell registered as \"" + identifier + "\" is not of the class asked for");
}

// Never answers null: it tries the pool, then the registered factory, then falls back to a plain
// TableViewCell with a console message. The predicate matches a pooled cell that last showed this
// same index path, which works because enqueueCell leaves the path on the cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              IndexPath indexPath) {
    std::shared_ptr<TableViewCell> cell = cellPool_.dequeue(
        identifier, [&](const TableViewCell& pooled) { return pooled.indexPath() == indexPath; });
    if (cell) {
        cell->prepareForReuse();
    } else {
        auto factory = cellFactories_.find(identifier);
        // An empty factory, or one that returns null, ends in the same fallback as an identifier
        // that was never registered.
        if (factory != cellFactories_.end() && factory->second) cell = factory->second();
        if (!cell) {
            Console::print("TableView: no cell class is registered as \"" + identifier + "\"");
            cell = std::make_shared<TableViewCell>();
        }
    }
    // enqueueCell files the cell under this identifier later, so it has to be set on new cells as
    // well as pooled ones.
    cell->reuseIdentifier_ = identifier;
    cell->indexPath_ = indexPath;
    return cell;
}

// --- Data and layout --------------------------------------------------------------------

void TableView::reloadData() {
    // Nothing is fetched here, so several calls before the next update cost one reload. placeViews
    // also reads this flag to notice a reload asked for halfway through its work.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::invalidateLayout() {
    layoutValid_ = false;
    setNeedsLayout();
}

int TableView::numberOfSections() {
    updateIfNeeded();
    return static_cast<int>(rowCounts_.size());
}

int TableView::numberOfRows(int section) {
    updateIfNeeded();
    if (section < 0 || section >= static_cast<int>(rowCounts_.size())) return 0;
    return rowCounts_[static_cast<std::size_t>(section)];
}

// Checks against rowCounts_ as it stands, so callers bring it up to date first. With counts {3,
// 0}, section 0 row 2 is inside, while section 0 row 3 and every row of section 1 are outside.
bool TableView::contains(IndexPath indexPath) const {
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(rowCounts_.size()) &&
           indexPath.row() >= 0 && indexPath.row() < rowCounts_[static_cast<std::size_t>(indexPath.section)];
}

void TableView::layoutSubviews() {
    updateIfNeeded();
}

void TableView::contentOffsetDidChange() {
    // While the frames are valid and no reload is pending, a scroll step costs only placeViews.
    updateIfNeeded();
}

void TableView::updateIfNeeded() {
    // Data source and delegate callbacks may call queries or setters that lead back here. The
    // nested call only asks for another round, so a query made inside a callback answers from the
    // state reached so far, such as a half-filled rowCounts_.
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    // Ends after the first round that leaves nothing stale. If the last round still leaves
    // needsReload_ set, the flag survives and the next update picks it up.
    for (int round = 0; round < kMaximumUpdateRounds; ++round) {
        updateAgain_ = false;
        if (needsReload_) {
            needsReload_ = false;
            // Must come before the recount: visibleCells_ is keyed by index path, and after a
            // reload the same path may stand for different content. It also fills the pool for
            // placeViews.
            enqueueAll();
            reloadCounts();
            layoutValid_ = false;
        }
        // Every frame stores the width, so a new width makes them all stale. A new height only
        // changes which rows show, and placeViews handles that.
        if (laidOutWidth_ != bounds().width()) layoutValid_ = false;
        if (!layoutValid_) computeLayout();
        placeViews();
        if (!updateAgain_ && !needsReload_ && layoutValid_) break;
    }
    updating_ = false;
}

void TableView::reloadCounts() {
    rowCounts_.clear();
    auto dataSource = dataSource_.lock();
    if (!dataSource) return;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        rowCounts_.push_back(std::max(0, dataSource->numberOfRowsInSection(*this, section)));
    }
    // Selection follows the position, not the content. With row 4 selected, a reload down to three
    // rows drops it, while a selected row 1 stays selected whatever it now shows.
    if (selected_ && !contains(*selected_)) selected_.reset();
}

void TableView::computeLayout() {
    // Set before the delegate is asked for heights, so an invalidateLayout from inside those
    // callbacks clears it again and earns another round.
    layoutValid_ = true;
    const double width = bounds().width();
    laidOutWidth_ = width;
    auto delegate = delegate_.lock();
    frames_.assign(rowCounts_.size(), {});
    // y is the running top edge. With a header of 30, two rows of 50 and a footer of 10, the
    // header sits at 0, the rows at 30 and 80, and the next section starts at 140.
    double y = 0;
    for (std::size_t section = 0; section < rowCounts_.size(); ++section) {
        const int sectionIndex = static_cast<int>(section);
        std::optional<double> headerHeight;
        if (delegate) headerHeight = delegate->heightForHeaderInSection(*this, sectionIndex);
        // The default applies when there is no delegate or it answers nullopt. An explicit 0 is
        // kept, and a negative height becomes 0.
        frames_[section].header = {0, y, width, std::max(0.0, headerHeight.value_or(sectionHeaderHeight_))};
        y += frames_[section].header.height();
        for (int row = 0; row < rowCounts_[section]; ++row) {
            std::optional<double> height;
            if (delegate) height = delegate->heightForRowAt(*this, IndexPath::forRow(row, sectionIndex));
            frames_[section].rows.push_back({0, y, width, std::max(0.0, height.value_or(rowHeight_))});
            y += frames_[section].rows.back().height();
        }
        // A footer is just a gap: it gets no frame or view, and the delegate is not asked about
        // it.
        y += sectionFooterHeight_;
    }
    setContentSize({width, y});
}

// Callers take the cell out of visibleCells_ first, so a delegate that queries the table from
// didEndDisplaying no longer finds it.
void TableView::enqueueCell(IndexPath indexPath, const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cellPool_.enqueue(cell->reuseIdentifier(), cell);
    if (auto delegate = delegate_.lock()) delegate->didEndDisplaying(*this, *cell, indexPath);
}

void TableView::enqueueAll() {
    // Moved to a local because enqueueCell calls the delegate during the walk. The clear that
    // follows gives the moved-from map a definite empty state.
    auto cells = std::move(visibleCells_);
    visibleCells_.clear();
    for (const auto& [indexPath, cell] : cells) enqueueCell(indexPath, cell);
    auto headers = std::move(visibleHeaders_);
    visibleHeaders_.clear();
    for (const auto& [section, header] : headers) {
        if (header) header->removeFromSuperview();
    }
}

void TableView::placeViews() {
    const Rect visible = bounds();
    const auto rowFrame = [&](IndexPath indexPath) -> std::optional<Rect> {
        if (!contains(indexPath)) return std::nullopt;
        return frames_[static_cast<std::size_t>(indexPath.section)]
            .rows[static_cast<std::size_t>(indexPath.row())];
    };
    const auto headerShows = [&](int section) {
        return section < static_cast<int>(frames_.size()) &&
               frames_[static_cast<std::size_t>(section)].header.intersects(visible);
    };

    // Rows that left go back to the pool first, so the arriving rows can reuse them.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        const auto frame = rowFrame(it->first);
        if (frame && frame->intersects(visible)) {
            ++it;
            continue;
        }
        // Copied out before the erase, which destroys the map entry; the copied pointer keeps the
        // cell alive for enqueueCell.
        auto [indexPath, cell] = *it;
        it = visibleCells_.erase(it);
        enqueueCell(indexPath, cell);
    }
    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        if (headerShows(it->first)) {
            ++it;
            continue;
        }
        if (it->second) it->second->removeFromSuperview();
        // Entries without a view are erased too, so the delegate is asked again when the section's
        // header next comes into view.
        it = visibleHeaders_.erase(it);
    }

    auto dataSource = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (std::size_t section = 0; section < frames_.size(); ++section) {
        const int sectionIndex = static_cast<int>(section);
        // This reference survives the callbacks below because the updating_ guard keeps a nested
        // update from rebuilding frames_.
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
                    delegate->willDisplayHeaderView(*this, *header, sectionIndex);
                }
            } else if (shown->second) {
                shown->second->setFrame(sectionFrames.header);
            }
        }
        for (std::size_t row = 0; row < sectionFrames.rows.size(); ++row) {
            const Rect& frame = sectionFrames.rows[row];
            if (!frame.intersects(visible)) continue;
            const IndexPath indexPath = IndexPath::forRow(static_cast<int>(row), sectionIndex);
            if (auto shown = visibleCells_.find(indexPath); shown != visibleCells_.end()) {
                // A cell already on screen is moved without asking the data source again, so
                // changed content shows only after reloadData.
                shown->second->setFrame(frame);
                shown->second->fillWithContent();
                continue;
            }
            if (!dataSource) continue;
            std::shared_ptr<TableViewCell> cell = dataSource->cellForRowAt(*this, indexPath);
            if (!cell) {
                Console::print("TableView: the data source gave no cell for " + describeIndexPath(indexPath));
                // The row stays blank and is not recorded, so the next pass asks for it again.
                continue;
            }
            // The data source may have reloaded or scrolled from inside its callback.
            if (needsReload_ || !layoutValid_) {
                // The frame in hand may be out of date, so the cell goes back unplaced and the
                // next round starts over. The delegate hears nothing, as willDisplay was not sent
                // for it.
                cellPool_.enqueue(cell->reuseIdentifier(), cell);
                updateAgain_ = true;
                return;
            }
            // Set again because the data source may return a cell that did not come from
            // dequeueReusableCell for this path.
            cell->indexPath_ = indexPath;
            cell->setFrame(frame);
            cell->fillWithContent();
            // The selection lives in the table, so each arriving cell is told its state, whichever
            // row it showed before.
            cell->setSelected(selected_ == indexPath);
            visibleCells_[indexPath] = cell;
            insertSubview(cell, 0);
            // Sent after the cell is recorded, so the delegate can already find it through
            // cellForRow.
            if (delegate) delegate->willDisplay(*this, *cell, indexPath);
        }
    }
}

// --- Queries ----------------------------------------------------------------------------

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) {
    // A row that exists but is scrolled out of view has no cell, so the answer is null for it too.
    updateIfNeeded();
    auto found = visibleCells_.find(indexPath);
    return found == visibleCells_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    updateIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    updateIfNeeded();
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : visibleCells_) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<View> TableView::headerView(int section) {
    updateIfNeeded();
    auto found = visibleHeaders_.find(section);
    return found == visibleHeaders_.end() ? nullptr : found->second;
}

// Searches the frames rather than the cells, so rows off screen are found as well. Points on
// headers and footer gaps give nullopt.
std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    updateIfNeeded();
    for (std::size_t section = 0; section < frames_.size(); ++section) {
        const auto& rows = frames_[section].rows;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].contains(point))
                return IndexPath::forRow(static_cast<int>(row), static_cast<int>(section));
        }
    }
    return std::nullopt;
}

std::optional<Rect> TableView::rectForRow(IndexPath indexPath) {
    updateIfNeeded();
    if (!contains(indexPath)) return std::nullopt;
    return frames_[static_cast<std::size_t>(indexPath.section)]
        .rows[static_cast<std::size_t>(indexPath.row())];
}

std::optional<Rect> TableView::rectForHeader(int section) {
    updateIfNeeded();
    if (section < 0 || section >= static_cast<int>(frames_.size())) return std::nullopt;
    return frames_[static_cast<std::size_t>(section)].header;
}

void TableView::scrollToRow(IndexPath indexPath, ScrollPosition position, Animated animated) {
    const auto frame = rectForRow(indexPath);
    if (!frame) {
        Console::print("TableView: cannot scroll to " + describeIndexPath(indexPath) + ", which does not exist");
        return;
    }
    setContentOffset(contentOffsetShowing(*frame, position), animated);
}

// --- Selection --------------------------------------------------------------------------

void TableView::setAllowsSelection(bool allows) {
    // Only handleTap consults this flag; selectRow still works while it is off. Clearing the
    // selection here does not notify the delegate.
    allowsSelection_ = allows;
    if (!allows) setSelection(std::nullopt);
}

// Changes the state and the cells on screen without telling the delegate. A selected row that is
// off screen gets its look from placeViews when it arrives.
void TableView::setSelection(std::optional<IndexPath> indexPath) {
    if (indexPath == selected_) return;
    if (selected_) {
        if (auto cell = visibleCells_.find(*selected_); cell != visibleCells_.end())
            cell->second->setSelected(false);
    }
    selected_ = indexPath;
    if (selected_) {
        if (auto cell = visibleCells_.find(*selected_); cell != visibleCells_.end())
            cell->second->setSelected(true);
    }
}

void TableView::selectRow(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position) {
    updateIfNeeded();
    // A row that does not exist is ignored and the old selection stays; nullopt passes through and
    // clears it.
    if (indexPath && !contains(*indexPath)) return;
    setSelection(indexPath);
    if (indexPath && position != ScrollPosition::None) scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(IndexPath indexPath, Animated) {
    if (selected_ == indexPath) setSelection(std::nullopt);
}

void TableView::handleTap(TapGestureRecognizer& tap) {
    // A tap on moving content only stops it, as a finger on a moving list does.
    if (isDecelerating() || isScrollAnimating()) {
        stopScrolling();
        return;
    }
    if (!allowsSelection_) return;
    const auto indexPath = indexPathForRow(tap.locationInView(this));
    if (!indexPath) return;
    // Kept before setSelection overwrites it. With row 2 selected, a tap on row 5 reports 2
    // deselected and then 5 selected; a second tap on 5 reports only the selection again.
    const auto previous = selected_;
    setSelection(indexPath);
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (previous && previous != indexPath) delegate->didDeselectRowAt(*this, *previous);
    delegate->didSelectRowAt(*this, *indexPath);
}

}  // namespace platform
