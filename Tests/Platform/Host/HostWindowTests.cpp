#include "Platform/Host/HostWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Platform/Automation/AutomationDemoApplication.h"
#include "Platform/Automation/ViewQuery.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::HostWindow;

// The demo application on a virtual queue, shown in a host window off screen.
class HostWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::MainQueue::install(queue_);
        platform::Application::resetShared();
        platform::Application::shared().setDelegate(
            std::make_shared<automation_demo::DemoApplicationDelegate>());
        platform::Application::shared().launch();
        host_ = std::make_unique<HostWindow>();
        host_->resize(393, 852);
        host_->attachKeyWindow();
    }

    void TearDown() override {
        host_.reset();
        platform::Application::resetShared();
        queue_->advance(1000);
        platform::MainQueue::install(nullptr);
    }

    // Processes Qt events (where the host's frames are painted) for a bounded real time;
    // answers whether `condition` came true.
    bool processEventsUntil(const std::function<bool()>& condition, int milliseconds = 2000) {
        return queue_->runUntil(condition, std::chrono::milliseconds(milliseconds));
    }

    platform::View& view(const std::string& identifier) {
        return *platform::ViewQuery::byId(identifier).find(*platform::Window::keyWindow());
    }

    void sendMouse(QEvent::Type type, QPointF position) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, host_->mapToGlobal(position), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(host_.get(), &event);
    }

    IsolatedDataFolder data_;
    std::shared_ptr<platform::VirtualMainQueue> queue_ = std::make_shared<platform::VirtualMainQueue>();
    std::unique_ptr<HostWindow> host_;
};

TEST_F(HostWindowTest, PaintsOnceWhenShownThenOnlyWhenSomethingChanged) {
    host_->show();
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > 0; }));
    // Letting the events settle shows that nothing asks for more frames.
    processEventsUntil([] { return false; }, 100);
    const int shown = host_->paintCount();
    queue_->advance(10'000);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(host_->paintCount(), shown);

    // Several changes before the next frame make one frame.
    view("swatch").setBackgroundColor(platform::Color::hex(0x123456));
    view("titleLabel").setAlpha(0.5);
    ASSERT_TRUE(processEventsUntil([&] { return host_->paintCount() > shown; }));
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(host_->paintCount(), shown + 1);
}

TEST_F(HostWindowTest, TheLifeCycleFollowsTheWindowBeingShownFocusedAndHidden) {
    using platform::ApplicationState;
    auto& application = platform::Application::shared();
    EXPECT_EQ(application.state(), ApplicationState::Inactive);
    host_->show();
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

TEST_F(HostWindowTest, KeepsTheDeviceAspectAndMapsPositionsToWindowPoints) {
    struct Case {
        QSize size;
        QRectF shown;
    };
    for (const Case& scenario :
         {Case{{393, 852}, {0, 0, 393, 852}}, Case{{786, 852}, {196.5, 0, 393, 852}},
          Case{{393, 1704}, {0, 426, 393, 852}}, Case{{786, 1704}, {0, 0, 786, 1704}}}) {
        host_->resize(scenario.size);
        EXPECT_EQ(host_->deviceRect(), scenario.shown)
            << scenario.size.width() << "x" << scenario.size.height();
    }
    host_->resize(786, 852);
    const platform::Point point = host_->windowPoint({196.5 + 10, 20});
    EXPECT_DOUBLE_EQ(point.x, 10);
    EXPECT_DOUBLE_EQ(point.y, 20);
    host_->resize(786, 1704);
    const platform::Point scaled = host_->windowPoint({100, 200});
    EXPECT_DOUBLE_EQ(scaled.x, 50);
    EXPECT_DOUBLE_EQ(scaled.y, 100);
}

TEST_F(HostWindowTest, MouseClicksBecomeTouchesThroughTheLetterbox) {
    host_->resize(786, 1704);
    // The "Next" button's centre, (196, 430) in window points, at twice the size.
    sendMouse(QEvent::MouseButtonPress, {392, 860});
    sendMouse(QEvent::MouseMove, {394, 862});
    sendMouse(QEvent::MouseButtonRelease, {394, 862});
    queue_->advance(500);
    auto* navigation =
        dynamic_cast<platform::NavigationController*>(platform::rootViewController(*platform::Window::keyWindow()));
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    // A release without a press and presses of other buttons do nothing.
    sendMouse(QEvent::MouseButtonRelease, {392, 860});
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(392, 860), host_->mapToGlobal(QPointF(392, 860)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host_.get(), &right);
    queue_->advance(500);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(HostWindowTest, ArrowKeysGoToTheKeyCommands) {
    int lefts = 0;
    auto command = platform::KeyCommand::add(platform::Key::Left, [&] {
        ++lefts;
        return true;
    });
    for (int key : {Qt::Key_Left, Qt::Key_A, Qt::Key_Left}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(host_.get(), &event);
    }
    EXPECT_EQ(lefts, 2);
    command.dispose();
}

TEST_F(HostWindowTest, WritesAScreenshotOfTheDeviceAtTwiceItsSizeAtLeast) {
    TemporaryDirectory folder;
    ASSERT_TRUE(host_->writeScreenshot(folder / "host.png"));
    const QImage image(QString::fromStdString((folder / "host.png").string()));
    ASSERT_GE(image.width(), 786);
    const double ratio = image.width() / 393.0;
    EXPECT_EQ(image.height(), static_cast<int>(852 * ratio));
    EXPECT_EQ(QColor(image.pixel(static_cast<int>(30 * ratio), static_cast<int>(150 * ratio))),
              QColor(0x00, 0xC0, 0x40));
}

}  // namespace
