#pragma once

namespace platform {

class CardStackView;

// The side a card leaves the stack by. None is reported for a card thrown without a
// horizontal direction (the stack itself never does; kept for callers that forward).
enum class SwipeSide { Left, Right, None };

// Told about the cards that leave a CardStackView by a side swipe (a drag, a flick or
// swipeTopCard). Cards removed with deleteCards are not reported. Both calls come on the
// main thread; the delegate may change the data and call into the stack from them.
class CardStackViewDelegate {
public:
    virtual ~CardStackViewDelegate() = default;

    // The card at `index` (the top one) is about to leave by `side`: called once the
    // throw is decided, before the card moves off. The data source must answer without
    // that card from now on (the stack asks for the count again after the fly-out).
    virtual void willSwipeCardAway(CardStackView& /*stack*/, int /*index*/, SwipeSide /*side*/) {}
    // The card that was at `index` has left: its cell went back to the reuse pool, the
    // count was asked again and the waiting cards moved up, so `cellForCard` answers for
    // the cards now shown.
    virtual void didSwipeCardAway(CardStackView& /*stack*/, int /*index*/) {}
};

}  // namespace platform
