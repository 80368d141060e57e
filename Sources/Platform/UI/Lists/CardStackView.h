#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Animation/Animated.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Lists/CardStackCell.h"
#include "Platform/UI/Lists/CardStackViewDataSource.h"
#include "Platform/UI/Lists/CardStackViewDelegate.h"
#include "Platform/UI/Lists/ReusePool.h"

namespace platform {

class GestureRecognizer;
class PanGestureRecognizer;

// A stack of cards swiped away one at a time, to the left or to the right.
//
// Order: with n cards, the card at index n - 1 is on top, n - 2 waits behind it, and so
// on down to 0; scrollToCard puts another card on top (the cards after it are then out
// of the stack). The stack shows the card on top and up to `visibleCardCount` waiting
// cards behind it, each one smaller than the card in front of it by `scaleStep` of the
// top card's size, their edges sticking out past the top card's on one side
// (`isStackingBelow`) by up to `stackOffset` points in equal steps. Only the shown cells
// are subviews; the others wait in the reuse pool.
//
// Swiping: the card on top follows the finger (its cell's pan recogniser), tilted by up
// to kMaximumTilt in proportion to the horizontal offset. Released past
// kThrowDistanceRatio of the card's width, or faster than kThrowSpeed sideways, it is
// thrown: the delegate hears willSwipeCardAway (index, side); the card flies off, and at
// once the card behind it comes on top (it can be dragged and thrown while the first is
// still flying) and the waiting cards move up; when the flight ends its cell goes back to
// the pool, the count is asked again and the delegate hears didSwipeCardAway (index).
// Otherwise the card springs back. A drag that starts mostly upwards is never the
// stack's: it is left to recognisers of the cell (an up-swipe) or of views around the
// stack. A flying card takes no touches; the restacking and the spring back let the
// finger take the card they move.
//
// Cards are drawn from one image of each (`View::setShouldRasterize`) while they move with
// their content unchanged (dragged, springing back, flying off, coming on top), and drawn
// directly at rest. Once nothing in the stack moves, the card on top and the one a swipe
// reveals keep their images ready (`View::setKeepsRasterizedImageReady`), so that the drag,
// the throw and the restacking that follow only move images; an image goes when its card
// goes back to the pool.
//
// To assistive tools only the card on top is there; the waiting cards are hidden.
//
// The data source and the delegate are held weakly; a stack whose data source is gone
// shows no cards. Main thread only.
class CardStackView : public View {
public:
    static constexpr double kMaximumTilt = 0.2618;  // radians, 15 degrees
    static constexpr double kThrowDistanceRatio = 0.35;
    static constexpr double kThrowSpeed = 800;  // points per second
    static constexpr double kThrowDuration = 0.3;
    static constexpr double kSpringBackDuration = 0.5;
    static constexpr double kRestackDuration = 0.2;
    static constexpr double kDeleteDuration = 0.2;

    using CellFactory = std::function<std::shared_ptr<CardStackCell>()>;

    CardStackView();
    ~CardStackView() override;

    [[nodiscard]] std::string typeName() const override { return "CardStackView"; }

