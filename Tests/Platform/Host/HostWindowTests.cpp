#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Host/HostWindow.h"

#include "Platform/Host/AccessibilityBridge.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "Platform/Automation/AutomationDemoApplication.h"
#include "Platform/Automation/ViewQuery.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Host/DisplayFrameSource.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/FrameClock.h"
#include "Platform/UI/Core/QueueFrameSource.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::HostWindow;

// Counts the update requests a window receives.
class UpdateRequestCounter final : public QObject {
public:
    // Returning false lets the event go on to the window, so counting does not disturb the
    // painting under test.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) ++count;
        return false;
    }
    int count = 0;
};

// The demo application on a virtual queue, shown in a host window off screen.
class HostWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::MainQueue::install(queue_);
        platform::SharedInstances::resetForTesting();
        platform::Application::shared().setDelegate(makeDelegate());
        platform::Application::shared().launch();
        host_ = std::make_unique<HostWindow>();
        host_->resize(393, 852);
        host_->attachKeyWindow();
    }

    [[nodiscard]] virtual std::shared_ptr<platform::ApplicationDelegate> makeDelegate()
    {
        return std::make_shared<automation_demo::DemoApplicationDelegate>();
    }

    // The host goes first, while the application it shows still exists. The queue is then advanced
    // so that tasks still due within a second run before it is uninstalled.
    void TearDown() override
    {
        host_.reset();
        platform::SharedInstances::resetForTesting();
        queue_->advance(1000);
        platform::MainQueue::install(nullptr);
    }

    // Processes Qt events (where the host's frames are painted) for a bounded real time;
    // answers whether `condition` came true.
    bool processEventsUntil(const std::function<bool()>& condition, int milliseconds = 2000)
    {
        // A condition that is constantly false makes this process events for the whole time given.
        // Tests use that to show that nothing more happens, and virtual time stands still
        // meanwhile.
        return queue_->runUntil(condition, std::chrono::milliseconds(milliseconds));
    }

    // The identifier must belong to a view in the present key window, as the result is
    // dereferenced at once. After a change of screen the lookup has to be made again.
    platform::View& view(const std::string& identifier)
    {
        return *platform::ViewQuery::byId(identifier).find(*platform::Window::keyWindow());
    }

    void sendMouse(QEvent::Type type, QPointF position)
    {
        // Qt reports the buttons held after the event, so a release carries none, while a press or
        // a move carries the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, host_->mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so a stack object is enough and the
        // caller can look at the effect right away.
        QCoreApplication::sendEvent(host_.get(), &event);
    }

    void sendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(host_.get(), &event);
    }

    // Waits for the window's events to arrive until it has `size` and reports `chosen`.
    ::testing::AssertionResult settles(const platform::WindowState& chosen, QSize size)
    {
        // All three must hold at the same moment, because the exposure, the size and the state can
        // arrive in separate events. The chosen size is the one for the ordinary window, so in
        // full screen it differs from the size passed here.
        if (processEventsUntil(
                [&] { return host_->isExposed() && host_->size() == size && host_->chosenState() == chosen; })) {
            return ::testing::AssertionSuccess();
        }
        // Read again after the wait has run out, so that the message tells where the window got
        // stuck.
        const platform::WindowState now = host_->chosenState();
        return ::testing::AssertionFailure()
               << "the window is " << host_->width() << "x" << host_->height() << (host_->isExposed() ? "" : ", hidden")
               << ", chosen " << now.width << "x" << now.height << (now.fullScreen ? ", full screen" : "")
               << (now.maximized ? ", maximised" : "");
    }

    // The lines the window state printed.
    static std::size_t windowStateLines(const platform::ConsoleCapture& console)
    {
        return std::count_if(console.lines().begin(), console.lines().end(),
                             [](const std::string& line) { return line.starts_with("Window state: "); });
    }

    // This is the whole screen, as a full-screen window covers it; a panel or dock would be left
    // out only in the available geometry.
    [[nodiscard]] QSize screenSize() const { return host_->screen()->geometry().size(); }

    // Declared first, so it is set up before the queue and the host and outlives them when the
    // members are destroyed.
    IsolatedDataFolder data_;
    std::shared_ptr<platform::VirtualMainQueue> queue_ = std::make_shared<platform::VirtualMainQueue>();
    std::unique_ptr<HostWindow> host_;
};

