#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Lists/ListUpdateLoop.h"
#include "Platform/UI/Lists/ReuseRegistry.h"
#include "Platform/UI/Lists/ScrollView.h"
#include "Platform/UI/Lists/VisibleCells.h"

namespace platform {

class TapGestureRecognizer;

// What every list of cells in sections (CollectionView, TableView) does alike: the reuse
// pools of its cells, the counts its data source gives, the update loop that brings the
// shown cells up to date (every query does so first), scrolling to a cell, and the single
// selection, which a tap on a cell (a touch that does not become a drag) moves to it,
// telling the delegate even when it was selected already; a tap on moving content only
// stops it. The list itself supplies its frames, its headers, how it asks its data source
// and what it tells its delegate. Main thread only.
template <typename Cell>
class ListView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<Cell>()>;

    ~ListView() override;

    // --- Reuse ----------------------------------------------------------------------
    // Registers the class made for `identifier` when its reuse pool is empty.
    void registerCell(const std::string& identifier, CellFactory factory);
    template <typename Registered>
    void registerCell(const std::string& identifier)
    {
        registerCell(identifier, [] { return std::make_shared<Registered>(); });
    }
    // A cell of `identifier` for `indexPath`: a pooled one (preferably the one that last
    // showed this index path; prepareForReuse runs on it) or a new one from the factory.
    // An unregistered identifier gives a plain cell and a console line.
    [[nodiscard]] std::shared_ptr<Cell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    // As above, as the registered class; nothing (and a console line) when the
    // identifier's class is not a `Registered`.
    template <typename Registered>
    [[nodiscard]] std::shared_ptr<Registered> dequeueReusableCell(const std::string& identifier, IndexPath indexPath)
    {
        auto cell = std::dynamic_pointer_cast<Registered>(dequeueReusableCell(identifier, indexPath));
        if (!cell) reportWrongClass(identifier);
        return cell;
    }

    // --- Data -----------------------------------------------------------------------
    // Asks the data source (and delegate) again for everything; the shown cells go back
    // to their pools first. The selection stays when its cell's index path still exists.
    void reloadData();
    [[nodiscard]] int numberOfSections();

    // --- What is on screen ----------------------------------------------------------
    // In index path order.
    [[nodiscard]] std::vector<std::shared_ptr<Cell>> visibleCells();

    // --- Selection ------------------------------------------------------------------
    [[nodiscard]] bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);

    void layoutSubviews() override;

protected:
    // `name` names the list in console lines (`name()`).
    explicit ListView(std::string name);

    void contentOffsetDidChange() override;

    void invalidateLayout();
    void updateIfNeeded();

    // The number of cells in `section`; 0 for a section that does not exist.
    [[nodiscard]] int countIn(int section);
    [[nodiscard]] const std::vector<int>& counts() const { return counts_; }
    [[nodiscard]] bool contains(IndexPath indexPath) const;

    // The shown cell of `indexPath`; nothing when it is not in the visible rect.
    [[nodiscard]] std::shared_ptr<Cell> shownCell(IndexPath indexPath);
    [[nodiscard]] std::vector<IndexPath> shownIndexPaths();
    // Scrolls the cell's frame (`frameOf`) to `position`; a console line for one that
    // does not exist.
    void scrollTo(IndexPath indexPath, ScrollPosition position, Animated animated);
    // Selects the cell's index path (nothing: clears the selection) and scrolls it to
    // `position`; the delegate is not told. One that does not exist is ignored.
    void select(std::optional<IndexPath> indexPath, Animated animated, ScrollPosition position);
    void deselect(IndexPath indexPath);
    // A tap on the shown cell of `indexPath`, under a tap's rules, when a touch could
    // reach it (View::isReachableByTouch). Answers whether the tap landed.
    bool tapShownCell(IndexPath indexPath);

    // Puts a cell that left back into its pool and tells the delegate.
    void enqueueCell(IndexPath indexPath, const std::shared_ptr<Cell>& cell);

    [[nodiscard]] const std::string& name() const { return name_; }

    ReuseRegistry<Cell> cellRegistry_;
    VisibleCells<Cell> visibleCells_;
    ListUpdateLoop updates_;

private:
    // What the list supplies.
    // The number of cells in each section, as the data source answers; nothing without
    // a data source (the selection then stays as it is).
    [[nodiscard]] virtual std::optional<std::vector<int>> askCounts() = 0;
    // Whether the size the list was last laid out for has changed.
    [[nodiscard]] virtual bool sizeChanged() const = 0;
    virtual void computeLayout() = 0;
    virtual void placeViews() = 0;
    // Takes the headers off the list, for a reload.
    virtual void releaseHeaders() = 0;
    // In content coordinates; nothing for an index path that does not exist.
    [[nodiscard]] virtual std::optional<Rect> frameOf(IndexPath indexPath) const = 0;
    [[nodiscard]] virtual std::optional<IndexPath> indexPathAt(Point point) const = 0;
    virtual void tellDidEndDisplaying(Cell& cell, IndexPath indexPath) = 0;
    // The selection moved from `previous` (nothing: there was none) to `selected` by a tap.
    virtual void tellTapSelected(std::optional<IndexPath> previous, IndexPath selected) = 0;
    virtual void reportWrongClass(const std::string& identifier) const = 0;

    void handleTap(TapGestureRecognizer& tap);
    void selectTapped(IndexPath indexPath);

    std::string name_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    std::vector<int> counts_;
    bool allowsSelection_ = true;
};

}  // namespace platform
