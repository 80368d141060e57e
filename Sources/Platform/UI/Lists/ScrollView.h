#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Animation/Animated.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/View.h"

namespace platform {

class PanGestureRecognizer;

// Where a list scrolls an item to: None scrolls nothing; the others put the item's
// edge (or centre) at the same edge (or centre) of the visible area, within the range
// the content allows.
enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

// A view that shows a movable part of a larger content. Scrolling moves the view's
// `bounds.origin` (the content offset), so subviews placed in content coordinates move
// with it. A pan recogniser on the view drags the content; when the finger lifts, the
// content decelerates (exponential decay), snaps to a page of the bounds size when
// paging is on, or springs back when it was dragged past an edge. Deceleration and
// animated scrolling move at every frame of `FrameClock::main()` (every kTickInterval
// on the main queue where no display paces the frames), computed from the frames'
// times, and leave the clock when done, so an idle scroll view asks for no frames.
//
// The mouse wheel and the touchpad scroll it too, along the axes a drag moves, within
// the range a drag comes to rest in. With paging on, one wheel gesture (a burst of
// wheel events without a pause of kWheelGestureGap) that travels kWheelPageDistance
// turns one page, animated; the rest of the burst is taken and does nothing more.
//
// Hooks run on the main queue; each may change the content offset again.
class ScrollView : public View {
public:
    static constexpr Milliseconds kTickInterval = 16;
    // How long an animated setContentOffset, a page snap and a spring back take.
    static constexpr Milliseconds kScrollAnimationDuration = 300;
    // The share of the speed kept per millisecond while decelerating.
    static constexpr double kDecelerationRate = 0.998;
    // Below this speed (points per second) deceleration stops.
    static constexpr double kMinimumSpeed = 10;
    // A release faster than this (points per second) turns the page in its direction.
    static constexpr double kPageTurnSpeed = 300;
    // Wheel events closer together than this belong to one gesture.
    static constexpr Milliseconds kWheelGestureGap = 250;
    // How far one wheel gesture travels (points) to turn a page.
    static constexpr double kWheelPageDistance = 30;

    ScrollView();
    ~ScrollView() override;

    [[nodiscard]] std::string typeName() const override { return "ScrollView"; }

    // --- Content ----------------------------------------------------------------------
    // The size of the content, in content coordinates starting at (0, 0).
    [[nodiscard]] Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    // Room around the content that can be scrolled to: a drag rests between
    // (-left, -top) and the content's far edges plus right and bottom.
    [[nodiscard]] const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);

    // The point of the content at the view's top-left corner (= bounds.origin).
    [[nodiscard]] Point contentOffset() const { return bounds().origin; }
    // Moves the content to `offset` (not limited to the resting range), at once or
    // animated over kScrollAnimationDuration. Stops any deceleration or earlier animation.
    void setContentOffset(Point offset, Animated animated = Animated::No);
    // The range a drag comes to rest in.
    [[nodiscard]] Point minimumContentOffset() const;
    [[nodiscard]] Point maximumContentOffset() const;
    // The offset, within the resting range, that shows `rect` (content coordinates) at
    // `position`; None answers the current offset.
    [[nodiscard]] Point contentOffsetShowing(const Rect& rect, ScrollPosition position) const;
    // Scrolls as little as shows `rect` (content coordinates) whole in the part of the
    // view that `covered` (insets from the view's edges: what lies over it) leaves, as far
    // as the resting range allows; nothing when it shows there already.
    void scrollRectToVisible(const Rect& rect, const EdgeInsets& covered, Animated animated = Animated::No);

    // --- Behaviour ----------------------------------------------------------------------
    // Off: the user cannot drag (programmatic scrolling still works).
    [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // On: a drag comes to rest on a multiple of the bounds size.
    [[nodiscard]] bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    // On: the content can be dragged past its edges, with resistance, and springs back.
    [[nodiscard]] bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    // An axis can be dragged when its content is larger than the view, or always when
    // its always-bounce flag is on (and bounces is on).
    [[nodiscard]] bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool always) { alwaysBounceVertical_ = always; }
    [[nodiscard]] bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool always) { alwaysBounceHorizontal_ = always; }
    // Kept for the screens that set them; no indicators are drawn.
    [[nodiscard]] bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    [[nodiscard]] bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }

    // --- State --------------------------------------------------------------------------
    // While the user's finger drags the content.
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // While the content moves on by itself after a drag (deceleration, page snap, spring back).
    [[nodiscard]] bool isDecelerating() const { return motion_ && motion_->afterDrag; }
    // While an animated setContentOffset runs.
    [[nodiscard]] bool isScrollAnimating() const { return motion_ && !motion_->afterDrag; }
    // Stops deceleration or an animated scroll where the content is now; no hook runs.
    void stopScrolling();

    [[nodiscard]] PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }

    // Takes a wheel scroll along an axis it can be dragged on, unless scrolling is off or
    // a finger drags it; see the class comment.
    bool scrollWheel(Point delta) override;

    // --- Hooks --------------------------------------------------------------------------
    // After every change of the content offset.
    std::function<void(ScrollView&)> onScroll;
    std::function<void(ScrollView&)> onBeginDragging;
    // When the finger lifts; `willDecelerate` tells whether the content moves on.
    std::function<void(ScrollView&, bool willDecelerate)> onEndDragging;
    // When the content comes to rest after a drag that let it move on.
    std::function<void(ScrollView&)> onEndDecelerating;
    // When an animated setContentOffset has arrived.
    std::function<void(ScrollView&)> onEndScrollingAnimation;

protected:
    // Runs after every change of the content offset, before onScroll: the place for
    // subclasses to bring the content in view up to date.
    virtual void contentOffsetDidChange() {}

private:
    struct Motion {
        bool afterDrag = false;
        // Either an eased move from `from` to `to`, or (decaying) a free deceleration.
        bool decaying = false;
        Point from;
        Point to;
        Milliseconds start = 0;
        Point velocity;      // points per second at the release, decaying only
        double decayed = 0;  // milliseconds of the decay already applied
        std::uint64_t serial = 0;
    };

    void applyContentOffset(Point offset);
    void handlePan();
    void endDrag(Point fingerVelocity);
    [[nodiscard]] bool scrollsHorizontally() const;
    [[nodiscard]] bool scrollsVertically() const;
    [[nodiscard]] Point clampedOffset(Point offset) const;
    [[nodiscard]] Point pageOffset(Point fingerVelocity) const;
    void startMotion(Motion motion);
    void tick(Milliseconds time);
    void finishMotion();
    bool turnPageByWheel(Point delta);

    std::shared_ptr<PanGestureRecognizer> pan_;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVerticalScrollIndicator_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool dragging_ = false;
    Point dragStartOffset_;
    std::optional<Motion> motion_;
    std::uint64_t motionSerial_ = 0;
    FrameClock::Subscription frames_;
    // The wheel gesture under way: when its last event came, how far it has travelled,
    // and whether it has turned its page.
    Milliseconds lastWheelTime_ = 0;
    Point wheelTravel_;
    bool wheelTurnedPage_ = false;
};

}  // namespace platform
