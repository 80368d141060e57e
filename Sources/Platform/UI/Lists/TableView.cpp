#include "Platform/UI/Lists/TableView.h"

#include <algorithm>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Lists/ListCellPlacement.h"

namespace platform {

TableView::TableView(TableViewStyle style) : ListView("TableView"), style_(style) {}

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

void TableView::reportWrongClass(const std::string& identifier) const
{
    Console::print("TableView: the cell registered as \"" + identifier + "\" is not of the class asked for");
}

// --- Data and layout --------------------------------------------------------------------

std::optional<std::vector<int>> TableView::askCounts()
{
    auto dataSource = dataSource_.lock();
    if (!dataSource) return std::nullopt;
    std::vector<int> counts;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        counts.push_back(dataSource->numberOfRowsInSection(*this, section));
    }
    return counts;
}

void TableView::computeLayout()
{
    const double width = bounds().width();
    laidOutWidth_ = width;
    auto delegate = delegate_.lock();
    frames_.assign(counts().size(), {});
    double y = 0;
    for (std::size_t section = 0; section < counts().size(); ++section) {
        const int sectionIndex = static_cast<int>(section);
        std::optional<double> headerHeight;
        if (delegate) headerHeight = delegate->heightForHeaderInSection(*this, sectionIndex);
        frames_[section].header = {0, y, width, std::max(0.0, headerHeight.value_or(sectionHeaderHeight_))};
        y += frames_[section].header.height();
        for (int row = 0; row < counts()[section]; ++row) {
            std::optional<double> height;
            if (delegate) height = delegate->heightForRowAt(*this, IndexPath::forRow(row, sectionIndex));
            frames_[section].rows.push_back({0, y, width, std::max(0.0, height.value_or(rowHeight_))});
            y += frames_[section].rows.back().height();
        }
        y += sectionFooterHeight_;
    }
    setContentSize({width, y});
}

void TableView::tellDidEndDisplaying(TableViewCell& cell, IndexPath indexPath)
{
    if (auto delegate = delegate_.lock()) delegate->didEndDisplaying(*this, cell, indexPath);
}

void TableView::releaseHeaders()
{
    auto headers = std::move(visibleHeaders_);
    visibleHeaders_.clear();
    for (const auto& [section, header] : headers) {
        if (header) header->removeFromSuperview();
    }
}

void TableView::placeViews()
{
    const Rect visible = bounds();
    const auto headerShows = [&](int section) {
        return section < static_cast<int>(frames_.size()) &&
               frames_[static_cast<std::size_t>(section)].header.intersects(visible);
    };

    ListCellPlacement<TableViewCell> cells(*this, name().c_str(), visibleCells_, cellRegistry_, updates_);

    // Rows that left go back to the pool first, so the arriving rows can reuse them.
    cells.releaseLeaving(
        visible, [this](IndexPath indexPath) { return frameOf(indexPath); },
        [this](IndexPath indexPath, const auto& cell) { enqueueCell(indexPath, cell); });
    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        if (headerShows(it->first)) {
            ++it;
            continue;
        }
        if (it->second) it->second->removeFromSuperview();
        it = visibleHeaders_.erase(it);
    }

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
            const bool placed = cells.place(
                indexPath, frame,
                [&]() -> std::optional<std::shared_ptr<TableViewCell>> {
                    if (!dataSource) return std::nullopt;
                    return dataSource->cellForRowAt(*this, indexPath);
                },
                [](TableViewCell& cell, IndexPath path) { cell.indexPath_ = path; },
                [](TableViewCell& cell, const Rect& at) {
                    cell.setFrame(at);
                    cell.fillBounds();
                },
                [&](TableViewCell& cell) {
                    if (delegate) delegate->willDisplay(*this, cell, indexPath);
                });
            if (!placed) return;
        }
    }
}

// --- Queries ----------------------------------------------------------------------------

std::shared_ptr<View> TableView::headerView(int section)
{
    updateIfNeeded();
    auto found = visibleHeaders_.find(section);
    return found == visibleHeaders_.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForRow(Point point)
{
    updateIfNeeded();
    return indexPathAt(point);
}

std::optional<IndexPath> TableView::indexPathAt(Point point) const
{
    for (std::size_t section = 0; section < frames_.size(); ++section) {
        const auto& rows = frames_[section].rows;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].contains(point)) return IndexPath::forRow(static_cast<int>(row), static_cast<int>(section));
        }
    }
    return std::nullopt;
}

std::optional<Rect> TableView::rectForRow(IndexPath indexPath)
{
    updateIfNeeded();
    return frameOf(indexPath);
}

std::optional<Rect> TableView::frameOf(IndexPath indexPath) const
{
    if (!contains(indexPath)) return std::nullopt;
    return frames_[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row())];
}

std::optional<Rect> TableView::rectForHeader(int section)
{
    updateIfNeeded();
    if (section < 0 || section >= static_cast<int>(frames_.size())) return std::nullopt;
    return frames_[static_cast<std::size_t>(section)].header;
}

void TableView::tellTapSelected(std::optional<IndexPath> previous, IndexPath selected)
{
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (previous && previous != selected) delegate->didDeselectRowAt(*this, *previous);
    delegate->didSelectRowAt(*this, selected);
}

}  // namespace platform