TEST_F(HostWindowTest, PaintsOnceWhenShownThenOnlyWhenSomethingChanged)
{
    host_->show();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > 0; }));
    // Letting the events settle shows that nothing asks for more frames.
    processEventsUntil([] { return false; }, 100);
    const int shown = host_->paintCount();
    // Ten virtual seconds with no change in the views must not lead to a single paint.
    queue_->advance(10'000);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(host_->paintCount(), shown);

    // Several changes before the next frame make one frame.
    view("swatch").setBackgroundColor(platform::Color::hex(0x123456));
    view("titleLabel").setAlpha(0.5);
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > shown; }));
    // The extra wait gives a second frame the chance to appear; without it the count below could
    // be read too early.
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(host_->paintCount(), shown + 1);
}

TEST_F(HostWindowTest, TheDisplayPacesTheAnimationsAndEachFramePaintsWhatItMoved)
{
    UpdateRequestCounter requests;
    host_->installEventFilter(&requests);
    // From here the display paces the frame clock instead of the main queue, until the host is
    // destroyed at the end of the test.
    host_->driveFrameClock();
    host_->show();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > 0; }));
    platform::FrameClock& clock = platform::FrameClock::main();

    platform::View& swatch = view("swatch");
    platform::AnimationOptions options;
    options.duration = 0.2;
    // With a linear curve the expected alpha can be worked out directly from the time that has
    // passed.
    options.curve = platform::AnimationCurve::Linear;
    const platform::Milliseconds start = queue_->now();
    platform::Animation::animate(options, [&] { swatch.setAlpha(0.2); });
    for (const platform::Milliseconds step : {50, 70}) {
        queue_->advance(step);
        // Both counts are taken after the clock has moved and before events are processed, so what
        // is waited for below is a frame at the new time.
        const auto frames = clock.frameCount();
        const int paints = host_->paintCount();
        // The display's next frame ticks the animation at the time of that frame, and the
        // same update request paints the swatch where it moved (a raster window paints an
        // update request only where something is marked dirty).
        ASSERT_TRUE(processEventsUntil([&] { return clock.frameCount() > frames; }));
        EXPECT_EQ(clock.lastFrameTime(), queue_->now());
        // The alpha runs from 1 to 0.2 in 200 ms. After 50 ms it is 1 - 0.8 * 50 / 200 = 0.8, and
        // after 120 ms it is 0.52.
        EXPECT_NEAR(swatch.presentedAlpha(), 1 - 0.8 * double(queue_->now() - start) / 200, 1e-9);
        EXPECT_GT(host_->paintCount(), paints);
    }
    // Together with the 120 ms above this makes 220 ms, past the end of the animation, so the next
    // frame finishes it.
    queue_->advance(100);
    ASSERT_TRUE(processEventsUntil([] { return !platform::Animation::isAnimating(); }));
    EXPECT_FALSE(clock.hasSubscribers());

    // At rest the window asks for no update requests (after the one the last frame's
    // paint may still have pending).
    processEventsUntil([] { return false; }, 100);
    // The baseline is taken only after the last pending request has had time to arrive.
    const int idle = requests.count;
    const int paints = host_->paintCount();
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(requests.count, idle);
    EXPECT_EQ(host_->paintCount(), paints);
    host_.reset();
    EXPECT_NE(std::dynamic_pointer_cast<platform::QueueFrameSource>(clock.source()), nullptr)
        << "the window gone, the clock is back on the main queue";
}

