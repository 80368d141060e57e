/*
 * Turns the data source's counts and the delegate's sizes into frames, then keeps views only for
 * the frames that meet the bounds. Work runs through `updates_`, whose callbacks reload the
 * counts, compute the layout and place the views, each step reading what the one before stored:
 * `itemCounts_`, then `frames_`, then the visible cells and headers. Layout passes, offset changes
 * and queries that depend on the layout enter through updateIfNeeded, so they share one state.
 * Taps, from a finger or from tapItem, end in selectTappedItem, the place where the delegate hears
 * of selection.
 */
#include "Platform/UI/Lists/CollectionView.h"

#include <algorithm>
#include <typeinfo>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"
#include "Platform/UI/Lists/ListCellPlacement.h"

namespace platform {

// A null layout is replaced by a default one, so `layout_` is never null afterwards. The callbacks
// given to `updates_` capture `this` and read members declared after it, such as `visibleCells_`,
// so they must not run during construction.
CollectionView::CollectionView(std::shared_ptr<CollectionViewFlowLayout> layout)
    : layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()),
      tap_(std::make_shared<TapGestureRecognizer>()),
      updates_({.reload =
                    [this] {
                        // Must come before the counts are replaced: the old cells leave under the
                        // index paths they were shown for, and didEndDisplaying still reports
                        // those.
                        enqueueAll();
                        reloadCounts();
                    },
                .sizeChanged = [this] { return laidOutSize_ != visibleSize(); },
                .layout = [this] { computeLayout(); },
                .place = [this] { placeViews(); }})
{
    layout_->onInvalidate = [this] { invalidateLayout(); };
    // The tap only watches: controls inside a cell still get their touches.
    tap_->setCancelsTouchesInView(false);
    // The cast holds because this handler is set on `tap_` alone.
    tap_->onAction = [this](GestureRecognizer& recognizer) {
        handleTap(static_cast<TapGestureRecognizer&>(recognizer));
    };
    addGestureRecognizer(tap_);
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

void CollectionView::registerCell(const std::string& identifier, CellFactory factory)
{
    cellRegistry_.registerFactory(identifier, std::move(factory));
}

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

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        IndexPath indexPath)
{
    return cellRegistry_.dequeue(identifier, indexPath);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(SupplementaryKind,
                                                                                         const std::string& identifier,
                                                                                         IndexPath indexPath)
{
    return headerRegistry_.dequeue(identifier, indexPath);
}

// --- Data and layout --------------------------------------------------------------------

void CollectionView::reloadData()
{
    updates_.setNeedsReload();
    setNeedsLayout();
}

void CollectionView::invalidateLayout()
{
    updates_.invalidateLayout();
    setNeedsLayout();
}

int CollectionView::numberOfSections()
{
    updateIfNeeded();
    return static_cast<int>(itemCounts_.size());
}

int CollectionView::numberOfItems(int section)
{
    updateIfNeeded();
    if (section < 0 || section >= static_cast<int>(itemCounts_.size())) return 0;
    return itemCounts_[static_cast<std::size_t>(section)];
}

bool CollectionView::contains(IndexPath indexPath) const
{
    // Works on the stored counts without updating first, because the update steps call it
    // themselves; outside callers run updateIfNeeded beforehand. With counts {3, 0}, {0, 2}
    // exists, while {0, 3}, {1, 0} and {2, 0} do not. The section is checked before it is used as
    // an index.
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(itemCounts_.size()) && indexPath.item >= 0 &&
           indexPath.item < itemCounts_[static_cast<std::size_t>(indexPath.section)];
}

Size CollectionView::visibleSize() const
{
    const EdgeInsets& inset = contentInset();
    // Bounds of 320 x 480 with insets of 20 at the top and 30 at the bottom give 320 x 430.
    // Scrolling leaves this size alone, so it does not by itself call for a new layout.
    return {bounds().width() - inset.left - inset.right, bounds().height() - inset.top - inset.bottom};
}

void CollectionView::layoutSubviews()
{
    updateIfNeeded();
}

void CollectionView::contentOffsetDidChange()
{
    updateIfNeeded();
}

void CollectionView::updateIfNeeded()
{
    updates_.update();
}

void CollectionView::reloadCounts()
{
    // Cleared before the data source is looked up, so one that has gone away leaves an empty list
    // rather than the old counts.
    itemCounts_.clear();
    auto dataSource = dataSource_.lock();
    if (!dataSource) return;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section) {
        itemCounts_.push_back(std::max(0, dataSource->numberOfItemsInSection(*this, section)));
    }
    // The selection is kept by position, not by what the item shows: with {0, 4} selected, a
    // section shrinking from 5 items to 4 drops it, while a reordered section of 5 keeps it on
    // whatever is now fifth.
    if (visibleCells_.selected() && !contains(*visibleCells_.selected())) visibleCells_.forgetSelection();
}

