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

IdleTimer::IdleTimer(std::optional<std::string> busAddress)
    : busAddress_(std::move(busAddress)), connectionName_(uniqueConnectionName()), context_(std::make_unique<QObject>())
{
}

IdleTimer::~IdleTimer()
{
    context_.reset();
    if (cookie_ && bus_) {
        bus_->send(QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit") << *cookie_);
    }
    if (bus_ && busAddress_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
    }
}

QDBusConnection* IdleTimer::bus()
{
    if (!bus_) {
        bus_ = std::make_unique<QDBusConnection>(
            busAddress_ ? QDBusConnection::connectToBus(QString::fromStdString(*busAddress_),
                                                        QString::fromStdString(connectionName_))
                        : QDBusConnection::sessionBus());
    }
    return bus_->isConnected() ? bus_.get() : nullptr;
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
        QDBusConnection* connection = bus();
        if (!connection) return;
        QString application = QCoreApplication::applicationName();
        if (application.isEmpty()) application = QStringLiteral("application");
        auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit")
                    << application << QStringLiteral("The application is in front");
        inhibitPending_ = true;
        auto* watcher = new QDBusPendingCallWatcher(connection->asyncCall(call), context_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(),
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
        if (QDBusConnection* connection = bus()) {
            connection->send(QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit") << *cookie_);
        }
        cookie_.reset();
    }
}

}  // namespace platform