TEST_F(HostWindowTest, UpdateRequestsFasterThanTheDisplayMakeOneFramePerRefresh)
{
    host_->driveFrameClock();
    host_->show();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > 0; }));
    platform::FrameClock& clock = platform::FrameClock::main();
    // The cast shows that the display drives the clock, and it gives access to the frame interval
    // used below.
    const auto source = std::dynamic_pointer_cast<platform::DisplayFrameSource>(clock.source());
    ASSERT_NE(source, nullptr);

    const auto before = clock.frameCount();
    // The callback does nothing; a subscriber alone is enough to keep the clock asking for frames
    // with no animation running.
    const auto subscription = clock.subscribe([](platform::Milliseconds) {});
    ASSERT_TRUE(processEventsUntil([&] { return clock.frameCount() > before; }));
    // While the clock stands still the window keeps receiving update requests; none of
    // them is a frame until most of a refresh interval has passed.
    const auto frames = clock.frameCount();
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(clock.frameCount(), frames);
    // One millisecond short of the shortest interval there must still be no frame; the single
    // millisecond added afterwards makes it due.
    queue_->advance(source->shortestFrameInterval() - 1);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(clock.frameCount(), frames);
    queue_->advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return clock.frameCount() > frames; }));
    processEventsUntil([] { return false; }, 100);
    // Further update requests arrive during the wait, but with the clock standing still they
    // belong to the same refresh and add no second frame.
    EXPECT_EQ(clock.frameCount(), frames + 1);
}

TEST_F(HostWindowTest, AnAnimationRunningBeforeTheWindowIsShownMovesOnceItIs)
{
    // As at a launch: something moves before the window exists on the display, when Qt
    // drops requests for update.
    platform::Animation::animate(0.2, [&] { view("swatch").setAlpha(0.2); });
    host_->driveFrameClock();
    // This goes past the 200 ms of the animation while nothing is on display, so a frame after the
    // window is shown can complete it. If the request for that frame were lost, the animation
    // would stay running and the wait below would fail.
    queue_->advance(250);
    host_->show();
    EXPECT_TRUE(processEventsUntil([] { return !platform::Animation::isAnimating(); }));
    EXPECT_FALSE(platform::FrameClock::main().hasSubscribers());
}

TEST_F(HostWindowTest, TheLifeCycleFollowsTheWindowBeingShownFocusedAndHidden)
{
    using platform::ApplicationState;
    auto& application = platform::Application::shared();
    // Launching alone does not make the application active; that takes a window that is shown and
    // has the focus.
    EXPECT_EQ(application.state(), ApplicationState::Inactive);
    host_->show();
    // Activation is only asked for here and arrives as a later event, hence the wait for the
    // state.
    host_->requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return application.state() == ApplicationState::Active; }));
    host_->showMinimized();
    ASSERT_TRUE(processEventsUntil([&] { return application.state() == ApplicationState::Background; }));
    host_->showNormal();
    host_->requestActivate();
    ASSERT_TRUE(processEventsUntil([&] { return application.state() == ApplicationState::Active; }));
    host_->hide();
    EXPECT_TRUE(processEventsUntil([&] { return application.state() == ApplicationState::Background; }));
}

TEST_F(HostWindowTest, KeepsTheDeviceAspectAndMapsPositionsToWindowPoints)
{
    struct Case {
        QSize size;
        QRectF shown;
    };
    // The scale is the smaller of width / 393 and height / 852. For 786x852 that is 1, which
    // leaves 393 pixels of width to share; half of that is 196.5 and the left margin is the whole
    // number 196. For 393x1704 the margin is (1704 - 852) / 2 = 426 at the top.
    for (const Case& scenario : {Case{{393, 852}, {0, 0, 393, 852}}, Case{{786, 852}, {196, 0, 393, 852}},
                                 Case{{393, 1704}, {0, 426, 393, 852}}, Case{{786, 1704}, {0, 0, 786, 1704}}}) {
        host_->resize(scenario.size);
        EXPECT_EQ(host_->deviceRect(), scenario.shown) << scenario.size.width() << "x" << scenario.size.height();
    }
    host_->resize(786, 852);
    // The margin is taken off first and the rest is divided by the scale: (206 - 196) / 1 = 10.
    const platform::Point point = host_->windowPoint({196 + 10, 20});
    EXPECT_DOUBLE_EQ(point.x, 10);
    EXPECT_DOUBLE_EQ(point.y, 20);
    host_->resize(786, 1704);
    // There is no margin here, but the scale is 2, so 100 becomes 50 and 200 becomes 100.
    const platform::Point scaled = host_->windowPoint({100, 200});
    EXPECT_DOUBLE_EQ(scaled.x, 50);
    EXPECT_DOUBLE_EQ(scaled.y, 100);
}

