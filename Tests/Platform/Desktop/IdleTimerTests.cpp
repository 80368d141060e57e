#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <vector>

#include "Platform/Desktop/IdleTimer.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"

using platform::IdleTimer;

namespace {
constexpr auto kBusTimeout = std::chrono::seconds(10);

// The desktop's screensaver service, recording what it was asked.
class RecordingScreenSaver final : public QDBusVirtualObject {
public:
    static constexpr uint kCookie = 4242;

    QString introspect(const QString&) const override
    {
        return "<interface name=\"org.freedesktop.ScreenSaver\">"
               "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
               "<arg type=\"u\" direction=\"out\"/></method>"
               "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method></interface>";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != "org.freedesktop.ScreenSaver") return false;
        calls.push_back(message.member().toStdString());
        if (message.member() == "Inhibit") return connection.send(message.createReply(QVariant::fromValue(kCookie)));
        if (message.member() == "UnInhibit") {
            releasedCookies.push_back(message.arguments().value(0).toUInt());
            return connection.send(message.createReply());
        }
        return false;
    }

    std::vector<std::string> calls;
    std::vector<uint> releasedCookies;
};

// A private bus daemon for one test, with the recording service on it.
class PrivateBus {
public:
    enum class Desktop { WithScreenSaver, WithoutScreenSaver };

    explicit PrivateBus(Desktop desktop = Desktop::WithScreenSaver)
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) return;
        process_.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (!process_.waitForReadyRead(5000)) return;
        address_ = process_.readLine().trimmed().toStdString();
        if (desktop == Desktop::WithoutScreenSaver) return;
        auto connection = QDBusConnection::connectToBus(QString::fromStdString(address_), "idle-timer-test-desktop");
        connection.registerVirtualObject("/org/freedesktop/ScreenSaver", &screenSaver);
        if (!connection.registerService("org.freedesktop.ScreenSaver")) address_.clear();
    }

    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus("idle-timer-test-desktop");
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }

    [[nodiscard]] const std::string& address() const { return address_; }

    RecordingScreenSaver screenSaver;

private:
    QProcess process_;
    std::string address_;
};
}  // namespace

TEST(IdleTimerTests, WithoutABusTheSwitchOnlyKeepsItsState)
{
    platform::ConsoleCapture console;
    IdleTimer timer("unix:path=/nonexistent/bus-socket");
    EXPECT_FALSE(timer.isDisabled());
    timer.setDisabled(true);
    EXPECT_TRUE(timer.isDisabled());
    EXPECT_FALSE(timer.isKeepingScreenAwake());
    timer.setDisabled(false);
    EXPECT_FALSE(timer.isDisabled());
    EXPECT_TRUE(console.lines().empty());
}

TEST(IdleTimerTests, KeepsTheScreenAwakeThroughTheDesktopServiceWhileDisabled)
{
    PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    auto queue = std::make_shared<platform::VirtualMainQueue>();

    {
        IdleTimer timer(bus.address());
        timer.setDisabled(true);
        timer.setDisabled(true);
        ASSERT_TRUE(queue->runUntil([&] { return timer.isKeepingScreenAwake(); }, kBusTimeout));
        EXPECT_EQ(bus.screenSaver.calls, (std::vector<std::string>{"Inhibit"}));

        timer.setDisabled(false);
        EXPECT_FALSE(timer.isKeepingScreenAwake());
        ASSERT_TRUE(queue->runUntil([&] { return bus.screenSaver.calls.size() == 2; }, kBusTimeout));
        EXPECT_EQ(bus.screenSaver.releasedCookies, (std::vector<uint>{RecordingScreenSaver::kCookie}));

        // Switched back before the desktop answered: the granted inhibition is handed back.
        timer.setDisabled(true);
        timer.setDisabled(false);
        ASSERT_TRUE(queue->runUntil([&] { return bus.screenSaver.calls.size() == 4; }, kBusTimeout));
        EXPECT_FALSE(timer.isKeepingScreenAwake());
        EXPECT_EQ(bus.screenSaver.releasedCookies.size(), 2u);

        timer.setDisabled(true);
        ASSERT_TRUE(queue->runUntil([&] { return timer.isKeepingScreenAwake(); }, kBusTimeout));
    }
    // A switch that goes away hands its inhibition back.
    ASSERT_TRUE(queue->runUntil([&] { return bus.screenSaver.releasedCookies.size() == 3; }, kBusTimeout));
}

TEST(IdleTimerTests, ABusWithoutTheDesktopServiceChangesNothing)
{
    PrivateBus bus(PrivateBus::Desktop::WithoutScreenSaver);
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    auto queue = std::make_shared<platform::VirtualMainQueue>();
    platform::ConsoleCapture console;
    IdleTimer timer(bus.address());
    timer.setDisabled(true);
    // The bus answers that the service is unknown.
    ASSERT_TRUE(timer.isWaitingForTheDesktop());
    ASSERT_TRUE(queue->runUntil([&] { return !timer.isWaitingForTheDesktop(); }, kBusTimeout));
    EXPECT_TRUE(timer.isDisabled());
    EXPECT_FALSE(timer.isKeepingScreenAwake());
    EXPECT_TRUE(console.lines().empty());
}
