#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Telemetry/AnalyticsClient.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/LocalHttpServer.h"
#include "Support/TemporaryDirectory.h"

// What the analytics client posts, decoded by the official OpenTelemetry protobuf
// definitions (the .proto files an npm package of the OpenTelemetry project ships, in
// TestServers/), compiled by protoc and read by the protobuf library's strict JSON parser:
// not by a reader of our own.
namespace {
using nlohmann::json;
using namespace std::chrono_literals;

const std::filesystem::path kDefinitions = std::filesystem::path(ZARVISH_TEST_SERVERS_DIR) /
                                           "node_modules/@opentelemetry/otlp-grpc-exporter-base/build/protos";
constexpr const char* kPython = "/usr/bin/python3";

struct Ran {
    int code = -1;
    std::string output;
    std::string errors;
};

Ran run(const QString& program, const QStringList& arguments, const std::string& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(QByteArray::fromStdString(input));
    process.closeWriteChannel();
    Ran ran;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        ran.errors = "did not finish";
        return ran;
    }
    ran.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.output = process.readAllStandardOutput().toStdString();
    ran.errors = process.readAllStandardError().toStdString();
    return ran;
}

class AnalyticsOpenTelemetryTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kDefinitions / "opentelemetry/proto/collector/logs/v1/logs_service.proto")) {
            GTEST_SKIP() << "skipped: the OpenTelemetry protobuf definitions are not installed in TestServers/ "
                            "(./Scripts/install-dependencies)";
        }
        const QString protoc = QStandardPaths::findExecutable("protoc");
        if (protoc.isEmpty() || run(kPython, {"-c", "import google.protobuf"}).code != 0) {
            GTEST_SKIP() << "skipped: needs protoc and the protobuf library for /usr/bin/python3 (Debian packages "
                            "protobuf-compiler and python3-protobuf)";
        }
        QStringList arguments{"-I", QString::fromStdString(kDefinitions.string()),
                              QString::fromStdString("--python_out=" + compiled.path().string())};
        for (const char* file : {"common/v1/common.proto", "resource/v1/resource.proto", "logs/v1/logs.proto",
                                 "collector/logs/v1/logs_service.proto"}) {
            arguments << QString::fromStdString(std::string("opentelemetry/proto/") + file);
        }
        const auto compiling = run(protoc, arguments);
        ASSERT_EQ(compiling.code, 0) << compiling.errors;

        platform::MainQueue::install(queue);
        server.setResponse("/v1/logs", testsupport::LocalHttpServer::Response::json("{}"));
        platform::DeploymentSettings::load(platform::Bundle::main(), {{"AnalyticsCollectorURL", server.url("")}});
    }

    void TearDown() override
    {
        platform::SharedInstances::resetForTesting();
        platform::DeploymentSettings::load(platform::Bundle::main());
        platform::MainQueue::install(nullptr);
    }

    // The decoder's reading of `body`: the message as JSON, or nothing with its reason.
    Ran decode(const std::string& body)
    {
        return run(kPython,
                   {QString::fromStdString(std::string(ZARVISH_TEST_SERVERS_DIR) + "/decode-otlp-logs.py"),
                    QString::fromStdString(compiled.path().string())},
                   body);
    }

    TemporaryDirectory compiled;
    IsolatedDataFolder data;
    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    testsupport::LocalHttpServer server;
};

TEST_F(AnalyticsOpenTelemetryTests, TheDecoderRefusesWhatTheDefinitionsDoNotHave)
{
    const auto refused = decode(R"({"resourceLogs": [{"events": []}]})");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.errors.find("has no field named \"events\""), std::string::npos) << refused.errors;
}

TEST_F(AnalyticsOpenTelemetryTests, EachEventIsALogRecordOfTheOfficialShape)
{
    platform::AnalyticsClient client;
    client.logEvent("zq_first_open");
    queue->advance(250);
    client.logEvent("pack_chosen", {{"pack", "party"}});
    client.sendNow();
    queue->runDueTasks();
    ASSERT_TRUE(queue->runUntil([&] { return server.requestCount("/v1/logs") == 1 && !client.isSending(); }, 10s));

    const auto decoded = decode(server.requests().at(0).body);
    ASSERT_EQ(decoded.code, 0) << decoded.errors;
    const auto request = json::parse(decoded.output);
    const auto& logs = request.at("resource_logs").at(0);

    std::map<std::string, std::string> resource;
    for (const auto& attribute : logs.at("resource").at("attributes")) {
        resource[attribute.at("key")] = attribute.at("value").at("string_value");
    }
    EXPECT_EQ(resource.at("service.name"), "zarvish");
    EXPECT_EQ(resource.at("service.version"), platform::Bundle::main().infoString("CFBundleShortVersionString"));
    EXPECT_EQ(resource.at("app.installation.id"), platform::AnalyticsClient::installationId());

    const auto& records = logs.at("scope_logs").at(0).at("log_records");
    ASSERT_EQ(records.size(), 2u);
    const std::string start = std::to_string(platform::VirtualMainQueue::kDefaultWallStartSeconds);
    EXPECT_EQ(records[0], json::parse(R"({
        "time_unix_nano": ")" + start +
                                      R"(000000000",
        "observed_time_unix_nano": ")" +
                                      start + R"(000000000",
        "severity_number": "SEVERITY_NUMBER_INFO",
        "severity_text": "INFO",
        "body": {"string_value": "zq_first_open"},
        "attributes": [{"key": "event.name", "value": {"string_value": "zq_first_open"}}]})"));
    EXPECT_EQ(records[1].at("time_unix_nano"), start + "250000000");
    EXPECT_EQ(records[1].at("attributes"), json::parse(R"([
        {"key": "event.name", "value": {"string_value": "pack_chosen"}},
        {"key": "pack", "value": {"string_value": "party"}}])"));
}

}  // namespace