TEST_F(HostWindowTest, MouseClicksBecomeTouchesThroughTheLetterbox)
{
    host_->resize(786, 1704);
    // The "Next" button's centre, (196, 430) in window points, at twice the size.
    sendMouse(QEvent::MouseButtonPress, {392, 860});
    // Two pixels are one point at this scale, a movement small enough for the touch to remain a
    // tap.
    sendMouse(QEvent::MouseMove, {394, 862});
    sendMouse(QEvent::MouseButtonRelease, {394, 862});
    queue_->advance(500);
    auto* navigation =
        dynamic_cast<platform::NavigationController*>(platform::rootViewController(*platform::Window::keyWindow()));
    ASSERT_NE(navigation, nullptr);
    // The root screen and the one the button pushed. The same count after the stray events below
    // shows that they pushed nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    // A release without a press and presses of other buttons do nothing.
    sendMouse(QEvent::MouseButtonRelease, {392, 860});
    // Built by hand because sendMouse speaks for the left button only. It hits the same spot, so
    // only the button can make the difference.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(392, 860), host_->mapToGlobal(QPointF(392, 860)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &right);
    queue_->advance(500);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

// A right click, and a touch held still, open the context menu where they are; the held
// touch is called off, so it taps nothing under it.
TEST_F(HostWindowTest, ARightClickOrALongPressOpensTheContextMenuThere)
{
    auto* window = platform::Window::keyWindow();
    ASSERT_NE(window, nullptr);
    std::vector<platform::Point> openedAt;
    window->addContextMenuAction({"Something", std::nullopt, [] {}});
    window->setContextMenuPresenter([&](platform::Window&, platform::Point at, platform::ContextMenuActions) {
        openedAt.push_back(at);
        return true;
    });
    host_->resize(786, 1704);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(392, 860), host_->mapToGlobal(QPointF(392, 860)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &right);
    ASSERT_EQ(openedAt.size(), 1u);
    EXPECT_NEAR(openedAt[0].x, 196, 1);
    EXPECT_NEAR(openedAt[0].y, 430, 1);

    // On the "Next" button: held, it opens the menu and does not go to the next screen.
    auto* device = QPointingDevice::primaryPointingDevice();
    const auto touch = [&](QEvent::Type type, QEventPoint::State state, QPointF at) {
        QTouchEvent event(type, device, Qt::NoModifier, {QEventPoint(1, state, at, host_->mapToGlobal(at))});
        QCoreApplication::sendEvent(host_.get(), &event);
    };
    touch(QEvent::TouchBegin, QEventPoint::Pressed, {392, 860});
    queue_->advance(HostWindow::kLongPressDelay + 10);
    touch(QEvent::TouchEnd, QEventPoint::Released, {392, 860});
    queue_->advance(500);
    ASSERT_EQ(openedAt.size(), 2u);
    auto* navigation =
        dynamic_cast<platform::NavigationController*>(platform::rootViewController(*platform::Window::keyWindow()));
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // A touch that moves away is a swipe, not a long press.
    touch(QEvent::TouchBegin, QEventPoint::Pressed, {100, 100});
    touch(QEvent::TouchUpdate, QEventPoint::Updated, {160, 100});
    queue_->advance(HostWindow::kLongPressDelay + 10);
    touch(QEvent::TouchEnd, QEventPoint::Released, {160, 100});
    EXPECT_EQ(openedAt.size(), 2u);
}

TEST_F(HostWindowTest, KeyEventsBecomeKeyPressesOfThePlatform)
{
    using platform::Key;
    using platform::KeyModifiers;
    using platform::KeyPress;
    std::vector<KeyPress> presses;
    host_->onKey = [&](const KeyPress& press) {
        presses.push_back(press);
        return press.key != Key::Escape;
    };
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        std::optional<KeyPress> expected;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Right, Qt::NoModifier, KeyPress{Key::Right}},
        {Qt::Key_PageDown, Qt::NoModifier, KeyPress{Key::PageDown}},
        {Qt::Key_PageUp, Qt::NoModifier, KeyPress{Key::PageUp}},
        {Qt::Key_Space, Qt::NoModifier, KeyPress{Key::Space}},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyPress{Key::Return}},
        {Qt::Key_Escape, Qt::NoModifier, KeyPress{Key::Escape}},
        {Qt::Key_Backtab, Qt::ShiftModifier, KeyPress{Key::Tab, KeyModifiers::Shift}},
        {Qt::Key_S, Qt::NoModifier, KeyPress{*platform::keyForCharacter('S')}},
        {Qt::Key_1, Qt::ControlModifier, KeyPress{*platform::keyForCharacter('1'), KeyModifiers::Control}},
        {Qt::Key_F11, Qt::NoModifier, KeyPress{Key::F11}},
        {Qt::Key_F10, Qt::ShiftModifier, KeyPress{Key::F10, KeyModifiers::Shift}},
        {Qt::Key_Delete, Qt::NoModifier, KeyPress{Key::Delete}},
        {Qt::Key_Menu, Qt::NoModifier, KeyPress{Key::Menu}},
        {Qt::Key_Shift, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Exclam, Qt::ShiftModifier, std::nullopt},
    };
    for (const auto& testCase : cases) {
        presses.clear();
        QKeyEvent event(QEvent::KeyPress, testCase.qtKey, testCase.modifiers);
        QCoreApplication::sendEvent(host_.get(), &event);
        if (!testCase.expected) {
            EXPECT_TRUE(presses.empty()) << testCase.qtKey;
            continue;
        }
        ASSERT_EQ(presses.size(), 1u) << testCase.qtKey;
        EXPECT_EQ(presses.front(), *testCase.expected) << testCase.qtKey;
        EXPECT_EQ(event.isAccepted(), testCase.expected->key != Key::Escape) << "a key nobody takes goes on";
    }
}

