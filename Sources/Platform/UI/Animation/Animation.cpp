/*
 * Runs a block of view changes with a recorder installed, then turns the recorded changes into
 * tracks, each moving one property of one view from its old to its new value. The tracks of one
 * block share a group, which holds the options, the start time and the completion. On a frame,
 * tick works out progress from the frame's time, writes the blended values to the views'
 * presentation and drops tracks that have ended. A group without tracks is removed and its
 * completion is run or posted. The frame subscription is dropped with the last group.
 */
#include "Platform/UI/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>
#include <vector>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/QueueFrameSource.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

static_assert(Animation::kTickInterval == QueueFrameSource::kInterval,
              "the tick interval is the frame interval of the main queue");

namespace {

using Value = std::variant<Point, Rect, AffineTransform, double, Color>;

// Each property must give the same variant alternative here, in presentedValue and in
// BlockRecorder, because as and interpolate fetch it with std::get, which throws on a mismatch.
Value modelValue(const View& view, AnimatableProperty property)
{
    switch (property) {
        case AnimatableProperty::Center:
            return view.center();
        case AnimatableProperty::Bounds:
            return view.bounds();
        case AnimatableProperty::Transform:
            return view.transform();
        case AnimatableProperty::Alpha:
            return view.alpha();
        case AnimatableProperty::BackgroundColor:
            return view.backgroundColor();
        case AnimatableProperty::BorderColor:
            return view.borderColor();
    }
    return 0.0;
}

// Empty when nothing is presented for the property, which tells animate to start from the recorded
// old value.
std::optional<Value> presentedValue(const View& view, AnimatableProperty property)
{
    const PresentationState& presented = view.presentation();
    switch (property) {
        case AnimatableProperty::Center:
            if (presented.center) return *presented.center;
            break;
        case AnimatableProperty::Bounds:
            if (presented.bounds) return *presented.bounds;
            break;
        case AnimatableProperty::Transform:
            if (presented.transform) return *presented.transform;
            break;
        case AnimatableProperty::Alpha:
            if (presented.alpha) return *presented.alpha;
            break;
        case AnimatableProperty::BackgroundColor:
            if (presented.backgroundColor) return *presented.backgroundColor;
            break;
        case AnimatableProperty::BorderColor:
            if (presented.borderColor) return *presented.borderColor;
            break;
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> as(const std::optional<Value>& value)
{
    if (!value) return std::nullopt;
    return std::get<T>(*value);
}

// An empty value clears the presentation, so that the view shows its model value again. Both
// setting and clearing change what is on screen, hence the display request in either case.
void setPresented(View& view, AnimatableProperty property, const std::optional<Value>& value)
{
    PresentationState& presented = view.presentation();
    switch (property) {
        case AnimatableProperty::Center:
            presented.center = as<Point>(value);
            break;
        case AnimatableProperty::Bounds:
            presented.bounds = as<Rect>(value);
            break;
        case AnimatableProperty::Transform:
            presented.transform = as<AffineTransform>(value);
            break;
        case AnimatableProperty::Alpha:
            presented.alpha = as<double>(value);
            break;
        case AnimatableProperty::BackgroundColor:
            presented.backgroundColor = as<Color>(value);
            break;
        case AnimatableProperty::BorderColor:
            presented.borderColor = as<Color>(value);
            break;
    }
    view.setNeedsDisplay();
}

double mix(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

// With a spring, p can pass 1, and geometry then runs beyond its target: from 100 to 200, a p of
// 1.1 gives 210. Both values must hold the same alternative.
Value interpolate(const Value& from, const Value& to, double p)
{
    return std::visit(
        [&](const auto& start) -> Value {
            using T = std::decay_t<decltype(start)>;
            const T& end = std::get<T>(to);
            if constexpr (std::is_same_v<T, Point>) {
                return Point{mix(start.x, end.x, p), mix(start.y, end.y, p)};
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect{mix(start.x(), end.x(), p), mix(start.y(), end.y(), p), mix(start.width(), end.width(), p),
                            mix(start.height(), end.height(), p)};
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                // The six entries are blended one by one, not as an angle and a scale.
                return AffineTransform{mix(start.a, end.a, p), mix(start.b, end.b, p),   mix(start.c, end.c, p),
                                       mix(start.d, end.d, p), mix(start.tx, end.tx, p), mix(start.ty, end.ty, p)};
            } else if constexpr (std::is_same_v<T, double>) {
                return std::clamp(mix(start, end, p), 0.0, 1.0);  // only alpha is a plain number
            } else {
                const Color c = Color::interpolate(start, end, p);
                // Colour channels are cut to 0 to 1 like alpha, because a spring can carry p past
                // the ends.
                auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
                return Color{unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha)};
            }
        },
        from);
}

// A cubic Bézier timing curve through (0, 0) and (1, 1), as animation curves are defined.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    // One coordinate of the curve at t, for end points 0 and 1 and the control values a1 and a2.
    auto sample = [](double a1, double a2, double t) {
        return 3 * a1 * t * (1 - t) * (1 - t) + 3 * a2 * t * t * (1 - t) + t * t * t;
    };
    double low = 0, high = 1, t = x;
    // Bisects for the t whose x coordinate matches the input, with x itself as first guess. This
    // relies on x rising with t, which holds while x1 and x2 lie in 0 to 1. For EaseInOut at 0.5
    // the first guess already fits: 0.1575 + 0.2175 + 0.125 = 0.5, and the y coordinate there is
    // 0.5 too.
    for (int iteration = 0; iteration < 40; ++iteration) {
        const double value = sample(x1, x2, t);
        if (std::abs(value - x) < 1e-7) break;
        if (value < x) {
            low = t;
        } else {
            high = t;
        }
        t = (low + high) / 2;
    }
    return sample(y1, y2, t);
}

double curveProgress(AnimationCurve curve, double t)
{
    switch (curve) {
        case AnimationCurve::Linear:
            return t;
        case AnimationCurve::EaseIn:
            return cubicBezier(0.42, 0, 1, 1, t);
        case AnimationCurve::EaseOut:
            return cubicBezier(0, 0, 0.58, 1, t);
        case AnimationCurve::EaseInOut:
            return cubicBezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

// The damped oscillator's position from 0 towards 1 after `seconds`, tuned so that it is
// within 0.1 % of the target at `duration`.
double springProgress(const SpringParameters& spring, double duration, double seconds)
{
    // The floor keeps the division by zeta below finite for a damping ratio of zero or less.
    const double zeta = std::max(0.05, spring.dampingRatio);
    // e^-6.91 is 0.1 %; without oscillation the (1 + ωt) factor of the slow mode needs more.
    const double decay = (zeta < 1 ? 6.91 : 9.23) / std::max(duration, 1e-3);
    const double velocity = spring.initialVelocity;
    double offset = 0;  // position minus target; starts at -1
    if (zeta < 1) {
        // Dividing by zeta makes the envelope exp(-decay * seconds) whatever the damping. For a
        // duration of 0.5 s decay is 13.82, so at 0.5 s the exponent is -6.91.
        const double omega = decay / zeta;
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        // Chosen so that the motion starts at the initial velocity: the slope at time 0 is zeta *
        // omega + b * damped.
        const double b = (velocity - zeta * omega) / damped;
        offset = std::exp(-zeta * omega * seconds) * (-std::cos(damped * seconds) + b * std::sin(damped * seconds));
    } else if (zeta == 1) {
        // Without an initial velocity the offset at the duration is -(1 + 9.23) * e^-9.23, about
        // -0.001.
        const double omega = decay;
        offset = std::exp(-omega * seconds) * (-1 + (velocity - omega) * seconds);
    } else {
        const double root = std::sqrt(zeta * zeta - 1);
        // The slow mode fades at the rate omega * (zeta - root), which this makes equal to decay;
        // the fast mode is gone sooner.
        const double omega = decay / (zeta - root);
        const double slow = -omega * (zeta - root), fast = -omega * (zeta + root);
        // The two coefficients follow from the start: they add up to -1, the first offset, and the
        // slope at time 0 is the initial velocity.
        const double cFast = (velocity + slow) / (fast - slow);
        const double cSlow = -1 - cFast;
        offset = cSlow * std::exp(slow * seconds) + cFast * std::exp(fast * seconds);
    }
    return 1 + offset;
}

// What the tracks of one animate call share. The tracks member counts the entries of tracks_ that
// point here, so code that adds or erases a track must adjust it; at 0 settleGroups completes the
// group. A single track lost to a takeover, a removal or a vanished view sets interrupted, and the
// completion then gets false.
struct Group {
    AnimationOptions options;
    Milliseconds start = 0;
    std::function<void(bool)> completion;
    int tracks = 0;
    bool interrupted = false;

    [[nodiscard]] Milliseconds durationMilliseconds() const
    {
        // Whole milliseconds, to compare with frame times: 0.25 s becomes 250, and a negative
        // duration counts as 0.
        return static_cast<Milliseconds>(std::llround(std::max(0.0, options.duration) * 1000));
    }
    [[nodiscard]] double progress(Milliseconds elapsed) const
    {
        const double seconds = static_cast<double>(elapsed) / 1000;
        if (options.spring) return springProgress(*options.spring, options.duration, seconds);
        // tick asks for progress only while elapsed is at least 0 and below the duration, so the
        // divisor is never 0 here. At 100 ms of 250 the curve gets 0.4.
        return curveProgress(options.curve, static_cast<double>(elapsed) / static_cast<double>(durationMilliseconds()));
    }
};

// At most one track exists for a view and property, because animate takes over the running one
// before it adds its own.
struct Track {
    std::weak_ptr<View> view;
    const View* identity;  // for finding the track of a view that may be going away
    AnimatableProperty property;
    Value from;
    Value to;
    std::shared_ptr<Group> group;
};

// The raw view pointer is dereferenced after the block has returned, so a view changed inside a
// block must still exist when the block ends.
struct Change {
    View* view;
    AnimatableProperty property;
    Value from;
};

// Collects the changes of one animation block.
class BlockRecorder final : public AnimationRecorder {
public:
    void recordCenter(View& view, Point from) override { record(view, AnimatableProperty::Center, from); }
    void recordBounds(View& view, Rect from) override { record(view, AnimatableProperty::Bounds, from); }
    void recordTransform(View& view, AffineTransform from) override
    {
        record(view, AnimatableProperty::Transform, from);
    }
    void recordAlpha(View& view, double from) override { record(view, AnimatableProperty::Alpha, from); }
    void recordBackgroundColor(View& view, Color from) override
    {
        record(view, AnimatableProperty::BackgroundColor, from);
    }
    void recordBorderColor(View& view, Color from) override { record(view, AnimatableProperty::BorderColor, from); }

    std::vector<Change> changes;

private:
    void record(View& view, AnimatableProperty property, Value from)
    {
        // A property changed twice in one block animates from its first old value.
        const bool known = std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
            return change.view == &view && change.property == property;
        });
        if (!known) changes.push_back({&view, property, std::move(from)});
    }
};

class Animator {
public:
    static Animator& shared()
    {
        static Animator animator;
        return animator;
    }

    // Runs once, on the first use of shared(), so the touch hold is registered a single time and
    // before there are tracks.
    Animator() { Window::addTouchHold(&Animation::isHoldingTouches); }

    void animate(const AnimationOptions& options, const std::function<void()>& changes,
                 std::function<void(bool)> completion)
    {
        BlockRecorder recorder;
        // Blocks can nest: the inner call installs its own recorder and puts the outer one back,
        // so a change is recorded only by the innermost block.
        AnimationRecorder* outer = AnimationRecorder::current();
        AnimationRecorder::setCurrent(&recorder);
        if (changes) changes();
        AnimationRecorder::setCurrent(outer);

        auto group = std::make_shared<Group>();
        group->options = options;
        // The delay is a start in the future; until then tick sees a negative elapsed time and
        // leaves the view alone.
        group->start = now() + static_cast<Milliseconds>(std::llround(std::max(0.0, options.delay) * 1000));
        group->completion = std::move(completion);
        const bool immediate = options.duration <= 0 && options.delay <= 0;

        for (Change& change : recorder.changes) {
            View& view = *change.view;
            std::optional<Value> from = presentedValue(view, change.property);
            // A running animation is continued from the screen: if alpha is at 0.6 on its way from
            // 1 to 0, a new change to 1 starts at 0.6, not at the recorded 0. takeOver stands
            // first in the condition because it must run even when nothing is presented.
            if (takeOver(view, change.property) == 0 || !from) from = change.from;
            const Value to = modelValue(view, change.property);
            // No track is needed when nothing would move, and a view that no shared_ptr owns
            // cannot be followed weakly, so its change applies at once. The presentation is
            // cleared because takeOver leaves the last blended value in place.
            if (immediate || *from == to || !view.weak_from_this().lock()) {
                setPresented(view, change.property, std::nullopt);
                continue;
            }
            // Without this the view would show its new model value until the first tick that moves
            // it, which with a delay comes much later.
            setPresented(view, change.property, from);
            tracks_.push_back({view.weak_from_this(), &view, change.property, *from, to, group});
            ++group->tracks;
        }

        if (group->tracks == 0) {
            // No frame would ever settle a group without tracks, so it completes here, with true
            // and without waiting for the duration or delay.
            postCompletion(group, true);
        } else {
            // Added only after the loop: takeOver settles groups, and would drop this one while it
            // has no tracks yet.
            groups_.push_back(group);
            subscribeToFrames();
        }
    }

    [[nodiscard]] bool isHoldingTouches(const View& view) const
    {
        return std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& track) {
            return track.identity == &view && !track.group->options.allowUserInteraction;
        });
    }
    [[nodiscard]] bool isAnimating() const { return !groups_.empty(); }
    [[nodiscard]] bool isAnimating(const View& view) const
    {
        return std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& track) { return track.identity == &view; });
    }

    void removeAll(const View* view)
    {
        std::vector<Track> removed;
        // Tracks to keep go to the front in their old order. A null view keeps none, which is how
        // all animations are removed.
        auto split = std::stable_partition(tracks_.begin(), tracks_.end(),
                                           [&](const Track& track) { return view && track.identity != view; });
        removed.assign(std::make_move_iterator(split), std::make_move_iterator(tracks_.end()));
        tracks_.erase(split, tracks_.end());
        for (Track& track : removed) {
            // A track whose view is gone has nothing to clear but must still be counted down, or
            // its group would never settle.
            if (auto alive = track.view.lock()) setPresented(*alive, track.property, std::nullopt);
            track.group->interrupted = true;
            --track.group->tracks;
        }
        settleGroups(/*postCompletions=*/true);
    }

