#include "Platform/Desktop/FileChooser.h"

#include "Platform/Desktop/QtPortalResponse.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <atomic>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"

namespace platform {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

QString nextToken()
{
    static std::atomic<int> next{0};
    return QStringLiteral("zarvish_open_%1").arg(++next);
}
}  // namespace

struct FileChooser::Dialog {
    QtPortalResponse receiver;
    QString requestPath;
    std::unique_ptr<QProcess> tool;
};

FileChooser& FileChooser::shared()
{
    return SharedInstances::get<FileChooser>([] { return std::make_shared<FileChooser>(); });
}

FileChooser::FileChooser() = default;

FileChooser::~FileChooser()
{
    if (dialog_ && !dialog_->requestPath.isEmpty()) {
        QDBusConnection::sessionBus().disconnect(kPortalService, dialog_->requestPath, kRequestInterface,
                                                 QStringLiteral("Response"), &dialog_->receiver,
                                                 SLOT(response(uint, QVariantMap)));
    }
    if (dialog_ && dialog_->tool) dialog_->tool->disconnect();
}

void FileChooser::chooseFile(const std::string& title, const std::vector<std::string>& patterns, Completion completion)
{
    if (RecordingServices::shared().isRecording()) {
        RecordingServices::shared().fileDialogs.push_back(title);
        return;
    }
    if (dialog_) return;
    completion_ = std::move(completion);
    dialog_ = std::make_unique<Dialog>();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        chooseWithTool(title, patterns);
        return;
    }
    // The portal answers on a request object named after this connection and the token;
    // listening there first means no answer can come before the listener.
    const QString token = nextToken();
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    dialog_->requestPath = kPortalPath + QStringLiteral("/request/") + sender + '/' + token;
    dialog_->receiver.onResponse = [this](unsigned code, const QVariantMap& results) {
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        const QUrl url = code == 0 && !uris.isEmpty() ? QUrl(uris.front()) : QUrl();
        finish(url.isLocalFile() ? url.toLocalFile().toStdString() : std::string());
    };
    bus.connect(kPortalService, dialog_->requestPath, kRequestInterface, QStringLiteral("Response"), &dialog_->receiver,
                SLOT(response(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    call << QString() << QString::fromStdString(title)
         << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &dialog_->receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, title, patterns](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError()) return;
        // No portal here: the desktop's own tools.
        QDBusConnection::sessionBus().disconnect(kPortalService, dialog_->requestPath, kRequestInterface,
                                                 QStringLiteral("Response"), &dialog_->receiver,
                                                 SLOT(response(uint, QVariantMap)));
        dialog_->requestPath.clear();
        chooseWithTool(title, patterns);
    });
}

void FileChooser::chooseWithTool(const std::string& title, const std::vector<std::string>& patterns)
{
    QString filter;
    for (const auto& pattern : patterns) filter += (filter.isEmpty() ? "" : " ") + QString::fromStdString(pattern);
    QStringList arguments;
    QString program = QStandardPaths::findExecutable(QStringLiteral("zenity"));
    if (!program.isEmpty()) {
        arguments = {QStringLiteral("--file-selection"), QStringLiteral("--title=") + QString::fromStdString(title)};
        if (!filter.isEmpty()) arguments << QStringLiteral("--file-filter=") + filter;
    } else if (program = QStandardPaths::findExecutable(QStringLiteral("kdialog")); !program.isEmpty()) {
        arguments = {QStringLiteral("--title"), QString::fromStdString(title), QStringLiteral("--getopenfilename"),
                     QStringLiteral("."), filter};
    } else {
        Console::print(
            "File dialog: this desktop has no file dialog (no portal, zenity or kdialog); "
            "drop the file on the window instead");
        dialog_.reset();
        completion_ = nullptr;
        return;
    }
    dialog_->tool = std::make_unique<QProcess>();
    QProcess* tool = dialog_->tool.get();
    QObject::connect(tool, &QProcess::finished, [this, tool](int status, QProcess::ExitStatus) {
        const QString chosen = QString::fromLocal8Bit(tool->readAllStandardOutput()).trimmed();
        finish(status == 0 ? chosen.toStdString() : std::string());
    });
    tool->start(program, arguments);
}

void FileChooser::finish(const std::string& chosen)
{
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    // The dialog's objects are inside the call that reports; they go on the next turn.
    MainQueue::main().post([this] { dialog_.reset(); });
    if (chosen.empty() || !completion) return;
    MainQueue::main().post([completion = std::move(completion), chosen] { completion(chosen); });
}

}  // namespace platform