void CollectionView::computeLayout()
{
    // Empty until the first layout, so the first size comparison always reports a change;
    // afterwards it differs only when the bounds' size or the insets do.
    laidOutSize_ = visibleSize();
    auto delegate = delegate_.lock();
    std::vector<CollectionViewFlowLayout::SectionInput> sections(itemCounts_.size());
    for (std::size_t section = 0; section < itemCounts_.size(); ++section) {
        const int index = static_cast<int>(section);
        if (delegate) sections[section].headerSize = delegate->referenceSizeForHeaderInSection(*this, index);
        // Sizes are asked for every item, on screen or not: 3 sections of 100 items mean 300
        // delegate calls per layout.
        for (int item = 0; item < itemCounts_[section]; ++item) {
            std::optional<Size> size;
            if (delegate) size = delegate->sizeForItemAt(*this, {index, item});
            sections[section].itemSizes.push_back(size.value_or(layout_->itemSize()));
        }
    }
    frames_ = layout_->layout(*laidOutSize_, sections);
    setContentSize(frames_.contentSize);
}

void CollectionView::enqueueCell(IndexPath indexPath, const std::shared_ptr<CollectionViewCell>& cell)
{
    cell->removeFromSuperview();
    cellRegistry_.enqueue(cell);
    // Told last, when the cell is already out of the view tree and back in its pool.
    if (auto delegate = delegate_.lock()) delegate->didEndDisplaying(*this, *cell, indexPath);
}

void CollectionView::enqueueAll()
{
    for (const auto& [indexPath, cell] : visibleCells_.takeAll()) enqueueCell(indexPath, cell);
    // The loop walks a local map, so the member is already empty while headers are being detached.
    // The clear is needed because a moved-from map is not guaranteed to be empty.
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
    const auto frameOf = [&](IndexPath indexPath) -> std::optional<Rect> {
        // An index path whose item no longer exists has no frame, so there is nothing to keep its
        // cell on screen for.
        if (!contains(indexPath)) return std::nullopt;
        return frames_.sections[static_cast<std::size_t>(indexPath.section)]
            .items[static_cast<std::size_t>(indexPath.item)];
    };
    ListCellPlacement<CollectionViewCell> cells(*this, "CollectionView", visibleCells_, cellRegistry_, updates_);

    // Views that left go back to their pools first, so the arriving items can reuse them.
    cells.releaseLeaving(visible, frameOf,
                         [this](IndexPath indexPath, const auto& cell) { enqueueCell(indexPath, cell); });
    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        const auto section = static_cast<std::size_t>(it->first);
        // The order of the tests matters: the section must exist before it is indexed, and must
        // have a header before its frame is read.
        const bool stays = section < frames_.sections.size() && frames_.sections[section].header &&
                           frames_.sections[section].header->intersects(visible);
        if (stays) {
            ++it;
            continue;
        }
        // This copy keeps the header alive once erase drops the map's reference; erase also
        // supplies the next valid iterator.
        auto header = it->second;
        it = visibleHeaders_.erase(it);
        header->removeFromSuperview();
        headerRegistry_.enqueue(header);
    }

    auto dataSource = dataSource_.lock();
    // Tests each item's frame against the visible rect, so a pass costs time in proportion to the
    // whole content, not just to what is shown.
    for (std::size_t section = 0; section < frames_.sections.size(); ++section) {
        const auto& sectionFrames = frames_.sections[section];
        const int sectionIndex = static_cast<int>(section);
        if (sectionFrames.header && sectionFrames.header->intersects(visible)) {
            auto shown = visibleHeaders_.find(sectionIndex);
            std::shared_ptr<CollectionReusableView> header = shown != visibleHeaders_.end() ? shown->second : nullptr;
            if (!header && dataSource) {
                // Asked only while the section has no visible header. A null answer is not stored,
                // so the question comes again on the next pass that finds the header's frame in
                // view.
                header =
                    dataSource->viewForSupplementaryElement(*this, SupplementaryKind::SectionHeader, {sectionIndex, 0});
                if (header) {
                    header->indexPath_ = IndexPath{sectionIndex, 0};
                    visibleHeaders_[sectionIndex] = header;
                    insertSubview(header, 0);
                }
            }
            // Applies to headers that stayed as well as new ones, since a new layout may have
            // moved them.
            if (header) header->setFrame(*sectionFrames.header);
        }
        for (std::size_t item = 0; item < sectionFrames.items.size(); ++item) {
            const Rect& frame = sectionFrames.items[item];
            if (!frame.intersects(visible)) continue;
            const IndexPath indexPath{sectionIndex, static_cast<int>(item)};
            const bool placed = cells.place(
                indexPath, frame,
                [&]() -> std::optional<std::shared_ptr<CollectionViewCell>> {
                    // An empty optional means there was nobody to ask, which is distinct from a
                    // data source that answered with a null cell.
                    if (!dataSource) return std::nullopt;
                    return dataSource->cellForItemAt(*this, indexPath);
                },
                [](CollectionViewCell& cell, IndexPath path) { cell.indexPath_ = path; },
                [](CollectionViewCell& cell, const Rect& at) {
                    cell.setFrame(at);
                    // The content view uses the cell's own coordinates: a cell at {10, 200, 100,
                    // 50} gets a content view at {0, 0, 100, 50}.
                    cell.contentView().setFrame({0, 0, at.width(), at.height()});
                },
                [&](CollectionViewCell& cell) {
                    if (auto delegate = delegate_.lock()) delegate->willDisplay(*this, cell, indexPath);
                });
            // Ends the whole pass, later sections and their headers included.
            if (!placed) return;
        }
    }
}

