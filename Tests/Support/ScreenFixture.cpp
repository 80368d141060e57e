/*
 * Drives a real window by hand on virtual time, so a test decides when anything happens. Taps,
 * swipes and keys go into the window, then the queue's due tasks run and a layout pass follows,
 * which leaves a settled tree to look at. The overloads that take a view turn it into a point and
 * hand over to the point versions. Searches walk the tree down from the window through one
 * recursive collector. The queue and the device are process-wide, so they are set before the
 * window is made, and put back after it is gone.
 */
#include "Support/ScreenFixture.h"

#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Controls/TabBarButton.h"
#include "Platform/UI/Controls/TabBarItem.h"

namespace testing_support {

using namespace platform;

ScreenFixture::ScreenFixture(const DevicePreset& device) : queue_(std::make_shared<VirtualMainQueue>())
{
    MainQueue::install(queue_);
    Screen::setDevice(device);
    window_ = std::make_shared<Window>();
    window_->setFrame(Screen::main().bounds());
    window_->makeKeyAndVisible();
}

ScreenFixture::~ScreenFixture()
{
    // The root goes while the virtual queue is still installed, so what its removal posts there is
    // run by the advance below.
    window_->setRoot(nullptr);
    // Deferred releases and transitions still pending run now, inside this fixture.
    queue_->advance(10'000);
    // Animation keeps its ticking task on this queue; nothing may outlive it.
    Animation::removeAllAnimations();
    queue_->runDueTasks();
    window_.reset();
    MainQueue::install(nullptr);
    queue_.reset();
    Screen::setDevice(DevicePreset::defaultPreset());
    TabBarItem::resetAppearance();
}

void ScreenFixture::setRoot(std::shared_ptr<ViewController> root)
{
    window_->setRoot(std::move(root));
    layout();
}

void ScreenFixture::layout()
{
    window_->layoutIfNeeded();
}

void ScreenFixture::advance(Milliseconds ms)
{
    queue_->advance(ms);
    layout();
}

void ScreenFixture::runDueTasks()
{
    queue_->runDueTasks();
    layout();
}

void ScreenFixture::sendTouch(TouchPhase phase, Point point)
{
    // A touch down takes a new id and the later phases reuse it: the first gesture runs under 1,
    // the next under 2. A move or end sent before any touch down would carry 0.
    if (phase == TouchPhase::Began) currentTouchId_ = nextTouchId_++;
    window_->sendTouch({currentTouchId_, phase, point, queue_->now()});
}

View* ScreenFixture::tap(Point point)
{
    layout();
    // Found before the touch is sent, because the touch may change the tree. The fixture does not
    // keep the view alive for the caller.
    View* hit = window_->hitTest(window_->convertFromWindow(point));
    sendTouch(TouchPhase::Began, point);
    sendTouch(TouchPhase::Ended, point);
    runDueTasks();
    return hit;
}

bool ScreenFixture::key(platform::Key key, platform::KeyModifiers modifiers)
{
    const bool handled = window_->sendKey({key, modifiers});
    runDueTasks();
    layout();
    return handled;
}

View* ScreenFixture::tap(const View& view)
{
    // The centre is right only after layout. What gets the touch is whatever lies on top at that
    // point, not necessarily `view`.
    layout();
    return tap(view.convertToWindow(view.bounds().center()));
}

void ScreenFixture::swipe(Point from, SwipeDirection direction, double distance)
{
    // A tenth of the way. For 300 points to the left it is (-30, 0), and one step each 15 ms makes
    // 2 points per millisecond.
    Point step;
    switch (direction) {
        case SwipeDirection::Left:
            step = {-distance / 10, 0};
            break;
        case SwipeDirection::Right:
            step = {distance / 10, 0};
            break;
        case SwipeDirection::Up:
            step = {0, -distance / 10};
            break;
        case SwipeDirection::Down:
            step = {0, distance / 10};
            break;
        default:
            break;
    }
    layout();
    Point at = from;
    sendTouch(TouchPhase::Began, at);
    for (int index = 0; index < 10; ++index) {
        // Moves the clock without a layout pass, so the tree is not laid out by the fixture
        // between two moves.
        queue_->advance(15);
        at = at + step;
        sendTouch(TouchPhase::Moved, at);
    }
    sendTouch(TouchPhase::Ended, at);
    runDueTasks();
}

void ScreenFixture::swipe(const View& view, SwipeDirection direction, double distance)
{
    layout();
    swipe(view.convertToWindow(view.bounds().center()), direction, distance);
}

namespace {
void collect(View& view, const std::function<bool(const View&)>& matches, std::vector<View*>& found)
{
    // A parent comes before its children, so the front of the result is the outermost match.
    if (matches(view)) found.push_back(&view);
    for (View* child : subviewsInDrawingOrder(view)) collect(*child, matches, found);
}
}  // namespace

std::vector<View*> ScreenFixture::findAll(const std::function<bool(const View&)>& matches) const
{
    std::vector<View*> found;
    collect(*window_, matches, found);
    return found;
}

View* ScreenFixture::findById(const std::string& identifier) const
{
    // Hidden views are found too; isVisible is the separate question.
    const auto found = findAll([&](const View& view) { return view.accessibilityIdentifier() == identifier; });
    return found.empty() ? nullptr : found.front();
}

View* ScreenFixture::findByText(const std::string& text) const
{
    // An empty `text` finds the first view that shows none, since textOf answers an empty string
    // for other kinds of view.
    const auto found = findAll([&](const View& view) { return textOf(view) == text; });
    return found.empty() ? nullptr : found.front();
}

std::string ScreenFixture::textOf(const View& view)
{
    if (const auto* label = dynamic_cast<const Label*>(&view)) return label->text();
    if (const auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    if (const auto* item = dynamic_cast<const TabBarButton*>(&view)) return item->title();
    return {};
}

bool ScreenFixture::isVisible(const View& view)
{
    // Alpha is tested view by view and not multiplied: two nested views at 0.05 pass, though
    // together they show 0.0025.
    for (const View* current = &view; current; current = current->superview()) {
        if (current->isHidden() || current->alpha() < 0.01) return false;
    }
    return view.window() != nullptr;
}

}  // namespace testing_support
