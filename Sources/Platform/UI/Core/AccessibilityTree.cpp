#include "Platform/UI/Core/AccessibilityTree.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Touch.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {

// Below this opacity a view shows nothing and takes no touches.
constexpr double kTransparentAlpha = 0.01;
// Frames that differ by less than this still count as the same edge.
constexpr double kEdgeTolerance = 0.5;
// The touches of actions are numbered apart from the host's mouse and fingers.
constexpr std::uint64_t kFirstActionTouchId = std::uint64_t{1} << 62;

struct FocusState {
    // Weak, so the focus does not keep a removed view alive; it reads as no focus once the view is
    // gone.
    std::weak_ptr<View> view;
    std::function<void(View*)> listener;
};

FocusState& focusState()
{
    static FocusState state;
    return state;
}

bool isLeaf(AccessibilityRole role)
{
    switch (role) {
        case AccessibilityRole::Label:
        case AccessibilityRole::Image:
        case AccessibilityRole::Button:
        case AccessibilityRole::ToggleButton:
        case AccessibilityRole::PageTab:
        case AccessibilityRole::MenuItem:
            return true;
        default:
            return false;
    }
}

bool isShown(const View& view)
{
    return !view.isHidden() && view.presentedAlpha() > kTransparentAlpha;
}

bool spans(const Rect& outer, const Rect& inner)
{
    // One blocker must span the whole frame by itself. An outer left edge at 10.4 still covers an
    // inner one at 10, within the half-point tolerance.
    return outer.minX() <= inner.minX() + kEdgeTolerance && outer.maxX() >= inner.maxX() - kEdgeTolerance &&
           outer.minY() <= inner.minY() + kEdgeTolerance && outer.maxY() >= inner.maxY() - kEdgeTolerance;
}

// Reading order: top to bottom, then left to right, whatever order the views were
// added or reused in.
void sortForReading(std::vector<AccessibilityElement>& elements)
{
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
        // Rounding first puts tops of 10.2 and 10.4 in the same row, to be ordered by their left
        // edges. Comparing with a tolerance instead would not give the consistent ordering that
        // the sort requires. Ties keep their drawing order.
        const double ay = std::round(a.frame.minY());
        const double by = std::round(b.frame.minY());
        if (ay != by) return ay < by;
        return std::round(a.frame.minX()) < std::round(b.frame.minX());
    });
}

// Builds the elements of one window: first every shown view in drawing order, to know
// which views lie above which, then the elements.
class Builder {
public:
    explicit Builder(Window* window) : window_(window)
    {
        // Without a window nothing is indexed, and isCovered then answers false for each view.
        if (window_) index(*window_, true);
    }

    void collect(View& view, const Rect& clip, std::vector<AccessibilityElement>& into)
    {
        // A view hidden from assistive tools is skipped with its subtree here, yet index has still
        // counted it, so it can cover others.
        if (!isShown(view) || view.accessibilityElementsHidden()) return;
        const Rect frame = view.convertRectToWindow(view.bounds());
        if (isCovered(view, frame)) return;
        // The clip narrows even for a view without a role, so its children are cut as they are on
        // screen.
        const Rect childClip = view.clipsToBounds() ? clip.intersection(frame) : clip;
        const AccessibilityRole role = view.accessibilityRole();
        if (role == AccessibilityRole::None) {
            // The children go into the caller's list, as if they were direct children of the
            // nearest ancestor with a role, and are sorted there.
            for (View* child : subviewsInDrawingOrder(view)) collect(*child, childClip, into);
            return;
        }
        const Rect visible = clip.intersection(frame);
        // An element with no visible part is dropped along with its subtree. A view without a role
        // has returned before this test, so its children are judged by their own frames.
        if (visible.isEmpty()) return;
        AccessibilityElement element = describe(view, role, visible);
        if (role == AccessibilityRole::Label && element.name.empty()) return;
        if (!isLeaf(role)) {
            for (View* child : subviewsInDrawingOrder(view)) collect(*child, childClip, element.children);
            sortForReading(element.children);
        }
        into.push_back(std::move(element));
    }

    static AccessibilityElement describe(View& view, AccessibilityRole role, const Rect& frame)
    {
        AccessibilityElement element;
        element.view = &view;
        element.handle = view.weak_from_this();
        element.role = role;
        element.name = view.accessibilityLabel();
        element.traits = view.accessibilityTraits();
        element.focused = AccessibilityTree::focusedView() == &view;
        element.frame = frame;
        return element;
    }

private:
    struct Placement {
        std::size_t order = 0;
        // One past the order of the last view of its subtree.
        std::size_t subtreeEnd = 0;
    };
    struct Blocker {
        std::size_t order = 0;
        Rect frame;
    };

