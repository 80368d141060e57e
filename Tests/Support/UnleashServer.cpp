#include "Support/UnleashServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "Support/FreeLoopbackPort.h"

namespace {
constexpr int kStartMilliseconds = 180'000;
constexpr int kCallMilliseconds = 30'000;
constexpr int kRequiredNodeMajor = 20;

std::optional<int> nodeMajorVersion(const QString& node)
{
    QProcess version;
    version.start(node, {"--version"});
    if (!version.waitForFinished(30'000)) return std::nullopt;
    const auto text = version.readAllStandardOutput().trimmed();  // "v20.20.2"
    if (!text.startsWith('v')) return std::nullopt;
    bool ok = false;
    const int major = text.mid(1).split('.').value(0).toInt(&ok);
    return ok ? std::optional<int>(major) : std::nullopt;
}
}  // namespace

std::optional<std::string> UnleashServer::unavailable()
{
    const std::filesystem::path servers = ZARVISH_TEST_SERVERS_DIR;
    const QString node = QStandardPaths::findExecutable("node");
    const auto major = node.isEmpty() ? std::nullopt : nodeMajorVersion(node);
    if (!major || *major < kRequiredNodeMajor) {
        return "unleash-server 7.5 needs Node.js 20 or later, and " +
               (node.isEmpty() ? std::string("there is no node")
                               : "this node is version " + (major ? std::to_string(*major) : std::string("?")));
    }
    if (!std::filesystem::exists(servers / "node_modules/unleash-server/package.json")) {
        return "unleash-server is not installed in " + servers.string() + " (./Scripts/install-dependencies)";
    }
    return std::nullopt;
}

UnleashServer::UnleashServer(const std::string& databaseUrl)
{
    if ((problem_ = unavailable())) {
        missing_ = true;
        return;
    }
    const QString node = QStandardPaths::findExecutable("node");
    const std::filesystem::path servers = ZARVISH_TEST_SERVERS_DIR;
    port_ = freeLoopbackPort();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DATABASE_URL", QString::fromStdString(databaseUrl));
    environment.insert("DATABASE_SSL", "false");
    environment.insert("HTTP_HOST", "127.0.0.1");
    environment.insert("HTTP_PORT", QString::number(port_));
    environment.insert("INIT_ADMIN_API_TOKENS", kAdminToken);
    environment.insert("INIT_FRONTEND_API_TOKENS", kFrontendToken);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setWorkingDirectory(QString::fromStdString(servers.string()));
    process_.start(node, {"unleash.js"});

    QByteArray printed;
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::readyRead, &wait, [&] {
        printed += process_.readAll();
        if (printed.contains("ready\n")) wait.quit();
    });
    QObject::connect(&process_, &QProcess::finished, &wait, &QEventLoop::quit);
    deadline.start(kStartMilliseconds);
    wait.exec();
    QObject::disconnect(&process_, nullptr, &wait, nullptr);
    if (!printed.contains("ready\n")) {
        problem_ = "unleash-server did not start: " + printed.toStdString();
    }
}

UnleashServer::~UnleashServer()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(15'000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

std::string UnleashServer::frontendUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/api/frontend";
}

UnleashServer::Answer UnleashServer::call(const std::string& method, const std::string& path, const std::string& token,
                                          const nlohmann::json& body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(port_) + path)));
    request.setRawHeader("Authorization", QByteArray::fromStdString(token));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply =
        network.sendCustomRequest(request, QByteArray::fromStdString(method),
                                  body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kCallMilliseconds, &wait, &QEventLoop::quit);
    if (!reply->isFinished()) wait.exec();
    Answer answer;
    if (reply->isFinished()) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
    }
    reply->abort();
    reply->deleteLater();
    return answer;
}

UnleashServer::Answer UnleashServer::admin(const std::string& method, const std::string& path,
                                           const nlohmann::json& body)
{
    return call(method, path, kAdminToken, body);
}

UnleashServer::Answer UnleashServer::frontend(const std::string& token)
{
    return call("GET", "/api/frontend", token, nullptr);
}

nlohmann::json UnleashServer::strategy(const std::string& name, const nlohmann::json& payload) const
{
    return {{"name", "flexibleRollout"},
            {"parameters", {{"rollout", "100"}, {"stickiness", "default"}, {"groupId", name}}},
            {"variants",
             {{{"name", "live"},
               {"weight", 1000},
               {"weightType", "variable"},
               {"stickiness", "default"},
               {"payload", payload}}}}};
}

bool UnleashServer::createToggle(const std::string& name, const nlohmann::json& payload)
{
    const std::string feature = "/api/admin/projects/default/features";
    return admin("POST", feature, {{"name", name}, {"type", "release"}}).status == 201 &&
           admin("POST", feature + "/" + name + "/environments/development/strategies", strategy(name, payload))
                   .status == 200 &&
           setEnabled(name, true);
}

bool UnleashServer::setPayload(const std::string& name, const nlohmann::json& payload)
{
    const std::string strategies =
        "/api/admin/projects/default/features/" + name + "/environments/development/strategies";
    const auto existing = admin("GET", strategies);
    if (existing.status != 200 || !existing.body.is_array() || existing.body.empty()) return false;
    const auto id = existing.body[0].value("id", std::string());
    return admin("PUT", strategies + "/" + id, strategy(name, payload)).status == 200;
}

bool UnleashServer::setEnabled(const std::string& name, bool enabled)
{
    return admin("POST", "/api/admin/projects/default/features/" + name + "/environments/development/" +
                             (enabled ? "on" : "off"))
               .status == 200;
}
