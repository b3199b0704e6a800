#include "web/WebStartup.h"

#include "TestClient.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace veltroma::test {
namespace {

// Content that answers every request with "ok" and counts how often it was made.
struct CountedContent {
    int made = 0;
    QPointer<QObject> owner;

    std::function<WebContent()> factory()
    {
        return [this] {
            ++made;
            WebContent content;
            content.respond = [](const WebRequest&) { return WebResponse{200, "text/plain", "ok", {}}; };
            content.owner = std::make_unique<QObject>();
            owner = content.owner.get();
            return content;
        };
    }
};

LoadedWebSettings listeningOn(const QString& host, quint16 port, const QString& password = {})
{
    LoadedWebSettings loaded;
    loaded.settings.listen = WebListen{host, port};
    loaded.settings.password = password;
    return loaded;
}

TEST(WebStartupTest, WarnsOnlyOfAViewOpenToTheNetworkWithoutAPassword)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"0.0.0.0", "", true},
        {"0.0.0.0", "secret", false},
        {"127.0.0.1", "", false},
        {"localhost", "", false},
    };
    for (const auto& [host, password, warned] : cases) {
        SCOPED_TRACE(host);
        CountedContent content;
        const WebStart start = startWebServer(
            listeningOn(QString::fromUtf8(host), 0, QString::fromUtf8(password)), content.factory());
        ASSERT_TRUE(start.server) << start.failure.value_or(QString()).toStdString();
        EXPECT_EQ(start.openWithoutPassword, warned);
        EXPECT_TRUE(start.server->url().startsWith(QStringLiteral("http://%1:").arg(host)));
    }
}

TEST(WebStartupTest, MakesNothingWithoutAnAddressAndSaysWhyForOneItCannotUse)
{
    CountedContent content;
    const WebStart off = startWebServer(LoadedWebSettings{}, content.factory());
    EXPECT_FALSE(off.server);
    EXPECT_FALSE(off.failure);
    EXPECT_EQ(content.made, 0);

    LoadedWebSettings bad;
    bad.problem = QStringLiteral("Listen=x in [Web] is no ADDRESS:PORT");
    const WebStart refused = startWebServer(bad, content.factory());
    EXPECT_FALSE(refused.server);
    EXPECT_EQ(refused.failure, bad.problem);
    EXPECT_EQ(content.made, 0);
}

TEST(WebStartupTest, APortInUseIsSaidOnceAndLeavesNothingBehind)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    CountedContent content;
    const WebStart start = startWebServer(listeningOn(QStringLiteral("127.0.0.1"), taken.serverPort()),
                                          content.factory());
    EXPECT_FALSE(start.server);
    ASSERT_TRUE(start.failure);
    EXPECT_TRUE(start.failure->startsWith(QStringLiteral("cannot listen on 127.0.0.1:%1: ").arg(taken.serverPort())))
        << start.failure->toStdString();
    // The content made for it went with the server.
    EXPECT_EQ(content.made, 1);
    EXPECT_TRUE(content.owner.isNull());
}

// A self-signed certificate and its key, made by openssl for the test.
class TlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            GTEST_SKIP() << "openssl is not installed: no certificate to test TLS with";
        if (!QSslSocket::supportsSsl())
            GTEST_SKIP() << "Qt has no TLS backend here";
        QProcess make;
        make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                             QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                             QStringLiteral("-keyout"), key(), QStringLiteral("-out"), certificate()});
        ASSERT_TRUE(make.waitForFinished(60'000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }

    QString certificate() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString key() const { return dir_.filePath(QStringLiteral("key.pem")); }

    QTemporaryDir dir_;
};

TEST_F(TlsTest, ServesOverTlsAndNotInPlain)
{
    LoadedWebSettings loaded = listeningOn(QStringLiteral("127.0.0.1"), 0);
    loaded.settings.certificateFile = certificate();
    loaded.settings.keyFile = key();
    CountedContent content;
    const WebStart start = startWebServer(loaded, content.factory());
    ASSERT_TRUE(start.server) << start.failure.value_or(QString()).toStdString();
    EXPECT_TRUE(start.server->url().startsWith(QStringLiteral("https://127.0.0.1:")));

    TestClient secure(start.server->port(), true);
    ASSERT_TRUE(secure.waitConnected());
    secure.get("/");
    const auto answer = secure.nextAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "ok");

    // A plain request gets no plain answer: the handshake fails and the connection ends.
    TestClient plain(start.server->port());
    plain.get("/");
    EXPECT_TRUE(plain.waitClosed());
    EXPECT_FALSE(plain.received().startsWith("HTTP/"));
}

TEST_F(TlsTest, ACertificateOrKeyThatCannotBeUsedMeansNoServerNotAPlainOne)
{
    QFile garbage(dir_.filePath(QStringLiteral("garbage.pem")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    garbage.close();
    const std::tuple<const char*, QString, QString, const char*> cases[] = {
        {"a key that is none", certificate(), garbage.fileName(), "no unencrypted PEM private key"},
        {"a certificate that is none", garbage.fileName(), key(), "no PEM certificate"},
        {"a missing certificate file", dir_.filePath(QStringLiteral("none.pem")), key(), "cannot read the certificate"},
        {"a certificate without a key", certificate(), QString(), "needs both Certificate and Key"},
    };
    for (const auto& [name, certificateFile, keyFile, reason] : cases) {
        SCOPED_TRACE(name);
        LoadedWebSettings loaded = listeningOn(QStringLiteral("127.0.0.1"), 0);
        loaded.settings.certificateFile = certificateFile;
        loaded.settings.keyFile = keyFile;
        CountedContent content;
        const WebStart start = startWebServer(loaded, content.factory());
        EXPECT_FALSE(start.server);
        ASSERT_TRUE(start.failure);
        EXPECT_TRUE(start.failure->contains(QString::fromUtf8(reason))) << start.failure->toStdString();
    }
}

} // namespace
} // namespace veltroma::test