private:
    [[nodiscard]] static Milliseconds now() { return MainQueue::main().clock().monotonicMilliseconds(); }

    // Removes the running track of this property; answers how many there were.
    int takeOver(const View& view, AnimatableProperty property)
    {
        int count = 0;
        for (auto it = tracks_.begin(); it != tracks_.end();) {
            if (it->identity == &view && it->property == property) {
                // Losing one track is enough for a false completion, though the group's other
                // tracks run on to their own end first.
                it->group->interrupted = true;
                --it->group->tracks;
                it = tracks_.erase(it);
                ++count;
            } else {
                ++it;
            }
        }
        if (count > 0) settleGroups(/*postCompletions=*/true);
        return count;
    }

    static void postCompletion(const std::shared_ptr<Group>& group, bool finished)
    {
        if (!group->completion) return;
        // Taken out of the group before it is posted, so that it cannot run a second time.
        auto completion = std::move(group->completion);
        group->completion = nullptr;
        MainQueue::main().post([completion = std::move(completion), finished] { completion(finished); });
    }

    // Drops the groups without tracks and completes them (posted, or collected into `done`).
    void settleGroups(bool postCompletions, std::vector<std::shared_ptr<Group>>* done = nullptr)
    {
        for (auto it = groups_.begin(); it != groups_.end();) {
            if ((*it)->tracks > 0) {
                ++it;
                continue;
            }
            // tick collects the groups instead, because it calls their completions itself within
            // the frame.
            if (postCompletions || !done) {
                postCompletion(*it, !(*it)->interrupted);
            } else {
                done->push_back(*it);
            }
            it = groups_.erase(it);
        }
        // Frames stop with the last group; the next animate that starts a track subscribes again.
        if (groups_.empty()) frames_.reset();
    }

    void subscribeToFrames()
    {
        // Subscribing again, rather than keeping a running subscription, lets the source
        // check that its frames still come (a test may have installed another main queue).
        FrameClock::Subscription next =
            FrameClock::main().subscribe([this](Milliseconds frameTime) { tick(frameTime); });
        frames_ = std::move(next);
    }

    void tick(Milliseconds time)
    {
        for (auto it = tracks_.begin(); it != tracks_.end();) {
            Track& track = *it;
            const Group& group = *track.group;
            auto view = track.view.lock();
            const Milliseconds elapsed = time - group.start;
            // The last step is not blended: clearing the presentation reveals the model value,
            // which the block has already set to the target. With 250 ms and frames every 16 ms,
            // the frame at 240 still blends and the one at 256 ends the track.
            if (!view || elapsed >= group.durationMilliseconds()) {
                if (view) {
                    setPresented(*view, track.property, std::nullopt);
                } else {
                    track.group->interrupted = true;
                }
                --track.group->tracks;
                it = tracks_.erase(it);
                continue;
            }
            if (elapsed >= 0)
                setPresented(*view, track.property, interpolate(track.from, track.to, group.progress(elapsed)));
            ++it;
        }
        std::vector<std::shared_ptr<Group>> done;
        settleGroups(/*postCompletions=*/false, &done);
        // Completions come last, when tracks_ and groups_ are up to date and no loop over them is
        // running, because a completion may start or remove animations and so change both.
        for (const auto& group : done) {
            if (!group->completion) continue;
            auto completion = std::move(group->completion);
            group->completion = nullptr;
            completion(!group->interrupted);
        }
    }

    std::vector<Track> tracks_;
    std::vector<std::shared_ptr<Group>> groups_;
    FrameClock::Subscription frames_;
};

}  // namespace

void Animation::animate(const AnimationOptions& options, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion)
{
    Animator::shared().animate(options, changes, std::move(completion));
}

void Animation::animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion)
{
    AnimationOptions options;
    options.duration = duration;
    animate(options, changes, std::move(completion));
}

bool Animation::isHoldingTouches(const View& view)
{
    return Animator::shared().isHoldingTouches(view);
}

bool Animation::isAnimating()
{
    return Animator::shared().isAnimating();
}

bool Animation::isAnimating(const View& view)
{
    return Animator::shared().isAnimating(view);
}

void Animation::removeAll(View& view)
{
    Animator::shared().removeAll(&view);
}

void Animation::removeAllAnimations()
{
    Animator::shared().removeAll(nullptr);
}

}  // namespace platform
