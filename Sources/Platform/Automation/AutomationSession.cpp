#include "Platform/Automation/AutomationSession.h"

#include "Platform/Foundation/StrictJson.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <map>

#include "Platform/Automation/AccessibleNode.h"
#include "Platform/Automation/ViewNode.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/InFlightInput.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Platform/UI/Screens/TabBarController.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

namespace {

std::map<std::string, AutomationSession::Command>& addedCommands()
{
    static std::map<std::string, AutomationSession::Command> commands;
    return commands;
}

// One-line JSON text for use inside error messages. Invalid UTF-8 is replaced, because the default
// handler would throw while the error is being reported.
std::string dumped(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The first container of type T at or below `controller`, depth first.
template <typename T>
T* findContainer(ViewController* controller)
{
    // Callers pass the result of `topViewController()` or a root without checking it, so null has
    // to be accepted here.
    if (!controller) return nullptr;
    // The controller itself is tested before its children, so an outer container wins over one of
    // the same type nested inside it.
    if (auto* found = dynamic_cast<T*>(controller)) return found;
    for (const auto& child : controller->children()) {
        if (auto* found = findContainer<T>(child.get())) return found;
    }
    return nullptr;
}

// Finds the card a swipe without a target should start on. Children are searched before the view
// itself, so a card nested in another card is preferred to the outer one.
View* findTopCard(View& view)
{
    for (View* child : ViewNode::children(view)) {
        // A hidden child is skipped with its whole subtree, since a card below it cannot be on
        // screen either.
        if (child->isHidden()) continue;
        if (View* found = findTopCard(*child)) return found;
    }
    return ViewNode::isTopCard(view) && !view.isHidden() ? &view : nullptr;
}

// Compares with the names from `swipeDirectionName`, so the protocol and the gesture code share
// one spelling. Other text gives nothing, which `perform` turns into a usage error.
std::optional<SwipeDirection> parseDirection(std::string_view text)
{
    for (const auto direction :
         {SwipeDirection::Left, SwipeDirection::Right, SwipeDirection::Up, SwipeDirection::Down}) {
        if (text == swipeDirectionName(direction)) return direction;
    }
    return std::nullopt;
}

// Bounds are in the view's own coordinates while touches are sent in the window's, hence the
// conversion.
Point centreInWindow(const View& view)
{
    return view.convertToWindow(view.bounds().center());
}

}  // namespace

AutomationSession::AutomationSession(Options options) : options_(std::move(options))
{
    // The zero point of `now()` on real time, so `now_ms` counts from the start of the session and
    // not from the system clock's own origin.
    realStart_ = SystemClock().monotonicMilliseconds();
    // Taken over before the sink is installed, so that the earlier lines stay ahead of those
    // captured from here on.
    consoleLines_.swap(options_.earlierConsoleLines);
    if (options_.captureConsole) {
        // The sink holds a bare `this`. The session must therefore stay at its address, which the
        // deleted copy operations ensure, and must remove the sink before it dies.
        Console::setSink([this](const std::string& line) { consoleLines_.push_back(line); });
    }
}

AutomationSession::~AutomationSession()
{
    // Removed only if this session installed it; a sink left behind would write into a destroyed
    // vector.
    if (options_.captureConsole) Console::setSink(nullptr);
}

// Builds a success answer by adding `fields` to `{"ok":true}`. The fields are written second, so
// one named "ok" would replace the flag.
nlohmann::json AutomationSession::okAnswer(nlohmann::json fields)
{
    nlohmann::json answer = {{"ok", true}};
    for (auto& [key, value] : fields.items()) answer[key] = std::move(value);
    return answer;
}

// The shape of every failure: "ok" false and a text meant for the person driving the session.
// `perform` returns it for bad fields as well as for commands that could not be done.
nlohmann::json AutomationSession::errorAnswer(std::string_view message)
{
    return {{"ok", false}, {"error", std::string(message)}};
}

// --- Time ----------------------------------------------------------------------------

Milliseconds AutomationSession::now() const
{
    // The virtual clock is reported as it stands, without subtracting a start value.
    if (options_.virtualQueue) return options_.virtualQueue->now();
    return SystemClock().monotonicMilliseconds() - realStart_;
}

// Handles the Qt events that are already waiting and returns; `processEvents` is called without a
// wait flag, so it does not block for new ones.
void AutomationSession::deliverArrivedInput()
{
    // A session on virtual time can run without a Qt application; then there is no event queue to
    // empty.
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Called after an action so that its immediate consequences happen before the answer. It does not
// move the virtual clock, so tasks due later stay queued.
void AutomationSession::runDueTasks()
{
    if (options_.virtualQueue) {
        // Input delivered may post tasks due now; those run too.
        deliverArrivedInput();
        options_.virtualQueue->runDueTasks();
    } else {
        // On real time the installed queue runs inside Qt's event loop, so processing the events
        // also runs the tasks that are due.
        deliverArrivedInput();
    }
}

// Alternates between running what is due and sleeping. The condition is tested before the
// deadline, so even a wait of 0 ms does one full pass and can still succeed.
bool AutomationSession::waitRealTime(Milliseconds milliseconds, const std::function<bool()>& done)
{
    // A negative duration counts as 0, which leaves the single pass described above.
    const Milliseconds deadline = SystemClock().monotonicMilliseconds() + std::max<Milliseconds>(0, milliseconds);
    while (true) {
        runDueTasks();
        if (done && done()) return true;
        const Milliseconds left = deadline - SystemClock().monotonicMilliseconds();
        // Without a Qt application there is no event loop to sleep in, so the wait ends after its
        // first pass. An empty `done` answers false here, which `letTimePass` ignores.
        if (left <= 0 || !QCoreApplication::instance()) return done && done();
        // Sleeps in Qt's event loop, so that what arrives meanwhile is handled at once.
        QEventLoop loop;
        // Nothing signals that `done` has become true, so it is polled: with 5 ms left the loop
        // sleeps 2, 2 and then about 1 ms. Without a condition there is nothing to poll, and one
        // sleep covers the whole remainder.
        QTimer::singleShot(static_cast<int>(done ? std::min<Milliseconds>(left, 2) : left), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

void AutomationSession::letTimePass(Milliseconds milliseconds)
{
    // The virtual queue gets the delivery as a callback, so real input can come in between the
    // tasks it runs while its clock moves forward.
    if (options_.virtualQueue) {
        options_.virtualQueue->advance(milliseconds, [this] { deliverArrivedInput(); });
        return;
    }
    waitRealTime(milliseconds, {});
}

// --- Dispatch ------------------------------------------------------------------------

nlohmann::json AutomationSession::performLine(std::string_view line)
{
    // The strict entry bounds the nesting, so no walk over the command can run out of stack.
    auto parsed = parseJson(line);
    if (!parsed) return errorAnswer("malformed line: not JSON");
    const nlohmann::json command = std::move(*parsed);
    if (!command.is_object()) return errorAnswer("malformed line: a command is a JSON object");
    // The driver owes one answer for each line it reads. An exception from a command becomes an
    // error answer here instead of ending the driver's loop.
    try {
        return perform(command);
    } catch (const std::exception& error) {
        return errorAnswer(std::string("the command failed: ") + error.what());
    }
}

nlohmann::json AutomationSession::perform(const nlohmann::json& command)
{
    if (!command.is_object()) return errorAnswer("a command is a JSON object");
    auto name = command.find("cmd");
    if (name == command.end()) name = command.find("command");
    if (name == command.end() || !name->is_string()) return errorAnswer("the command has no \"cmd\" name");
    const std::string verb = name->get<std::string>();

    const auto query = ViewQuery::fromCommand(command);
    if (const auto* problem = std::get_if<std::string>(&query)) return errorAnswer(*problem);
    const ViewQuery* viewQuery = std::get_if<ViewQuery>(&query);
    const auto optionalQuery = viewQuery ? std::optional<ViewQuery>(*viewQuery) : std::nullopt;

    const auto stringField = [&](const char* field) -> std::optional<std::string> {
        const auto found = command.find(field);
        if (found == command.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };

    if (verb == "advance") {
        const auto ms = command.find("ms");
        if (ms == command.end() || !ms->is_number() || ms->get<double>() < 0 ||
            ms->get<double>() > static_cast<double>(kMaxAdvance)) {
            return errorAnswer("advance needs \"ms\", a number of milliseconds from 0 to " +
                               std::to_string(kMaxAdvance));
        }
        return advance(static_cast<Milliseconds>(ms->get<double>()));
    }
    if (verb == "idle") return idle();
    if (verb == "settle") {
        Milliseconds timeout = kDefaultSettleTimeout;
        if (const auto found = command.find("timeout_ms"); found != command.end()) {
            if (!found->is_number() || found->get<double>() < 0 ||
                found->get<double>() > static_cast<double>(kMaxAdvance)) {
                return errorAnswer("\"timeout_ms\" must be a number of milliseconds from 0 to " +
                                   std::to_string(kMaxAdvance));
            }
            timeout = static_cast<Milliseconds>(found->get<double>());
        }
        return settle(timeout);
    }
    if (verb == "screens") return screens();
    if (verb == "tree" || verb == "accessible") {
        const auto answer = [&](const std::optional<ViewQuery>& root) {
            return verb == "tree" ? tree(root) : accessible(root);
        };
        // The protocol names the subtree in "root"; the query fields beside "cmd" also work.
        const auto root = command.find("root");
        if (root == command.end()) return answer(optionalQuery);
        if (!root->is_object()) return errorAnswer("\"root\" must be a view query object");
        const auto rootQuery = ViewQuery::fromCommand(*root);
        if (const auto* problem = std::get_if<std::string>(&rootQuery)) return errorAnswer(*problem);
        const auto* parsed = std::get_if<ViewQuery>(&rootQuery);
        if (!parsed) return errorAnswer("\"root\" needs a view query (id, text, type)");
        return answer(*parsed);
    }
    if (verb == "key") {
        const auto name = stringField("key");
        const auto pressed = name ? keyNamed(*name) : std::nullopt;
        if (!pressed) {
            return errorAnswer(
                "key needs \"key\": Left, Right, Up, Down, PageUp, PageDown, Space, Return, "
                "Escape, Tab, F10, F11, Delete, Menu, a letter or a digit");
        }
        KeyPress press{*pressed, KeyModifiers::None};
        if (const auto modifiers = command.find("modifiers"); modifiers != command.end()) {
            if (!modifiers->is_array()) return errorAnswer("\"modifiers\" must be a list of ctrl, shift and alt");
            for (const auto& modifier : *modifiers) {
                const std::string text = modifier.is_string() ? modifier.get<std::string>() : std::string();
                if (text == "ctrl") {
                    press.modifiers = press.modifiers | KeyModifiers::Control;
                } else if (text == "shift") {
                    press.modifiers = press.modifiers | KeyModifiers::Shift;
                } else if (text == "alt") {
                    press.modifiers = press.modifiers | KeyModifiers::Alt;
                } else {
                    return errorAnswer("unknown modifier " + dumped(modifier) + " (ctrl, shift or alt)");
                }
            }
        }
        return key(press);
    }
    if (verb == "find") {
        if (!viewQuery) return errorAnswer("find needs a view query (id, text, type)");
        return find(*viewQuery);
    }
    if (verb == "tap") {
        if (viewQuery) return tap(*viewQuery);
        const auto x = command.find("x");
        const auto y = command.find("y");
        if (x == command.end() || y == command.end() || !x->is_number() || !y->is_number()) {
            return errorAnswer("tap needs a view query or \"x\" and \"y\"");
        }
        return tap(Point{x->get<double>(), y->get<double>()});
    }
    if (verb == "swipe") {
        const auto text = stringField("direction");
        const auto direction = text ? parseDirection(*text) : std::nullopt;
        if (!direction) return errorAnswer("swipe needs \"direction\": left, right, up or down");
        double distance = kDefaultSwipeDistance;
        if (const auto found = command.find("distance"); found != command.end()) {
            if (!found->is_number() || found->get<double>() <= 0) {
                return errorAnswer("\"distance\" must be a number of points above 0");
            }
            distance = found->get<double>();
        }
        return swipe(*direction, optionalQuery, distance);
    }
    if (verb == "wheel") {
        Point delta;
        for (const auto& [name, axis] : {std::pair{"dx", &delta.x}, std::pair{"dy", &delta.y}}) {
            const auto found = command.find(name);
            if (found == command.end()) continue;
            if (!found->is_number()) return errorAnswer(std::string("\"") + name + "\" must be a number of points");
            *axis = found->get<double>();
        }
        if (delta.x == 0 && delta.y == 0) return errorAnswer("wheel needs \"dx\" or \"dy\" in points");
        return wheel(delta, optionalQuery);
    }
    if (verb == "app") {
        const auto event = stringField("event");
        if (!event) return errorAnswer("app needs \"event\": background or active");
        return app(*event);
    }
    if (verb == "open_url") {
        const auto url = stringField("url");
        if (!url) return errorAnswer("open_url needs \"url\"");
        return openUrl(*url);
    }
    if (verb == "drop") {
        const auto path = stringField("path");
        if (!path || path->empty()) return errorAnswer("drop needs \"path\"");
        const auto x = command.find("x");
        const auto y = command.find("y");
        if ((x == command.end()) != (y == command.end()))
            return errorAnswer("drop needs both \"x\" and \"y\" or neither");
        if (x == command.end()) return drop(*path);
        if (!x->is_number() || !y->is_number()) return errorAnswer("\"x\" and \"y\" must be numbers of points");
        return drop(*path, Point{x->get<double>(), y->get<double>()});
    }
    if (verb == "console") return console();
    if (verb == "defaults") return defaults();
    if (verb == "platform") return platformRecords();
    if (verb == "screenshot") {
        const auto path = stringField("path");
        if (!path || path->empty()) return errorAnswer("screenshot needs \"path\"");
        return screenshot(*path);
    }
    if (verb == "quit") return quit();
    if (const auto added = addedCommands().find(verb); added != addedCommands().end()) {
        auto answer = added->second(command);
        runDueTasks();
        return answer;
    }
    return errorAnswer("unknown command " + dumped(verb));
}

void AutomationSession::addCommand(const std::string& verb, Command command)
{
    addedCommands()[verb] = std::move(command);
}

// --- Commands ------------------------------------------------------------------------

nlohmann::json AutomationSession::advance(Milliseconds milliseconds)
{
    letTimePass(milliseconds);
    // Read after the wait. On real time it can be more than the sum of the requested durations,
    // since the time between commands counts too.
    return okAnswer({{"now_ms", now()}});
}

nlohmann::json AutomationSession::idle()
{
    runDueTasks();
    return okAnswer();
}

nlohmann::json AutomationSession::settle(Milliseconds timeout)
{
    // Running out of time is not an error: the answer is still ok, and the caller has to look at
    // `pending` to tell whether things settled.
    waitRealTime(timeout, [] { return InFlightInput::count() == 0; });
    return okAnswer({{"pending", InFlightInput::count()}});
}

// Lays the window out first, so that lookups, centre points and hit tests use current frames and
// not those from before the last change.
Window* AutomationSession::keyWindow() const
{
    Window* window = Window::keyWindow();
    if (window) window->layoutIfNeeded();
    return window;
}

nlohmann::json AutomationSession::screens() const
{
    nlohmann::json stack = nlohmann::json::array();
    nlohmann::json presented = nlohmann::json::array();
    // Stays null in the answer when no tab container is found, which keeps it distinct from index
    // 0.
    nlohmann::json tab = nullptr;
    Window* window = Window::keyWindow();
    ViewController* root = window ? rootViewController(*window) : nullptr;
    if (root) {
        auto* navigation = findContainer<NavigationController>(root);
        if (navigation) {
            for (const auto& controller : navigation->viewControllers()) stack.push_back(controller->typeName());
        }
        // Follows the chain of presented controllers from the root, so the list runs from the
        // first presented to the one on top.
        for (ViewController* shown = root->presentedViewController(); shown; shown = shown->presentedViewController()) {
            presented.push_back(shown->typeName());
        }
        // The tab container on screen: in the navigation's top screen first.
        TabBarController* tabs =
            navigation ? findContainer<TabBarController>(navigation->topViewController()) : nullptr;
        // The fallback covers a tab container outside the navigation's top screen, for example one
        // that itself contains the navigation controller.
        if (!tabs) tabs = findContainer<TabBarController>(root);
        if (tabs) tab = tabs->selectedIndex();
    }
    return okAnswer({{"stack", stack}, {"presented", presented}, {"tab", tab}});
}

nlohmann::json AutomationSession::tree(const std::optional<ViewQuery>& root)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    if (!root) return okAnswer({{"tree", ViewNode::describeTree(*window)}});
    View* view = root->find(*window);
    if (!view) return errorAnswer("no view matches " + root->description());
    return okAnswer({{"tree", ViewNode::describeTree(*view)}});
}

nlohmann::json AutomationSession::find(const ViewQuery& query)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    // `index` picks one match for the other commands; `find` lists them all.
    ViewQuery every = query;
    // Without this reset, a query with an index would carry its choice of one match into the
    // listing. No match at all gives an empty list, not an error.
    every.index = 0;
    nlohmann::json views = nlohmann::json::array();
    for (View* view : every.allMatches(*window)) views.push_back(ViewNode::describe(*view));
    return okAnswer({{"views", views}});
}

// Delivers one phase of a touch. The key window is fetched anew each time, because tasks run
// between two phases may have changed it; with none left, the phase is dropped.
void AutomationSession::sendTouch(std::uint64_t id, TouchPhase phase, Point location)
{
    Window* window = Window::keyWindow();
    if (!window) return;
    Touch touch;
    touch.id = id;
    touch.phase = phase;
    touch.locationInWindow = location;
    // Uses the main queue's clock and not the system clock, so that gesture timing follows the
    // same time as the tasks, virtual or real.
    touch.timestamp = MainQueue::main().clock().monotonicMilliseconds();
    window->sendTouch(touch);
}

nlohmann::json AutomationSession::tap(const ViewQuery& query)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    View* view = query.find(*window);
    if (!view) return errorAnswer("no view matches " + query.description());
    // Only the centre point is passed on, so if another view covers that point, the other view
    // gets the touch and shows up in `hit`.
    return tap(centreInWindow(*view));
}

nlohmann::json AutomationSession::tap(Point pointInWindow)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    // Used only for the answer. The touches below are sent even when this is null, and the window
    // decides what to do with them.
    View* hit = window->isIgnoringInteraction() ? nullptr : window->hitTest(pointInWindow);
    // Described before the touch is sent, since the tap may remove or destroy the view and leave
    // `hit` dangling.
    nlohmann::json hitNode = hit ? ViewNode::describe(*hit) : nlohmann::json();
    const std::uint64_t id = nextTouchId_++;
    sendTouch(id, TouchPhase::Began, pointInWindow);
    // Lets work triggered by the touch going down run before the release, as it could with a real
    // finger.
    runDueTasks();
    sendTouch(id, TouchPhase::Ended, pointInWindow);
    runDueTasks();
    return okAnswer({{"hit", hitNode}});
}

// Plays a drag as one touch down, `kSwipeSteps` moves and a release. It starts at the target's
// centre, else at the top card's, else at the middle of the window.
nlohmann::json AutomationSession::swipe(SwipeDirection direction, const std::optional<ViewQuery>& target,
                                        double distance)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    Point start = window->bounds().center();
    if (target) {
        View* view = target->find(*window);
        if (!view) return errorAnswer("no view matches " + target->description());
        start = centreInWindow(*view);
    } else if (View* card = findTopCard(*window)) {
        start = centreInWindow(*card);
    }
    // The whole displacement, with y growing downwards: `up` with a distance of 300 is {0, -300}.
    Point step;
    switch (direction) {
        case SwipeDirection::Left:
            step = {-distance, 0};
            break;
        case SwipeDirection::Right:
            step = {distance, 0};
            break;
        case SwipeDirection::Up:
            step = {0, -distance};
            break;
        case SwipeDirection::Down:
            step = {0, distance};
            break;
        default:
            // Returned before the touch begins, so no touch is left down without its release.
            return errorAnswer("swipe needs one direction: left, right, up or down");
    }
    const std::uint64_t id = nextTouchId_++;
    sendTouch(id, TouchPhase::Began, start);
    runDueTasks();
    Point location = start;
    for (int index = 1; index <= kSwipeSteps; ++index) {
        // Time passes before each move, so the moves carry different timestamps and the drag has a
        // speed. With 150 ms over 10 steps, each one takes 15 ms.
        letTimePass(kSwipeDuration / kSwipeSteps);
        // Computed from the start and not added up step by step, so rounding does not accumulate.
        // A swipe of 300 moves 30 points a step, and the last factor is 10/10, exactly the full
        // distance.
        location = start + step * (static_cast<double>(index) / kSwipeSteps);
        sendTouch(id, TouchPhase::Moved, location);
    }
    // Released where the last move ended and with no wait in between, so the finger does not come
    // to rest before it lifts.
    sendTouch(id, TouchPhase::Ended, location);
    runDueTasks();
    return okAnswer();
}

nlohmann::json AutomationSession::wheel(Point delta, const std::optional<ViewQuery>& target)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    Point location = window->bounds().center();
    if (target) {
        View* view = target->find(*window);
        if (!view) return errorAnswer("no view matches " + target->description());
        location = centreInWindow(*view);
    }
    const bool handled = window->sendWheel(location, delta);
    runDueTasks();
    return okAnswer({{"handled", handled}});
}

