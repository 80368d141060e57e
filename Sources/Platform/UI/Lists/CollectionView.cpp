#include "Platform/UI/Lists/CollectionView.h"

#include <algorithm>
#include <typeinfo>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Lists/ListCellPlacement.h"

namespace platform {

CollectionView::CollectionView(std::shared_ptr<CollectionViewFlowLayout> layout)
    : ListView("CollectionView"), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>())
{
    layout_->onInvalidate = [this] { invalidateLayout(); };
}

CollectionView::~CollectionView()
{
    // The layout is shared and may outlive the collection; a later change to it would otherwise
    // call through a dangling `this`.
    layout_->onInvalidate = nullptr;
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // Item and header sizes come from the delegate, so a new one makes the computed frames stale.
    reloadData();
}

// --- Reuse ------------------------------------------------------------------------------

void CollectionView::registerSupplementaryView(SupplementaryKind, const std::string& identifier,
                                               SupplementaryFactory factory)
{
    // The kind is ignored: all supplementary views share one registry, so an identifier means the
    // same view whatever kind it is registered with.
    headerRegistry_.registerFactory(identifier, std::move(factory));
}

void CollectionView::reportWrongClass(const std::string& identifier) const
{
    Console::print("CollectionView: the view registered as \"" + identifier + "\" is not of the class asked for");
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(SupplementaryKind,
                                                                                         const std::string& identifier,
                                                                                         IndexPath indexPath)
{
    return headerRegistry_.dequeue(identifier, indexPath);
}

// --- Data and layout --------------------------------------------------------------------

Size CollectionView::visibleSize() const
{
    const EdgeInsets& inset = contentInset();
    // Bounds of 320 x 480 with insets of 20 at the top and 30 at the bottom give 320 x 430.
    // Scrolling leaves this size alone, so it does not by itself call for a new layout.
    return {bounds().width() - inset.left - inset.right, bounds().height() - inset.top - inset.bottom};
}

std::optional<std::vector<int>> CollectionView::askCounts()
{
    auto dataSource = dataSource_.lock();
    if (!dataSource) return std::nullopt;
    std::vector<int> counts;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        counts.push_back(dataSource->numberOfItemsInSection(*this, section));
    }
    return counts;
}

void CollectionView::computeLayout()
{
    laidOutSize_ = visibleSize();
    auto delegate = delegate_.lock();
    std::vector<CollectionViewFlowLayout::SectionInput> sections(counts().size());
    for (std::size_t section = 0; section < counts().size(); ++section) {
        const int index = static_cast<int>(section);
        if (delegate) {
            sections[section].headerSize = delegate->referenceSizeForHeaderInSection(*this, index);
            sections[section].inset = delegate->insetForSectionAt(*this, index);
        }
        for (int item = 0; item < counts()[section]; ++item) {
            std::optional<Size> size;
            if (delegate) size = delegate->sizeForItemAt(*this, {index, item});
            sections[section].itemSizes.push_back(size.value_or(layout_->itemSize()));
        }
    }
    frames_ = layout_->layout(*laidOutSize_, sections);
    setContentSize(frames_.contentSize);
}

void CollectionView::tellDidEndDisplaying(CollectionViewCell& cell, IndexPath indexPath)
{
    if (auto delegate = delegate_.lock()) delegate->didEndDisplaying(*this, cell, indexPath);
}

void CollectionView::releaseHeaders()
{
    auto headers = std::move(visibleHeaders_);
    visibleHeaders_.clear();
    for (const auto& [section, header] : headers) {
        header->removeFromSuperview();
        headerRegistry_.enqueue(header);
    }
}