namespace {
class FileTakingDelegate final : public automation_demo::DemoApplicationDelegate {
public:
    bool openFile(const std::filesystem::path& path) override
    {
        opened.push_back(path);
        return true;
    }
    std::vector<std::filesystem::path> opened;
};

class HostWindowDropTest : public HostWindowTest {
protected:
    std::shared_ptr<platform::ApplicationDelegate> makeDelegate() override
    {
        auto made = std::make_shared<FileTakingDelegate>();
        delegate = made.get();
        return made;
    }
    FileTakingDelegate* delegate = nullptr;
};
}  // namespace

// A file dragged from a file manager is offered, and dropped goes to the application;
// what is not a local file is refused at once.
TEST_F(HostWindowDropTest, DroppedFilesGoToTheApplication)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/pack one.txt")});
    QMimeData web;
    web.setUrls({QUrl("https://example.com/pack.txt")});
    const QPoint at(100, 100);
    QDragEnterEvent enterWeb(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &enterWeb);
    EXPECT_FALSE(enterWeb.isAccepted());
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(delegate->opened, (std::vector<std::filesystem::path>{"/tmp/pack one.txt"}));
}

TEST_F(HostWindowTest, KeysGoToTheKeyWindowsScreens)
{
    auto* window = platform::Window::keyWindow();
    ASSERT_NE(window, nullptr);
    int escapes = 0;
    // This test sets no onKey of its own, so the press has to reach the command through the
    // window. The command's true answer is what leaves the event accepted.
    window->addKeyCommand({platform::Key::Escape, platform::KeyModifiers::None, [&] {
                               ++escapes;
                               return true;
                           }});
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &event);
    EXPECT_EQ(escapes, 1);
    EXPECT_TRUE(event.isAccepted());
}