nlohmann::json AutomationSession::key(const KeyPress& press)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    const auto& shown = options_.shownWindow;
    // When a real window is attached and supplies `sendKey`, the press goes there and only there;
    // a false result is not retried on the key window.
    const bool handled = shown && shown->sendKey ? shown->sendKey(press) : window->sendKey(press);
    runDueTasks();
    return okAnswer({{"handled", handled}});
}

nlohmann::json AutomationSession::accessible(const std::optional<ViewQuery>& root)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    if (!root)
        return okAnswer(
            {{"tree", AccessibleNode::describeTree(AccessibilityTree::build(*window, Bundle::main().displayName()))}});
    View* view = root->find(*window);
    if (!view) return errorAnswer("no view matches " + root->description());
    // A subtree is built from the view alone; only the tree of the whole window takes the
    // application's display name.
    return okAnswer({{"tree", AccessibleNode::describeTree(AccessibilityTree::buildSubtree(*view))}});
}

// Switches the application's life-cycle state. An unknown event returns early, before any state
// changes and without running tasks.
nlohmann::json AutomationSession::app(std::string_view event)
{
    if (event == "background") {
        Application::shared().enterBackground();
    } else if (event == "active") {
        Application::shared().becomeActive();
    } else {
        return errorAnswer("unknown app event " + dumped(std::string(event)) + " (background or active)");
    }
    runDueTasks();
    return okAnswer();
}

