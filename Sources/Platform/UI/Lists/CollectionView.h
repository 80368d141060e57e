#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Lists/CollectionReusableView.h"
#include "Platform/UI/Lists/CollectionViewCell.h"
#include "Platform/UI/Lists/CollectionViewDataSource.h"
#include "Platform/UI/Lists/CollectionViewDelegate.h"
#include "Platform/UI/Lists/CollectionViewFlowLayout.h"
#include "Platform/UI/Lists/ListView.h"
#include "Platform/UI/Lists/ReuseRegistry.h"

namespace platform {

// A scrolling list of items in sections, placed by a flow layout, with a header per
// section. Only the items (and headers) whose frames meet the visible rect (the bounds)
// have views, and those are subviews of the collection in content coordinates; a view
// that leaves the visible rect goes back to the reuse pool of its identifier, keeping
// its subviews and state, and comes out again through the dequeue calls when the data
// source configures an item coming into view.
//
// The visible views follow the content offset at once and everything else at the next
// layout pass; every query (cellForItem, visibleCells, ...) brings them up to date
// first, so a query right after reloadData already answers the reloaded items.
//
// A tap on an item (a touch that does not become a drag) selects it, taking the
// selection from any other (single selection), and tells the delegate, even when the
// item was selected already. Data source and delegate are observed weakly.
// Main thread only.
class CollectionView : public ListView<CollectionViewCell> {
public:
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    explicit CollectionView(std::shared_ptr<CollectionViewFlowLayout> layout = nullptr);
    ~CollectionView() override;

    [[nodiscard]] std::string typeName() const override { return "CollectionView"; }

    // The layout is shared with whoever configures it; its changes relayout the items.
    // A layout serves one collection view at a time.
    [[nodiscard]] CollectionViewFlowLayout& collectionViewLayout() const { return *layout_; }

    // Setting either reloads the data.
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // --- Reuse ----------------------------------------------------------------------
    void registerSupplementaryView(SupplementaryKind kind, const std::string& identifier, SupplementaryFactory factory);
    template <typename Header>
    void registerSupplementaryView(SupplementaryKind kind, const std::string& identifier)
    {
        registerSupplementaryView(kind, identifier, [] { return std::make_shared<Header>(); });
    }
    [[nodiscard]] std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(
        SupplementaryKind kind, const std::string& identifier, IndexPath indexPath);
    template <typename Header>
    [[nodiscard]] std::shared_ptr<Header> dequeueReusableSupplementaryView(SupplementaryKind kind,
                                                                           const std::string& identifier,
                                                                           IndexPath indexPath)
    {
        auto header = std::dynamic_pointer_cast<Header>(dequeueReusableSupplementaryView(kind, identifier, indexPath));
        if (!header) reportWrongClass(identifier);
        return header;
    }

    // --- Data -----------------------------------------------------------------------
    [[nodiscard]] int numberOfItems(int section) { return countIn(section); }

    // --- What is on screen ----------------------------------------------------------
    // The cell showing `indexPath`; nothing when the item is not in the visible rect.
    [[nodiscard]] std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) { return shownCell(indexPath); }
    // In index path order.
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleItems() { return shownIndexPaths(); }
    [[nodiscard]] std::shared_ptr<CollectionReusableView> supplementaryView(SupplementaryKind kind,
                                                                            IndexPath indexPath);
    // The item whose frame contains `point` (in the collection's bounds coordinates,
    // i.e. content coordinates), whether or not it is on screen.
    [[nodiscard]] std::optional<IndexPath> indexPathForItem(Point point);
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    // The item's frame in content coordinates; nothing for an item that does not exist.
    [[nodiscard]] std::optional<Rect> frameForItem(IndexPath indexPath);

    void scrollToItem(IndexPath indexPath, ScrollPosition position, Animated animated)
    {
        scrollTo(indexPath, position, animated);
    }

    // --- Selection ------------------------------------------------------------------
    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedItem() const { return visibleCells_.selected(); }
    // Selects the item (nothing: clears the selection) and scrolls it to `position`;
    // the delegate is not told. An item that does not exist is ignored.
    void selectItem(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position)
    {
        select(indexPath, animated, position);
    }
    void deselectItem(IndexPath indexPath, Animated) { deselect(indexPath); }
    // A tap on the item that a key stands for, under a tap's rules (on moving content it
    // only stops the content; nothing while selection is off), when a touch could reach
    // the item's cell (View::isReachableByTouch). Answers whether the tap landed.
    bool tapItem(IndexPath indexPath) { return tapShownCell(indexPath); }

private:
    [[nodiscard]] std::optional<std::vector<int>> askCounts() override;
    [[nodiscard]] bool sizeChanged() const override { return laidOutSize_ != visibleSize(); }
    void computeLayout() override;
    void placeViews() override;
    void releaseHeaders() override;
    [[nodiscard]] std::optional<Rect> frameOf(IndexPath indexPath) const override;
    [[nodiscard]] std::optional<IndexPath> indexPathAt(Point point) const override;
    void tellDidEndDisplaying(CollectionViewCell& cell, IndexPath indexPath) override;
    void tellTapSelected(std::optional<IndexPath> previous, IndexPath selected) override;
    void reportWrongClass(const std::string& identifier) const override;
    [[nodiscard]] Size visibleSize() const;

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;

    ReuseRegistry<CollectionReusableView> headerRegistry_{"CollectionView", "header"};

    CollectionViewFlowLayout::Result frames_;
    std::optional<Size> laidOutSize_;

    std::map<int, std::shared_ptr<CollectionReusableView>> visibleHeaders_;
};

extern template class ListView<CollectionViewCell>;

}  // namespace platform