    void setDataSource(std::weak_ptr<CardStackViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    void setDelegate(std::weak_ptr<CardStackViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Cells ----------------------------------------------------------------------
    // Cells dequeued under `identifier` that the pool cannot supply come from `factory`.
    // Registering again replaces the factory.
    void registerCell(const std::string& identifier, CellFactory factory);
    // A cell for the card at `index`: one from the pool (after its prepareForReuse) or a
    // new one. An identifier never registered prints a console line and answers a plain
    // CardStackCell.
    [[nodiscard]] std::shared_ptr<CardStackCell> dequeueReusableCell(const std::string& identifier, int index);
    // The cell shown for the card at `index`, or nullptr when that card is not shown.
    [[nodiscard]] CardStackCell* cellForCard(int index) const;
    // The cell of the card on top (also the automation driver's swipe target), if any.
    [[nodiscard]] CardStackCell* topCardView() const;
    // The index of the card on top; nothing when the stack is empty.
    [[nodiscard]] std::optional<int> topCardIndex() const;
    // The cells shown, the card on top first.
    [[nodiscard]] std::vector<CardStackCell*> visibleCells() const;

    // --- Changes --------------------------------------------------------------------
    // Asks the data source for the count and for every shown cell again, starting over
    // with the last card on top.
    void reloadData();
    // Puts the card at `index` on top (an index outside the cards is ignored).
    void scrollToCard(int index, Animated animated);
    // The data source has removed the cards at `indices` (indices as they were before
    // the removal): their cells shrink and fade out, go back to the pool, the cards
    // behind move up, and the count is asked again once the animation is over.
    void deleteCards(const std::vector<int>& indices);
    // Throws the card on top to `side` exactly as a swipe would (for the keyboard and
    // the automation driver), also while earlier cards are still flying. Does nothing for
    // None or on an empty stack.
    void swipeTopCard(SwipeSide side);

    // --- Settings -------------------------------------------------------------------
    // Waiting cards shown behind the top card (the cells shown are at most this + 1).
    [[nodiscard]] int visibleCardCount() const { return visibleCardCount_; }
    void setVisibleCardCount(int count);
    // Whether mostly vertical drags move the stack: on, a downward drag of the top card
    // moves it and springs back; off, the stack takes no mostly vertical drag at all, so
    // cards move only by side swipes. Upward drags are never taken.
    [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // Whether cards can be thrown by dragging or flicking them sideways (swipeTopCard
    // works either way).
    [[nodiscard]] bool isSideSwipingEnabled() const { return sideSwipingEnabled_; }
    void setSideSwipingEnabled(bool enabled);
    // Whether the waiting cards stick out below the top card (on) or above it (off).
    [[nodiscard]] bool isStackingBelow() const { return stackingBelow_; }
    void setStackingBelow(bool below);
    // How far, in points, the edge of the farthest waiting card sticks out past the top
    // card's edge; nearer cards stick out in equal steps of this length.
    [[nodiscard]] double stackOffset() const { return stackOffset_; }
    void setStackOffset(double offset);
    // Off (the default): the cards and the waiting cards' edges together are centred in
    // the stack's area. On: they keep to its top, so that a card shorter than the area
    // leaves the room below it empty.
    [[nodiscard]] bool keepsCardsAtTop() const { return keepsCardsAtTop_; }
    void setKeepsCardsAtTop(bool atTop);
    // How much smaller each waiting card is than the one in front of it, as a fraction of
    // the top card's size (0.02: 98 %, 96 %, ...).
    [[nodiscard]] double scaleStep() const { return scaleStep_; }
    void setScaleStep(double step);

    // Whether a drag of the top card that has moved by `moved` (window points) from where
    // it began may become the stack's (asked by the cells' pan recognisers).
    [[nodiscard]] bool shouldBeginDrag(Point moved) const;

    void layoutSubviews() override;
    // Also inside the card on top where it reaches past the stack's bounds.
    [[nodiscard]] bool pointInside(Point point) const override;

private:
    friend class CardStackCell;
    struct Slot {
        int index = 0;
        std::shared_ptr<CardStackCell> cell;
    };

    // Asks the data source for the count and keeps the answer.
    void queryCount();
    [[nodiscard]] Size cardSize();
    // Makes the shown cells those of the cards from the top down, keeping the cells of
    // cards still shown and asking for the others, then lays them out.
    void rebuildCells(Animated animated);
    // Renumbers the shown cards after the data source removed the cards at `sorted`.
    void removeIndices(const std::vector<int>& sorted);
    void recycle(const std::shared_ptr<CardStackCell>& cell);
    void layoutCells(Size size);
    void applyCellLayout(const Slot& slot, int depth, Size size);
    void handleDrag(CardStackCell& cell, PanGestureRecognizer& pan);
    void throwTopCard(SwipeSide side);
    void springBack(CardStackCell& cell);
    // Draws `cell` directly again once it is back in place, unless it moves again.
    void settle(CardStackCell& cell);
    // Once nothing in the stack moves: every card is drawn directly, and the card on top
    // and the next one keep their images ready.
    void keepCardsReady();
    void finishThrow(const std::shared_ptr<CardStackCell>& cell, int index);
    void finishDelete(std::vector<std::shared_ptr<CardStackCell>> cells);

    std::weak_ptr<CardStackViewDataSource> dataSource_;
    std::weak_ptr<CardStackViewDelegate> delegate_;
    std::map<std::string, CellFactory> factories_;
    ReusePool<CardStackCell> pool_;
    // The shown cards, the one on top first.
    std::vector<Slot> slots_;
    int count_ = 0;
    std::optional<int> topIndex_;
    bool dragging_ = false;
    // The cells thrown and still flying, above the stack's shown cells.
    std::vector<std::shared_ptr<CardStackCell>> flying_;
    // Restacking animations still running.
    int restacks_ = 0;

    int visibleCardCount_ = 3;
    bool scrollEnabled_ = true;
    bool sideSwipingEnabled_ = true;
    bool stackingBelow_ = true;
    bool keepsCardsAtTop_ = false;
    double stackOffset_ = 30;
    double scaleStep_ = 0.05;
};

}  // namespace platform