nlohmann::json AutomationSession::openUrl(std::string_view text)
{
    const auto url = Url::parse(text);
    if (!url) return errorAnswer("not an absolute URL: " + std::string(text));
    // A URL that parses but that the application declines is still an ok answer, with `handled`
    // false; only text that does not parse is an error.
    const bool handled = Application::shared().openUrl(*url);
    runDueTasks();
    return okAnswer({{"handled", handled}});
}

nlohmann::json AutomationSession::drop(const std::filesystem::path& path, std::optional<Point> pointInWindow)
{
    Window* window = keyWindow();
    if (!window) return errorAnswer("there is no key window");
    const bool accepted = window->sendDrop(pointInWindow.value_or(window->bounds().center()), path);
    runDueTasks();
    return okAnswer({{"accepted", accepted}});
}

nlohmann::json AutomationSession::console()
{
    std::vector<std::string> lines;
    // Swapping empties the store, so a line is returned once and the next call starts with what
    // was printed after this one.
    lines.swap(consoleLines_);
    return okAnswer({{"lines", lines}});
}

nlohmann::json AutomationSession::defaults() const
{
    // Starts as an empty object, so that having no stored values gives {} and not null.
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : UserDefaults::standard().values()) values[key] = value;
    return okAnswer({{"values", values}});
}

