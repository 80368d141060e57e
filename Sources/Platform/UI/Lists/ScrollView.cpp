#include "Platform/UI/Lists/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "Platform/UI/Core/QueueFrameSource.h"
#include "Platform/UI/Gestures/PanGestureRecognizer.h"

namespace platform {

static_assert(ScrollView::kTickInterval == QueueFrameSource::kInterval,
              "the tick interval is the frame interval of the main queue");

namespace {
constexpr double kRubberBandResistance = 0.5;
// Lengths closer than this count as equal (layout arithmetic is not exact).
constexpr double kEpsilon = 1e-6;

Milliseconds now()
{
    return MainQueue::main().clock().monotonicMilliseconds();
}

// Past a limit, only half of the excess shows when bouncing: with a minimum of 0, a value of -40
// gives -20, or 0 without bouncing.
double rubberBanded(double value, double minimum, double maximum, bool bounces)
{
    if (value < minimum) return bounces ? minimum - (minimum - value) * kRubberBandResistance : minimum;
    if (value > maximum) return bounces ? maximum + (value - maximum) * kRubberBandResistance : maximum;
    return value;
}

// Finger speed and offset have opposite signs: a finger moving left goes to the next page. With
// pages of 300 and an offset of 310, a fast negative speed gives page 2 (600), a fast positive one
// page 1 (300), and a slow release rounds to page 1.
double pageTarget(double offset, double pageLength, double fingerSpeed, double minimum, double maximum)
{
    if (pageLength <= 0) return offset;
    const double position = offset / pageLength;
    double page = std::round(position);
    if (fingerSpeed < -ScrollView::kPageTurnSpeed) {
        // The epsilon makes an offset a rounding error below a page boundary count as being on
        // that page; without it, the turn would end at the page already showing.
        page = std::floor(position + kEpsilon) + 1;
    } else if (fingerSpeed > ScrollView::kPageTurnSpeed) {
        page = std::ceil(position - kEpsilon) - 1;
    }
    return std::clamp(page * pageLength, minimum, maximum);
}
}  // namespace

ScrollView::ScrollView() : pan_(std::make_shared<PanGestureRecognizer>())
{
    setClipsToBounds(true);
    pan_->onAction = [this](GestureRecognizer&) { handlePan(); };
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size)
{
    if (size == contentSize_) return;
    contentSize_ = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    if (inset == contentInset_) return;
    contentInset_ = inset;
    setNeedsLayout();
}

// Stops only the finger's pan; `setContentOffset` still moves the content.
void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

Point ScrollView::minimumContentOffset() const
{
    return {-contentInset_.left, -contentInset_.top};
}

// Content 1000 high with a bottom inset of 20 in a view of 600 gives 420. Content shorter than the
// view would give less than the minimum, so the minimum is used; this also keeps the range in the
// order `std::clamp` requires.
Point ScrollView::maximumContentOffset() const
{
    const Point minimum = minimumContentOffset();
    return {std::max(minimum.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(minimum.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point offset) const
{
    const Point minimum = minimumContentOffset();
    const Point maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

// Each position changes one axis and leaves the other at the current offset. For a rect from 900
// to 950 in a view 600 high, `Bottom` gives 350 before clamping. `None` returns the current offset
// without clamping it.
Point ScrollView::contentOffsetShowing(const Rect& rect, ScrollPosition position) const
{
    Point offset = contentOffset();
    const Size size = bounds().size;
    switch (position) {
        case ScrollPosition::None:
            return offset;
        case ScrollPosition::Top:
            offset.y = rect.minY();
            break;
        case ScrollPosition::CenteredVertically:
            offset.y = rect.midY() - size.height / 2;
            break;
        case ScrollPosition::Bottom:
            offset.y = rect.maxY() - size.height;
            break;
        case ScrollPosition::Left:
            offset.x = rect.minX();
            break;
        case ScrollPosition::CenteredHorizontally:
            offset.x = rect.midX() - size.width / 2;
            break;
        case ScrollPosition::Right:
            offset.x = rect.maxX() - size.width;
            break;
    }
    return clampedOffset(offset);
}

void ScrollView::scrollRectToVisible(const Rect& rect, const EdgeInsets& covered, Animated animated)
{
    const Rect shown = bounds();
    // Per axis: the far edge into view first, then the near one, which wins when the
    // rectangle is larger than what shows.
    const auto along = [](double offset, double low, double high, double nearInset, double farInset, double length) {
        if (high > offset + length - farInset) offset = high - length + farInset;
        if (low < offset + nearInset) offset = low - nearInset;
        return offset;
    };
    const Point wanted{
        along(shown.x(), rect.minX(), rect.maxX(), covered.left, covered.right, shown.width()),
        along(shown.y(), rect.minY(), rect.maxY(), covered.top, covered.bottom, shown.height()),
    };
    const Point target = clampedOffset(wanted);
    if (target != contentOffset()) setContentOffset(target, animated);
}

bool ScrollView::scrollsHorizontally() const
{
    return contentSize_.width + contentInset_.left + contentInset_.right > bounds().width() + kEpsilon ||
           (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::scrollsVertically() const
{
    return contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height() + kEpsilon ||
           (bounces_ && alwaysBounceVertical_);
}

// The offset is taken as given, without clamping to the content. A running motion is dropped
// first, without its end hook, or its next tick would move the content away again. When the offset
// is already reached, no animation starts and `onEndScrollingAnimation` does not run.
void ScrollView::setContentOffset(Point offset, Animated animated)
{
    stopScrolling();
    if (!isAnimated(animated) || offset == contentOffset()) {
        applyContentOffset(offset);
        return;
    }
    Motion motion;
    motion.from = contentOffset();
    motion.to = offset;
    startMotion(motion);
}

// The hooks run after the bounds have moved, so they read the new offset; an unchanged offset runs
// none.
void ScrollView::applyContentOffset(Point offset)
{
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    contentOffsetDidChange();
    if (onScroll) onScroll(*this);
}

void ScrollView::stopScrolling()
{
    if (!motion_) return;
    frames_.reset();
    motion_.reset();
}

void ScrollView::handlePan()
{
    switch (pan_->state()) {
        case GestureState::Began:
            stopScrolling();
            dragging_ = true;
            // Later offsets are worked out from this start and the whole translation, not step by
            // step; otherwise the rubber band's resistance would be applied again to an offset it
            // had already reduced.
            dragStartOffset_ = contentOffset();
            if (onBeginDragging) onBeginDragging(*this);
            [[fallthrough]];
        case GestureState::Changed: {
            if (!dragging_) return;
            const Point translation = pan_->translationInView(this);
            const Point minimum = minimumContentOffset();
            const Point maximum = maximumContentOffset();
            Point offset = dragStartOffset_;
            if (scrollsHorizontally())
                offset.x = rubberBanded(dragStartOffset_.x - translation.x, minimum.x, maximum.x, bounces_);
            if (scrollsVertically())
                offset.y = rubberBanded(dragStartOffset_.y - translation.y, minimum.y, maximum.y, bounces_);
            applyContentOffset(offset);
            break;
        }
        case GestureState::Ended:
            if (dragging_) endDrag(pan_->velocityInView(this));
            break;
        case GestureState::Cancelled:
            // With no velocity there is no glide, but content past an edge still returns and
            // paging still settles on a page.
            if (dragging_) endDrag({});
            break;
        default:
            break;
    }
}

Point ScrollView::pageOffset(Point fingerVelocity) const
{
    const Point offset = contentOffset();
    const Point minimum = minimumContentOffset();
    const Point maximum = maximumContentOffset();
    Point target = clampedOffset(offset);
    if (scrollsHorizontally())
        target.x = pageTarget(offset.x, bounds().width(), fingerVelocity.x, minimum.x, maximum.x);
    if (scrollsVertically()) target.y = pageTarget(offset.y, bounds().height(), fingerVelocity.y, minimum.y, maximum.y);
    return target;
}

void ScrollView::endDrag(Point fingerVelocity)
{
    dragging_ = false;
    const Point offset = contentOffset();
    Motion motion;
    motion.afterDrag = true;
    motion.from = offset;
    if (pagingEnabled_) {
        motion.to = pageOffset(fingerVelocity);
    } else if (const Point clamped = clampedOffset(offset); clamped != offset) {
        motion.to = clamped;
    } else {
        motion.decaying = true;
        // The offset moves against the finger; an axis that does not scroll gets no speed.
        motion.velocity = {scrollsHorizontally() ? -fingerVelocity.x : 0, scrollsVertically() ? -fingerVelocity.y : 0};
    }
    const bool moves =
        motion.decaying ? std::hypot(motion.velocity.x, motion.velocity.y) >= kMinimumSpeed : motion.to != offset;
    // The motion starts before the hook is told, so a hook that calls `setContentOffset` replaces
    // this motion instead of being overridden by it.
    if (moves) startMotion(motion);
    if (onEndDragging) onEndDragging(*this, moves);
}

void ScrollView::startMotion(Motion motion)
{
    stopScrolling();
    // A weak reference keeps the subscription from holding the view alive; each tick locks it for
    // the length of the call.
    const std::weak_ptr<View> weak = weak_from_this();
    if (weak.expired()) {
        // Not owned by a shared pointer: no tick could reach it safely, so arrive at once.
        if (!motion.decaying) applyContentOffset(motion.to);
        return;
    }
    motion.start = now();
    motion.serial = ++motionSerial_;
    motion_ = motion;
    frames_ = FrameClock::main().subscribe([weak](Milliseconds frameTime) {
        if (auto self = weak.lock()) static_cast<ScrollView&>(*self).tick(frameTime);
    });
}

void ScrollView::tick(Milliseconds time)
{
    if (!motion_) return;
    // A hook may replace this motion with another; only this one's end is handled here.
    const std::uint64_t running = motion_->serial;
    const auto stillRunning = [&] { return motion_ && motion_->serial == running; };
    if (!motion_->decaying) {
        const double progress =
            std::clamp(static_cast<double>(time - motion_->start) / kScrollAnimationDuration, 0.0, 1.0);
        // Fast at first, then slowing: halfway through the time, 1 - 0.5³ = 0.875 of the way is
        // done.
        const double eased = 1 - std::pow(1 - progress, 3);
        const Point target = motion_->to;
        // The last step applies the target itself, so that rounding cannot leave the content
        // slightly off.
        applyContentOffset(progress >= 1 ? target : motion_->from + (target - motion_->from) * eased);
        if (stillRunning() && progress >= 1) finishMotion();
        return;
    }

    // The decay in closed form, so that the content travels the same way at any pace of
    // frames: `e` milliseconds after the release the speed is v·rᵉ and the content has
    // moved v·(rᵉ − 1)/ln r. It comes to rest where the speed falls below kMinimumSpeed.
    const double logRate = std::log(kDecelerationRate);
    // Velocity is per second but time is in milliseconds, hence the division by 1000.
    const auto travelled = [&](double milliseconds) {
        return (std::pow(kDecelerationRate, milliseconds) - 1) / logRate / 1000;
    };
    Point velocity = motion_->velocity;  // at the release, of the axes still moving
    const double speed = std::hypot(velocity.x, velocity.y);
    // Solves speed·rᵉ = `kMinimumSpeed` for e. A speed already at or below the minimum rests at 0,
    // which also avoids dividing by zero.
    const double restsAt = speed > kMinimumSpeed ? std::log(kMinimumSpeed / speed) / logRate : 0;
    const double elapsed = std::min(static_cast<double>(std::max<Milliseconds>(time - motion_->start, 0)), restsAt);
    // Adds the distance between two points of the curve, the last tick's and this one's, so the
    // travel does not depend on how many frames came between.
    const Point offset = contentOffset() + velocity * (travelled(elapsed) - travelled(motion_->decayed));
    motion_->decayed = elapsed;
    const Point clamped = clampedOffset(offset);
    // The content stops at an edge it runs into.
    if (clamped.x != offset.x) velocity.x = 0;
    if (clamped.y != offset.y) velocity.y = 0;
    // Stored before the offset is applied, because a hook run from there may clear or replace
    // `motion_`.
    motion_->velocity = velocity;
    applyContentOffset(clamped);
    if (stillRunning() && (elapsed >= restsAt || (velocity.x == 0 && velocity.y == 0))) finishMotion();
}

bool ScrollView::scrollWheel(Point delta)
{
    if (!scrollEnabled_ || dragging_) return false;
    const Point along{delta.x != 0 && scrollsHorizontally() ? delta.x : 0,
                      delta.y != 0 && scrollsVertically() ? delta.y : 0};
    if (along.x == 0 && along.y == 0) return false;
    if (pagingEnabled_) return turnPageByWheel(along);
    stopScrolling();
    applyContentOffset(clampedOffset(clampedOffset(contentOffset()) + along));
    return true;
}

bool ScrollView::turnPageByWheel(Point delta)
{
    const Milliseconds time = now();
    if (time - lastWheelTime_ >= kWheelGestureGap) {
        wheelTravel_ = {};
        wheelTurnedPage_ = false;
    }
    lastWheelTime_ = time;
    if (wheelTurnedPage_) return true;
    wheelTravel_ = wheelTravel_ + delta;
    const bool acrossX = std::abs(wheelTravel_.x) >= kWheelPageDistance;
    const bool acrossY = std::abs(wheelTravel_.y) >= kWheelPageDistance;
    if (!acrossX && !acrossY) return true;
    wheelTurnedPage_ = true;
    // As a release that flicks the content that way: the next page in that direction.
    const auto flick = [](bool across, double travel) { return across ? (travel > 0 ? -2 : 2) * kPageTurnSpeed : 0; };
    setContentOffset(pageOffset({flick(acrossX, wheelTravel_.x), flick(acrossY, wheelTravel_.y)}), Animated::Yes);
    return true;
}

void ScrollView::finishMotion()
{
    // Read before `stopScrolling` clears the motion, which must be set on entry. Clearing comes
    // before the hooks, so a motion started by a hook is not wiped out.
    const bool afterDrag = motion_->afterDrag;
    stopScrolling();
    if (afterDrag) {
        if (onEndDecelerating) onEndDecelerating(*this);
    } else if (onEndScrollingAnimation) {
        onEndScrollingAnimation(*this);
    }
}

}  // namespace platform
