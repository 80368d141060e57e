#include "Platform/UI/Lists/ListView.h"

#include <algorithm>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"
#include "Platform/UI/Lists/CollectionViewCell.h"
#include "Platform/UI/Lists/TableViewCell.h"

namespace platform {

template <typename Cell>
ListView<Cell>::ListView(std::string name)
    : cellRegistry_(name, "cell"),
      updates_({.reload =
                    [this] {
                        for (const auto& [indexPath, cell] : visibleCells_.takeAll()) enqueueCell(indexPath, cell);
                        releaseHeaders();
                        counts_.clear();
                        auto counts = askCounts();
                        if (!counts) return;
                        for (const int count : *counts) counts_.push_back(std::max(0, count));
                        if (visibleCells_.selected() && !contains(*visibleCells_.selected())) {
                            visibleCells_.forgetSelection();
                        }
                    },
                .sizeChanged = [this] { return sizeChanged(); },
                .layout = [this] { computeLayout(); },
                .place = [this] { placeViews(); }}),
      name_(std::move(name)),
      tap_(std::make_shared<TapGestureRecognizer>())
{
    // The tap only watches: controls inside a cell still get their touches.
    tap_->setCancelsTouchesInView(false);
    tap_->onAction = [this](GestureRecognizer& recognizer) {
        handleTap(static_cast<TapGestureRecognizer&>(recognizer));
    };
    addGestureRecognizer(tap_);
}

template <typename Cell>
ListView<Cell>::~ListView() = default;

// --- Reuse ------------------------------------------------------------------------------

template <typename Cell>
void ListView<Cell>::registerCell(const std::string& identifier, CellFactory factory)
{
    cellRegistry_.registerFactory(identifier, std::move(factory));
}

template <typename Cell>
std::shared_ptr<Cell> ListView<Cell>::dequeueReusableCell(const std::string& identifier, IndexPath indexPath)
{
    return cellRegistry_.dequeue(identifier, indexPath);
}

template <typename Cell>
void ListView<Cell>::enqueueCell(IndexPath indexPath, const std::shared_ptr<Cell>& cell)
{
    cell->removeFromSuperview();
    cellRegistry_.enqueue(cell);
    tellDidEndDisplaying(*cell, indexPath);
}

// --- Data and layout --------------------------------------------------------------------

template <typename Cell>
void ListView<Cell>::reloadData()
{
    updates_.setNeedsReload();
    setNeedsLayout();
}

template <typename Cell>
void ListView<Cell>::invalidateLayout()
{
    updates_.invalidateLayout();
    setNeedsLayout();
}

template <typename Cell>
int ListView<Cell>::numberOfSections()
{
    updateIfNeeded();
    return static_cast<int>(counts_.size());
}

template <typename Cell>
int ListView<Cell>::countIn(int section)
{
    updateIfNeeded();
    if (section < 0 || section >= static_cast<int>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

template <typename Cell>
bool ListView<Cell>::contains(IndexPath indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(counts_.size()) && indexPath.item >= 0 &&
           indexPath.item < counts_[static_cast<std::size_t>(indexPath.section)];
}

template <typename Cell>
void ListView<Cell>::layoutSubviews()
{
    updateIfNeeded();
}

template <typename Cell>
void ListView<Cell>::contentOffsetDidChange()
{
    updateIfNeeded();
}

template <typename Cell>
void ListView<Cell>::updateIfNeeded()
{
    updates_.update();
}

// --- Queries ----------------------------------------------------------------------------

template <typename Cell>
std::shared_ptr<Cell> ListView<Cell>::shownCell(IndexPath indexPath)
{
    updateIfNeeded();
    return visibleCells_.find(indexPath);
}

template <typename Cell>
std::vector<std::shared_ptr<Cell>> ListView<Cell>::visibleCells()
{
    updateIfNeeded();
    return visibleCells_.cells();
}

template <typename Cell>
std::vector<IndexPath> ListView<Cell>::shownIndexPaths()
{
    updateIfNeeded();
    return visibleCells_.indexPaths();
}

template <typename Cell>
void ListView<Cell>::scrollTo(IndexPath indexPath, ScrollPosition position, Animated animated)
{
    updateIfNeeded();
    const auto frame = frameOf(indexPath);
    if (!frame) {
        Console::print(name_ + ": cannot scroll to " + indexPath.description() + ", which does not exist");
        return;
    }
    setContentOffset(contentOffsetShowing(*frame, position), animated);
}

// --- Selection --------------------------------------------------------------------------

template <typename Cell>
void ListView<Cell>::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    if (!allows) visibleCells_.setSelected(std::nullopt);
}

template <typename Cell>
void ListView<Cell>::select(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position)
{
    updateIfNeeded();
    if (indexPath && !contains(*indexPath)) return;
    visibleCells_.setSelected(indexPath);
    if (indexPath && position != ScrollPosition::None) scrollTo(*indexPath, position, animated);
}

template <typename Cell>
void ListView<Cell>::deselect(IndexPath indexPath)
{
    if (visibleCells_.selected() == indexPath) visibleCells_.setSelected(std::nullopt);
}

template <typename Cell>
void ListView<Cell>::handleTap(TapGestureRecognizer& tap)
{
    // A tap on moving content only stops it, as a finger on a moving list does.
    if (isDecelerating() || isScrollAnimating()) {
        stopScrolling();
        return;
    }
    if (!allowsSelection_) return;
    updateIfNeeded();
    const auto indexPath = indexPathAt(tap.locationInView(this));
    if (!indexPath) return;
    selectTapped(*indexPath);
}

template <typename Cell>
bool ListView<Cell>::tapShownCell(IndexPath indexPath)
{
    const auto cell = shownCell(indexPath);
    if (!cell || !cell->isReachableByTouch()) return false;
    if (isDecelerating() || isScrollAnimating()) {
        stopScrolling();
        return true;
    }
    if (!allowsSelection_) return false;
    selectTapped(indexPath);
    return true;
}

template <typename Cell>
void ListView<Cell>::selectTapped(IndexPath indexPath)
{
    const auto previous = visibleCells_.selected();
    visibleCells_.setSelected(indexPath);
    tellTapSelected(previous, indexPath);
}

template class ListView<CollectionViewCell>;
template class ListView<TableViewCell>;

}  // namespace platform