    void index(View& view, bool ancestorsTakeTouches)
    {
        if (!isShown(view)) return;
        // A parent takes its number before its children, and blockers are appended in that same
        // order, which keeps the list sorted for the binary search in isCovered.
        const std::size_t order = next_++;
        const bool takesTouches = ancestorsTakeTouches && view.isUserInteractionEnabled();
        const Color background = view.presentedBackgroundColor();
        const bool opaque = view.presentedAlpha() >= 1 && background.alpha >= 1 && view.cornerRadius() <= 0;
        // A view blocks what lies below it by taking its touches or by hiding it. Turning off
        // interaction on an ancestor removes the first reason for the whole subtree, but an opaque
        // background still counts.
        if (takesTouches || opaque) blockers_.push_back({order, view.convertRectToWindow(view.bounds())});
        for (View* child : subviewsInDrawingOrder(view)) index(*child, takesTouches);
        // Stored after the children, when next_ is one past the subtree: a view numbered 3 with
        // two childless children, 4 and 5, gets an end of 6.
        placements_[&view] = {order, next_};
    }

    [[nodiscard]] bool isCovered(const View& view, const Rect& frame) const
    {
        const auto found = placements_.find(&view);
        if (found == placements_.end()) return false;
        const std::size_t after = found->second.subtreeEnd;
        // The search starts at the end of the view's own subtree, so its ancestors, its
        // descendants and views drawn earlier are not taken as covering it.
        const auto first =
            std::lower_bound(blockers_.begin(), blockers_.end(), after,
                             [](const Blocker& blocker, std::size_t order) { return blocker.order < order; });
        return std::any_of(first, blockers_.end(), [&](const Blocker& blocker) { return spans(blocker.frame, frame); });
    }

    Window* window_;
    std::size_t next_ = 0;
    std::unordered_map<const View*, Placement> placements_;
    std::vector<Blocker> blockers_;  // in drawing order
};

}  // namespace

AccessibilityElement AccessibilityTree::build(Window& window, std::string name)
{
    Builder builder(&window);
    // The window is described directly and not through collect, so it gets the Frame role and an
    // element whatever its own role or visibility.
    AccessibilityElement root = Builder::describe(window, AccessibilityRole::Frame, window.bounds());
    root.name = std::move(name);
    root.active = Application::shared().state() == ApplicationState::Active;
    for (View* child : subviewsInDrawingOrder(window)) builder.collect(*child, window.bounds(), root.children);
    sortForReading(root.children);
    return root;
}

AccessibilityElement AccessibilityTree::buildSubtree(View& root)
{
    Window* window = root.window();
    Builder builder(window);
    // The whole window is indexed even for a subtree, so views elsewhere can cover it. Outside a
    // window the root's own bounds serve as the clip.
    const Rect clip = window ? window->bounds() : root.convertRectToWindow(root.bounds());
    std::vector<AccessibilityElement> elements;
    builder.collect(root, clip, elements);
    sortForReading(elements);
    // The view is compared as well as the count, because a root without a role may yield exactly
    // one element that belongs to a descendant. That case, and an empty result, get a holder with
    // the role None.
    if (elements.size() == 1 && elements.front().view == &root) return std::move(elements.front());
    AccessibilityElement holder;
    holder.view = &root;
    holder.handle = root.weak_from_this();
    holder.frame = root.convertRectToWindow(root.bounds());
    holder.children = std::move(elements);
    return holder;
}

void AccessibilityTree::setFocus(View* view)
{
    FocusState& state = focusState();
    state.view = view ? view->weak_from_this() : std::weak_ptr<View>();
    if (state.listener) {
        // The focus is stored before the call, so the listener already sees it through
        // focusedView. Calling a copy lets the listener replace itself while it runs.
        const auto listener = state.listener;
        listener(view);
    }
}

View* AccessibilityTree::focusedView()
{
    // The temporary shared pointer ends with this statement, so the result does not own the view
    // and is valid only while something else does.
    return focusState().view.lock().get();
}

void AccessibilityTree::setFocusListener(std::function<void(View*)> listener)
{
    focusState().listener = std::move(listener);
}

bool AccessibilityTree::performAction(View& view)
{
    if (!view.isReachableByTouch()) return false;
    static std::uint64_t nextTouchId = kFirstActionTouchId;
    const auto keepAlive = view.weak_from_this().lock();
    Window* window = view.window();
    Touch touch;
    touch.id = nextTouchId++;
    touch.locationInWindow = view.convertToWindow(view.bounds().center());
    touch.timestamp = MainQueue::main().clock().monotonicMilliseconds();
    touch.phase = TouchPhase::Began;
    window->sendTouch(touch);
    touch.phase = TouchPhase::Ended;
    window->sendTouch(touch);
    return true;
}

}  // namespace platform
