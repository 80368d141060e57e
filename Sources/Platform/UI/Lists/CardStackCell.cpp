/*
 * Gives a card its content view and the pan that lets a finger move it. While undecided, the pan
 * asks the stack about the touch's direction and fails if refused; an accepted drag reaches
 * `CardStackView::handleDrag` through `onAction`. The pan starts disabled, and the stack enables
 * it for the card on top.
 */
#include "Platform/UI/Lists/CardStackCell.h"

#include <cmath>

#include "Platform/UI/Gestures/PanGestureRecognizer.h"
#include "Platform/UI/Lists/CardStackView.h"

namespace platform {

namespace {
// A pan that fails instead of beginning when its cell's stack refuses the direction the
// touch has taken, so that an up-swipe (or a scroll view around) can have it.
class CardDragRecognizer : public PanGestureRecognizer {
public:
    void touchesBegan(const Touch& touch) override
    {
        start_ = touch.locationInWindow;
        PanGestureRecognizer::touchesBegan(touch);
    }
    void touchesMoved(const Touch& touch) override
    {
        if (refuses(touch)) return;
        PanGestureRecognizer::touchesMoved(touch);
    }
    void touchesEnded(const Touch& touch) override
    {
        // A quick swipe may pass the minimum distance only with its last event, so the end is
        // checked too.
        if (refuses(touch)) return;
        PanGestureRecognizer::touchesEnded(touch);
    }

private:
    bool refuses(const Touch& touch)
    {
        // Once the pan has left Possible, turning upwards no longer fails it here.
        if (state() != GestureState::Possible) return false;
        const Point moved = touch.locationInWindow - start_;
        if (std::hypot(moved.x, moved.y) < kMinimumDistance) return false;
        const auto* cell = dynamic_cast<const CardStackCell*>(view());
        const CardStackView* stack = cell ? cell->stack() : nullptr;
        if (stack && stack->shouldBeginDrag(moved)) return false;
        setState(GestureState::Failed);
        return true;
    }

    Point start_;
};
}  // namespace

CardStackCell::CardStackCell() : contentView_(std::make_shared<View>()), pan_(std::make_shared<CardDragRecognizer>())
{
    addSubview(contentView_);
    pan_->setEnabled(false);
    // The cell is looked up through the recogniser, so the closure stored in its own pan does not
    // keep it alive.
    pan_->onAction = [](GestureRecognizer& recognizer) {
        auto* cell = dynamic_cast<CardStackCell*>(recognizer.view());
        CardStackView* stack = cell ? cell->stack() : nullptr;
        if (stack) stack->handleDrag(*cell, static_cast<PanGestureRecognizer&>(recognizer));
    };
    addGestureRecognizer(pan_);
}

CardStackCell::~CardStackCell() = default;

void CardStackCell::layoutSubviews()
{
    contentView_->setFrame(bounds());
    layoutContent();
}

CardStackView* CardStackCell::stack() const
{
    return dynamic_cast<CardStackView*>(superview());
}

}  // namespace platform