nlohmann::json AutomationSession::platformRecords() const
{
    return okAnswer(RecordingServices::shared().toJson());
}

nlohmann::json AutomationSession::screenshot(const std::filesystem::path& path)
{
    if (!Window::keyWindow()) return errorAnswer("there is no key window");
    // Checked before the frame wait, so a session without a writer answers at once.
    if (!options_.writeScreenshot) return errorAnswer("this session cannot take screenshots");
    // The host reports a failure on the console; the answer says it too.
    const std::size_t before = consoleLines_.size();
    double pixelRatio = options_.screenshotPixelRatio;
    // The wait's result is not used: if the frame is still pending after `kFrameWait`, the
    // screenshot is taken anyway.
    if (const auto& shown = options_.shownWindow) {
        // What the display shows: the frame the tree asked for, at the window's own size.
        if (shown->isFramePending) waitRealTime(kFrameWait, [&] { return !shown->isFramePending(); });
        // The real window's ratio replaces the one from the options, but only if the host supplied
        // the function.
        if (shown->pixelRatio) pixelRatio = shown->pixelRatio();
    }
    if (!options_.writeScreenshot(path, pixelRatio)) {
        std::string message = "cannot write the screenshot " + path.string();
        // The newest console line is used only if the count has grown since `before`; otherwise an
        // old, unrelated line would be given as the reason.
        if (options_.captureConsole && consoleLines_.size() > before) message = consoleLines_.back();
        return errorAnswer(message);
    }
    return okAnswer();
}

nlohmann::json AutomationSession::quit()
{
    // Only sets the flag. The driver reads it after writing this answer, so `quit` itself is still
    // answered before the loop ends.
    quitRequested_ = true;
    return okAnswer();
}

}  // namespace platform