TEST_F(HostWindowTest, F11TogglesFullScreenAndBackToTheWindowItCameFrom)
{
    using platform::WindowState;
    host_->resize(400, 500);
    host_->show();
    ASSERT_TRUE(settles({400, 500, false, false}, {400, 500}));

    sendKey(Qt::Key_F11);
    // Full screen keeps 400x500 as the chosen size although the window now covers the screen;
    // without that there would be nothing to return to.
    ASSERT_TRUE(settles({400, 500, true, false}, screenSize()));
    EXPECT_EQ(host_->windowStates(), Qt::WindowFullScreen);
    // The device fills the height, centred, its aspect kept.
    const double scale = screenSize().height() / 852.0;
    const QRectF shown = host_->deviceRect();
    // The height sets the scale, which holds on a screen that is wider in proportion than the
    // device.
    EXPECT_DOUBLE_EQ(shown.height(), screenSize().height());
    EXPECT_DOUBLE_EQ(shown.width(), 393 * scale);
    // The half pixel allows for a left margin that is a whole number, as with 196 for 196.5.
    EXPECT_NEAR(shown.center().x(), screenSize().width() / 2.0, 0.5);

    // A held key and chords with F11 leave it as it is.
    sendKey(Qt::Key_F11, Qt::NoModifier, true);
    // The last argument marks a repeat from a held key. If repeats counted, holding F11 would
    // flicker between the two states.
    sendKey(Qt::Key_F11, Qt::ControlModifier);
    sendKey(Qt::Key_F11, Qt::AltModifier);
    EXPECT_EQ(host_->windowStates(), Qt::WindowFullScreen);

    sendKey(Qt::Key_F11);
    ASSERT_TRUE(settles({400, 500, false, false}, {400, 500}));
    EXPECT_EQ(host_->windowStates(), Qt::WindowNoState);

    // The desktop's own actions (here: maximise, then full screen from the window
    // menu) are the user's choice as much as the key.
    host_->setWindowStates(Qt::WindowMaximized);
    // The maximised size is up to the desktop, so the window's own size at this moment is passed
    // instead of a fixed one.
    ASSERT_TRUE(settles({400, 500, false, true}, host_->size()));
    host_->setWindowStates(Qt::WindowMaximized | Qt::WindowFullScreen);
    ASSERT_TRUE(settles({400, 500, true, true}, screenSize()));
    // Leaving full screen clears that flag alone and keeps the maximised one, so the window does
    // not fall back to 400x500.
    sendKey(Qt::Key_F11);
    ASSERT_TRUE(settles({400, 500, false, true}, host_->size()));
    EXPECT_EQ(host_->windowStates(), Qt::WindowMaximized) << "back to the maximised window it came from";
}

TEST_F(HostWindowTest, TheChosenSizeAndFullScreenComeBackAtTheNextStart)
{
    using platform::WindowState;
    TemporaryDirectory folder;
    const platform::WindowStateStore store(folder / "WindowState.json");
    {
        platform::ConsoleCapture console;
        host_->showRemembering(store);
        // With no file to read, the store says so in one line and the window opens at its default
        // size.
        EXPECT_EQ(windowStateLines(console), 1u) << "none saved yet";
    }
    ASSERT_TRUE(processEventsUntil([&] { return host_->isExposed(); }));

    // The user drags the window's edge: saved once the size has settled.
    host_->resize(420, 560);
    ASSERT_TRUE(settles({420, 560, false, false}, {420, 560}));
    queue_->advance(HostWindow::kSaveDelay - 1);
    // Resizing one millisecond before the save is due starts the delay anew. Without the restart
    // the next advance would pass the first deadline and save in the middle of the drag.
    host_->resize(450, 580);
    ASSERT_TRUE(settles({450, 580, false, false}, {450, 580}));
    queue_->advance(HostWindow::kSaveDelay - 1);
    EXPECT_NE(store.load(), (WindowState{450, 580, false, false})) << "still being dragged";
    // This completes the full delay counted from the second resize, and only the final size is
    // written.
    queue_->advance(1);
    EXPECT_EQ(store.load(), (WindowState{450, 580, false, false}));

    // Full screen, then the window closes before the change has settled: it is saved
    // all the same.
    sendKey(Qt::Key_F11);
    ASSERT_TRUE(settles({450, 580, true, false}, screenSize()));
    // No virtual time has passed since F11, so the delayed save cannot have run; destroying the
    // host has to write the state that is still waiting.
    host_.reset();
    EXPECT_EQ(store.load(), (WindowState{450, 580, true, false}));

    // A second host on the same store plays the part of the next start. It gets no size here, so
    // what it shows comes from the saved state.
    host_ = std::make_unique<HostWindow>();
    host_->attachKeyWindow();
    {
        platform::ConsoleCapture console;
        host_->showRemembering(store);
        // A state that was read without trouble is not worth a line.
        EXPECT_EQ(windowStateLines(console), 0u);
    }
    ASSERT_TRUE(settles({450, 580, true, false}, screenSize()));
    EXPECT_EQ(host_->windowStates(), Qt::WindowFullScreen);
    sendKey(Qt::Key_F11);
    ASSERT_TRUE(settles({450, 580, false, false}, {450, 580})) << "back to the size chosen before";
}

