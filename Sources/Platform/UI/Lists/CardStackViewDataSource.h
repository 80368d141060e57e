#pragma once

#include <memory>

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

class CardStackCell;
class CardStackView;

// What a CardStackView shows. The stack asks on the main thread, from inside its own
// calls (reloadData, the end of a removal) and its layout pass; the answers must agree
// with the data as it is at that moment.
class CardStackViewDataSource {
public:
    virtual ~CardStackViewDataSource() = default;

    // The number of cards. Asked again after every reload and every removal (a swipe,
    // deleteCards), never answered from a cache.
    [[nodiscard]] virtual int numberOfCards(CardStackView& stack) = 0;
    // The cell for the card at `index` (0 ≤ index < count), normally from
    // `stack.dequeueReusableCell`. Asked only for the cards the stack shows.
    [[nodiscard]] virtual std::shared_ptr<CardStackCell> cellForCardAt(CardStackView& stack, int index) = 0;
    // The size of the card on top, in points; the waiting cards are scaled from it. An
    // empty size makes the card fill the stack.
    [[nodiscard]] virtual Size sizeForCard(CardStackView& stack) = 0;
};

}  // namespace platform