// --- Queries ----------------------------------------------------------------------------

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath)
{
    updateIfNeeded();
    return visibleCells_.find(indexPath);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    updateIfNeeded();
    return visibleCells_.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    updateIfNeeded();
    return visibleCells_.indexPaths();
}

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
    for (std::size_t section = 0; section < frames_.sections.size(); ++section) {
        const auto& items = frames_.sections[section].items;
        for (std::size_t item = 0; item < items.size(); ++item) {
            // The first match in section and item order wins where frames overlap; a point in a
            // gap or on a header matches no item.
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
    if (!contains(indexPath)) return std::nullopt;
    return frames_.sections[static_cast<std::size_t>(indexPath.section)]
        .items[static_cast<std::size_t>(indexPath.item)];
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, Animated animated)
{
    // Brings the layout up to date first, so scrolling right after reloadData aims at the reloaded
    // item's frame.
    const auto frame = frameForItem(indexPath);
    if (!frame) {
        Console::print("CollectionView: cannot scroll to " + indexPath.description() + ", which does not exist");
        return;
    }
    setContentOffset(contentOffsetShowing(*frame, position), animated);
}

// --- Selection --------------------------------------------------------------------------

void CollectionView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    // Turning selection off also clears the current selection, without telling the delegate.
    if (!allows) visibleCells_.setSelected(std::nullopt);
}

void CollectionView::selectItem(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position)
{
    updateIfNeeded();
    // An empty index path passes this check and clears the selection below. `allowsSelection_` is
    // not consulted here: it limits taps, not selection from code.
    if (indexPath && !contains(*indexPath)) return;
    visibleCells_.setSelected(indexPath);
    if (indexPath && position != ScrollPosition::None) scrollToItem(*indexPath, position, animated);
}

void CollectionView::deselectItem(IndexPath indexPath, Animated)
{
    // Deselecting an item other than the selected one leaves the selection as it is.
    if (visibleCells_.selected() == indexPath) visibleCells_.setSelected(std::nullopt);
}

void CollectionView::handleTap(TapGestureRecognizer& tap)
{
    // A tap on moving content only stops it, as a finger on a moving list does.
    if (isDecelerating() || isScrollAnimating()) {
        stopScrolling();
        return;
    }
    // Checked after the stop above, so a tap still halts moving content while selection is off.
    if (!allowsSelection_) return;
    const auto indexPath = indexPathForItem(tap.locationInView(this));
    if (!indexPath) return;
    selectTappedItem(*indexPath);
}

bool CollectionView::tapItem(IndexPath indexPath)
{
    const auto cell = cellForItem(indexPath);
    // An item outside the visible rect has no cell, so it cannot be tapped this way.
    if (!cell || !cell->isReachableByTouch()) return false;
    if (isDecelerating() || isScrollAnimating()) {
        stopScrolling();
        // The tap counts as landed although nothing was selected, since it did stop the content.
        return true;
    }
    if (!allowsSelection_) return false;
    selectTappedItem(indexPath);
    return true;
}

void CollectionView::selectTappedItem(IndexPath tapped)
{
    const std::optional<IndexPath> indexPath = tapped;
    // Read before the next line overwrites it; it is needed to report the deselection.
    const auto previous = visibleCells_.selected();
    visibleCells_.setSelected(indexPath);
    // The selection has already changed by now, so a delegate asking for the selected item gets
    // the new one. Holding the lock in a local keeps the delegate alive across both calls.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // With {0, 1} selected, a tap on {0, 3} reports the deselection of {0, 1} and then the
    // selection of {0, 3}; a second tap on {0, 3} reports only the selection.
    if (previous && previous != indexPath) delegate->didDeselectItemAt(*this, *previous);
    delegate->didSelectItemAt(*this, *indexPath);
}

}  // namespace platform