TEST_F(HostWindowTest, ADamagedStateGivesTheDefaultAndOneTooLargeIsCutToTheScreen)
{
    TemporaryDirectory folder;
    const QSize initial = host_->size();
    // The text breaks off inside the object, so it cannot be parsed and the size the host already
    // had must stay.
    const platform::WindowStateStore store(folder.write("WindowState.json", "{\"width\": 9"));
    {
        platform::ConsoleCapture console;
        host_->showRemembering(store);
        EXPECT_EQ(windowStateLines(console), 1u);
    }
    ASSERT_TRUE(settles({initial.width(), initial.height(), false, false}, initial));

    // The old host goes before the new state is saved, as a host writes a waiting state when it is
    // destroyed and could overwrite the file.
    host_.reset();
    ASSERT_TRUE(store.save({20000, 300, false, false}));
    host_ = std::make_unique<HostWindow>();
    host_->showRemembering(store);
    // The width is cut to the area left for ordinary windows, not to the full screen. The height
    // of 300 fits and stays as saved.
    const QSize available = host_->screen()->availableGeometry().size();
    EXPECT_TRUE(settles({available.width(), 300, false, false}, {available.width(), 300}));
}

TEST_F(HostWindowTest, WritesAScreenshotOfTheDeviceAtTwiceItsSizeAtLeast)
{
    TemporaryDirectory folder;
    // The window has not been shown at this point, so the picture does not depend on a frame on
    // the display.
    ASSERT_TRUE(host_->writeScreenshot(folder / "host.png"));
    const QImage image(QString::fromStdString((folder / "host.png").string()));
    ASSERT_GE(image.width(), 786);
    // The scale may exceed 2, so it is taken from the picture itself, and the height and the
    // sample position follow from it.
    const double ratio = image.width() / 393.0;
    EXPECT_EQ(image.height(), static_cast<int>(852 * ratio));
    // Samples the point (30, 150) of the device; at a ratio of 2 that is the pixel (60, 300).
    EXPECT_EQ(QColor(image.pixel(static_cast<int>(30 * ratio), static_cast<int>(150 * ratio))),
              QColor(0x00, 0xC0, 0x40));
}

}  // namespace

namespace {

// What the bridge told the assistive tools, as "<event> <name>".
std::vector<std::string>& toldTools()
{
    // Shared by all the tests that record, since a plain function used as a handler cannot capture
    // a list of its own. Each test has to clear it before it listens.
    static std::vector<std::string> events;
    return events;
}

void recordEvent(QAccessibleEvent& event)
{
    QAccessibleInterface* target = event.accessibleInterface();
    std::string told = std::to_string(static_cast<int>(event.type())) + " " +
                       (target ? target->text(QAccessible::Name).toStdString() : std::string());
    // Where an element came or went, as Qt asks it while it tells the tools.
    const auto type = event.type();
    if (target && (type == QAccessible::ObjectCreated || type == QAccessible::ObjectDestroyed)) {
        QAccessibleInterface* parent = target->isValid() ? target->parent() : nullptr;
        told += parent ? " in " + parent->text(QAccessible::Name).toStdString() : " nowhere";
    }
    toldTools().push_back(told);
}

// While collecting the names this also checks that the links agree both ways: each child names
// this parent, and the parent finds the child at the index it was read from.
std::vector<std::string> childNames(QAccessibleInterface* parent)
{
    std::vector<std::string> names;
    for (int index = 0; index < parent->childCount(); ++index) {
        QAccessibleInterface* child = parent->child(index);
        EXPECT_EQ(child->parent(), parent);
        EXPECT_EQ(parent->indexOfChild(child), index);
        names.push_back(child->text(QAccessible::Name).toStdString());
    }
    return names;
}

// Assistive tools listening, with what the bridge tells them recorded.
struct ListeningTools {
    // The list is emptied before the listener is set, so it starts with nothing from an earlier
    // test. The destructor removes the listener again, also when an assertion leaves the test
    // early.
    ListeningTools()
    {
        toldTools().clear();
        platform::AccessibilityBridge::setListenerForTesting(recordEvent);
    }
    ~ListeningTools() { platform::AccessibilityBridge::setListenerForTesting(nullptr); }
};

}  // namespace