void CollectionView::placeViews()
{
    const Rect visible = bounds();
    ListCellPlacement<CollectionViewCell> cells(*this, name().c_str(), visibleCells_, cellRegistry_, updates_);

    // Views that left go back to their pools first, so the arriving items can reuse them.
    cells.releaseLeaving(
        visible, [this](IndexPath indexPath) { return frameOf(indexPath); },
        [this](IndexPath indexPath, const auto& cell) { enqueueCell(indexPath, cell); });
    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        const auto section = static_cast<std::size_t>(it->first);
        const bool stays = section < frames_.sections.size() && frames_.sections[section].header &&
                           frames_.sections[section].header->intersects(visible);
        if (stays) {
            ++it;
            continue;
        }
        auto header = it->second;
        it = visibleHeaders_.erase(it);
        header->removeFromSuperview();
        headerRegistry_.enqueue(header);
    }

    auto dataSource = dataSource_.lock();
    for (std::size_t section = 0; section < frames_.sections.size(); ++section) {
        const auto& sectionFrames = frames_.sections[section];
        const int sectionIndex = static_cast<int>(section);
        if (sectionFrames.header && sectionFrames.header->intersects(visible)) {
            auto shown = visibleHeaders_.find(sectionIndex);
            std::shared_ptr<CollectionReusableView> header = shown != visibleHeaders_.end() ? shown->second : nullptr;
            if (!header && dataSource) {
                header =
                    dataSource->viewForSupplementaryElement(*this, SupplementaryKind::SectionHeader, {sectionIndex, 0});
                if (header) {
                    header->indexPath_ = IndexPath{sectionIndex, 0};
                    visibleHeaders_[sectionIndex] = header;
                    insertSubview(header, 0);
                }
            }
            if (header) header->setFrame(*sectionFrames.header);
        }
        for (std::size_t item = 0; item < sectionFrames.items.size(); ++item) {
            const Rect& frame = sectionFrames.items[item];
            if (!frame.intersects(visible)) continue;
            const IndexPath indexPath{sectionIndex, static_cast<int>(item)};
            const bool placed = cells.place(
                indexPath, frame,
                [&]() -> std::optional<std::shared_ptr<CollectionViewCell>> {
                    if (!dataSource) return std::nullopt;
                    return dataSource->cellForItemAt(*this, indexPath);
                },
                [](CollectionViewCell& cell, IndexPath path) { cell.indexPath_ = path; },
                [](CollectionViewCell& cell, const Rect& at) {
                    cell.setFrame(at);
                    cell.fillBounds();
                },
                [&](CollectionViewCell& cell) {
                    if (auto delegate = delegate_.lock()) delegate->willDisplay(*this, cell, indexPath);
                });
            if (!placed) return;
        }
    }
}

// --- Queries ----------------------------------------------------------------------------

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(SupplementaryKind, IndexPath indexPath)
{
    updateIfNeeded();
    // Only the section counts: {2, 0} and {2, 7} find the same header, and a header outside the
    // visible rect gives null.
    auto found = visibleHeaders_.find(indexPath.section);
    return found == visibleHeaders_.end() ? nullptr : found->second;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point)
{
    updateIfNeeded();
    return indexPathAt(point);
}

std::optional<IndexPath> CollectionView::indexPathAt(Point point) const
{
    for (std::size_t section = 0; section < frames_.sections.size(); ++section) {
        const auto& items = frames_.sections[section].items;
        for (std::size_t item = 0; item < items.size(); ++item) {
            if (items[item].contains(point)) return IndexPath{static_cast<int>(section), static_cast<int>(item)};
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    updateIfNeeded();
    return visibleCells_.indexPathOf(cell);
}

std::optional<Rect> CollectionView::frameForItem(IndexPath indexPath)
{
    updateIfNeeded();
    return frameOf(indexPath);
}

std::optional<Rect> CollectionView::frameOf(IndexPath indexPath) const
{
    if (!contains(indexPath)) return std::nullopt;
    return frames_.sections[static_cast<std::size_t>(indexPath.section)]
        .items[static_cast<std::size_t>(indexPath.item)];
}

void CollectionView::tellTapSelected(std::optional<IndexPath> previous, IndexPath selected)
{
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (previous && previous != selected) delegate->didDeselectItemAt(*this, *previous);
    delegate->didSelectItemAt(*this, selected);
}

}  // namespace platform
