#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <optional>

#include "Platform/Ads/AdHttpClient.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Support/TemporaryDirectory.h"

// https through the network backend against a real TLS server on loopback, with a
// certificate made for the test: the certificate is checked (an unknown issuer or another
// host name fails the request), and a trusted one carries the answer.

namespace platform {
namespace {
using namespace std::chrono_literals;

// A self-signed certificate for 127.0.0.1, made by the openssl command.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

std::optional<TestCertificate> makeCertificate(const TemporaryDirectory& folder)
{
    const QString key = QString::fromStdString((folder.path() / "key.pem").string());
    const QString certificate = QString::fromStdString((folder.path() / "certificate.pem").string());
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", key, "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(20'000) || openssl.exitCode() != 0) return std::nullopt;
    QFile keyFile(key);
    QFile certificateFile(certificate);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) return std::nullopt;
    TestCertificate made{QSslCertificate(certificateFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Ec)};
    if (made.certificate.isNull() || made.key.isNull()) return std::nullopt;
    return made;
}

// Answers every request "hello" over TLS, one request per connection.
class TlsServer {
public:
    explicit TlsServer(const TestCertificate& made)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(made.certificate);
        configuration.setPrivateKey(made.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, [this] { accept(); });
        if (server_.listen(QHostAddress::LocalHost)) port_ = server_.serverPort();
    }

    [[nodiscard]] quint16 port() const { return port_; }
    [[nodiscard]] int requestsAnswered() const { return answered_; }

private:
    void accept()
    {
        while (auto* socket = static_cast<QSslSocket*>(server_.nextPendingConnection())) {
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                request_ += socket->readAll();
                if (!request_.contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello");
                ++answered_;
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QSslServer server_;
    quint16 port_ = 0;
    QByteArray request_;
    int answered_ = 0;
};

class HttpsTransferTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "Qt has no TLS backend here";
        MainQueue::install(queue);
        made = makeCertificate(folder);
        ASSERT_TRUE(made) << "the openssl command could not make a certificate";
        server.emplace(*made);
        ASSERT_NE(server->port(), 0);
    }
    void TearDown() override
    {
        client.reset();
        QSslConfiguration::setDefaultConfiguration(original);
        MainQueue::install(nullptr);
    }

    void trustTheTestCertificate() const
    {
        QSslConfiguration trusting = original;
        trusting.addCaCertificate(made->certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    AdHttpResponse fetch(const std::string& host)
    {
        std::optional<AdHttpResponse> response;
        client->get("https://" + host + ":" + std::to_string(server->port()) + "/ad", 64 * 1024, 10'000,
                    [&](AdHttpResponse answer) { response = std::move(answer); });
        EXPECT_TRUE(queue->runUntil([&] { return response.has_value(); }, 10s));
        return response.value_or(AdHttpResponse{});
    }

    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    std::shared_ptr<VirtualMainQueue> queue = std::make_shared<VirtualMainQueue>();
    TemporaryDirectory folder;
    std::optional<TestCertificate> made;
    std::optional<TlsServer> server;
    std::unique_ptr<AdHttpClient> client = std::make_unique<AdHttpClient>();
};

TEST_F(HttpsTransferTests, ACertificateOfAnUnknownIssuerFailsTheRequest)
{
    const auto response = fetch("127.0.0.1");
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(server->requestsAnswered(), 0);
}

TEST_F(HttpsTransferTests, ATrustedCertificateCarriesTheAnswer)
{
    trustTheTestCertificate();
    const auto response = fetch("127.0.0.1");
    EXPECT_TRUE(response.ok) << response.error.localizedDescription;
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(server->requestsAnswered(), 1);
}

TEST_F(HttpsTransferTests, ATrustedCertificateForAnotherHostFailsTheRequest)
{
    trustTheTestCertificate();
    const auto response = fetch("localhost");
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(server->requestsAnswered(), 0);
}

}  // namespace
}  // namespace platform