TEST_F(HostWindowTest, AssistiveToolsSeeTheTreeThroughTheWindowsAccessibleInterfaces)
{
    host_->show();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > 0; }));
    ListeningTools tools;
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(host_.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(host_->accessibleRoot(), frame);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(childNames(frame), (std::vector<std::string>{"Hello", "No swipe", "Next"}));
    QAccessibleInterface* next = frame->child(2);
    EXPECT_EQ(next->role(), QAccessible::Button);
    EXPECT_TRUE(next->state().focusable);
    EXPECT_FALSE(next->state().disabled);
    EXPECT_TRUE(host_->geometry().contains(next->rect().center()));
    EXPECT_EQ(frame->childAt(next->rect().center().x(), next->rect().center().y()), next);
    EXPECT_EQ(frame->child(2), next) << "one interface per view, kept";

    // Focus moves are told, so a reader reads the control.
    platform::AccessibilityTree::setFocus(&view("nextButton"));
    EXPECT_EQ(toldTools(), (std::vector<std::string>{std::to_string(QAccessible::Focus) + " Next"}));
    EXPECT_EQ(frame->focusChild(), next);
    EXPECT_TRUE(next->state().focused);

    // A new screen: the old screen's elements are told to go and the new one's to come,
    // each while it is still, or already, in its place.
    toldTools().clear();
    const QPointF centre = next->rect().center() - host_->mapToGlobal(QPoint(0, 0));
    sendMouse(QEvent::MouseButtonPress, centre);
    sendMouse(QEvent::MouseButtonRelease, centre);
    queue_->advance(1000);
    const int painted = host_->paintCount();
    host_->update();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > painted; }));
    const auto told = [](QAccessible::Event event, const char* name) {
        return std::to_string(event) + " " + name + " in Zarvish";
    };
    EXPECT_EQ(toldTools(),
              (std::vector<std::string>{
                  told(QAccessible::ObjectDestroyed, "Hello"), told(QAccessible::ObjectDestroyed, "No swipe"),
                  told(QAccessible::ObjectDestroyed, "Next"), told(QAccessible::ObjectCreated, "Details"),
                  told(QAccessible::ObjectCreated, "Present")}));
    EXPECT_EQ(childNames(frame), (std::vector<std::string>{"Details", "Present"}));
    EXPECT_FALSE(next->isValid()) << "the old screen's button is no longer on screen";
}

TEST_F(HostWindowTest, TheBridgeTellsNothingWhileNoToolListens)
{
    host_->show();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > 0; }));
    // Qt's own path: no tool is active on this platform, so nothing may be sent.
    ASSERT_FALSE(QAccessible::isActive());
    std::vector<std::string>& told = toldTools();
    told.clear();
    // A handler at Qt's own level would catch anything sent without the test listener. The
    // previous one is kept and put back at the end, because it applies to the whole process.
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) { recordEvent(*event); });
    platform::AccessibilityTree::setFocus(&view("nextButton"));
    const int painted = host_->paintCount();
    // Painting a frame after moving the focus covers both moments at which the preceding test saw
    // the bridge speak.
    host_->update();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > painted; }));
    EXPECT_TRUE(told.empty());
    QAccessible::installUpdateHandler(previous);
}
