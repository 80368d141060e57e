#include "Platform/Desktop/IdleTimer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <atomic>

#include "Platform/Foundation/SharedInstances.h"

namespace platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

std::string uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return "platform-idle-timer-" + std::to_string(++next);
}
}  // namespace

IdleTimer& IdleTimer::shared()
{
    return SharedInstances::get<IdleTimer>([] { return std::make_shared<IdleTimer>(); });
}

struct IdleTimer::Bus {
    std::optional<std::string> address;
    std::string connectionName = uniqueConnectionName();
    std::unique_ptr<QDBusConnection> connection;
    // Parent of the watchers of unanswered calls: they end with the switch.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    // The connection, when the bus can be reached.
    QDBusConnection* connected()
    {
        if (!connection) {
            connection = std::make_unique<QDBusConnection>(
                address ? QDBusConnection::connectToBus(QString::fromStdString(*address),
                                                        QString::fromStdString(connectionName))
                        : QDBusConnection::sessionBus());
        }
        return connection->isConnected() ? connection.get() : nullptr;
    }
};

IdleTimer::IdleTimer(std::optional<std::string> busAddress) : bus_(std::make_unique<Bus>())
{
    bus_->address = std::move(busAddress);
}

IdleTimer::~IdleTimer()
{
    bus_->context.reset();
    if (cookie_ && bus_->connection) {
        bus_->connection->send(QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit") << *cookie_);
    }
    if (bus_->connection && bus_->address) {
        bus_->connection.reset();
        QDBusConnection::disconnectFromBus(QString::fromStdString(bus_->connectionName));
    }
}

void IdleTimer::setDisabled(bool disabled)
{
    if (disabled == disabled_) return;
    disabled_ = disabled;
    update();
}

void IdleTimer::update()
{
    if (disabled_ && !cookie_ && !inhibitPending_) {
        QDBusConnection* connection = bus_->connected();
        if (!connection) return;
        QString application = QCoreApplication::applicationName();
        if (application.isEmpty()) application = QStringLiteral("application");
        auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit")
                    << application << QStringLiteral("The application is in front");
        inhibitPending_ = true;
        auto* watcher = new QDBusPendingCallWatcher(connection->asyncCall(call), bus_->context.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, bus_->context.get(),
                         [this](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             inhibitPending_ = false;
                             const QDBusPendingReply<uint> reply = *finished;
                             // No such service (or a refusal) leaves the desktop's own timer in charge.
                             if (reply.isError()) return;
                             cookie_ = reply.value();
                             update();
                         });
        return;
    }
    if (!disabled_ && cookie_) {
        if (QDBusConnection* connection = bus_->connected()) {
            connection->send(QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit") << *cookie_);
        }
        cookie_.reset();
    }
}

}  // namespace platform
