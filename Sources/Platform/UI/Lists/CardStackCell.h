#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/UI/Core/View.h"

namespace platform {

class CardStackView;
class PanGestureRecognizer;

// One card of a CardStackView, and the base class of the cells an application shows
// there. It supplies the drag-to-swipe behaviour: the cell carries a pan recogniser that
// the stack enables while the cell is the card on top; the stack decides what the drag
// does (see CardStackView). Subclasses put their views into `contentView()`, which
// always fills the cell, and lay them out in `layoutContent`.
//
// A cell belongs to the stack that dequeued it: shown as one of its subviews, or waiting
// in its reuse pool. Main thread only.
class CardStackCell : public View {
public:
    CardStackCell();
    ~CardStackCell() override;

    [[nodiscard]] std::string typeName() const override { return "CardStackCell"; }

    // The superview of the cell's own content; fills the cell's bounds.
    [[nodiscard]] View& contentView() const { return *contentView_; }

    // Called by the stack when it hands out this cell again from its reuse pool, before
    // `cellForCardAt` configures it. The stack has already put back what it changed
    // itself (transform, alpha, hidden, interaction). Default: nothing.
    virtual void prepareForReuse() {}

    // The index of the card the cell shows; nothing while it waits in the reuse pool.
    [[nodiscard]] std::optional<int> index() const { return index_; }
    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Whether the cell is the card on top of its stack (the one the finger drags).
    [[nodiscard]] bool isTopCard() const { return isTopCard_; }

    // The drag that moves the card; enabled only while the cell is on top.
    [[nodiscard]] PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }
    // The stack this cell is shown in; nullptr while it waits in the pool.
    [[nodiscard]] CardStackView* stack() const;

    // Sizes the content view, then calls `layoutContent`.
    void layoutSubviews() final;

protected:
    // The cell's layout pass, after the content view took the cell's bounds. Default:
    // nothing.
    virtual void layoutContent() {}

private:
    friend class CardStackView;

    std::shared_ptr<View> contentView_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::optional<int> index_;
    std::string reuseIdentifier_;
    bool isTopCard_ = false;
};

}  // namespace platform
