/*
 * Drives the HTTP client against real local servers: plain downloads, posts, failures, limits,
 * progress, timeouts, proxies and accounts. The first fixture fills one temporary folder and
 * starts one server for the whole suite, and its tests skip when that server did not start. The
 * second fixture makes a fresh folder for each test, and the test starts a server of its own
 * there, because it counts the requests that server logs. Failures are checked through the kind
 * and text of the thrown NetError.
 */
#include "loopback_server.h"

#include "platform/net/http_client.h"
#include "platform/net/net_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite. The folder and its files exist before the server starts, and
        // the server gets the folder's path as an argument.
        root = std::make_unique<QTemporaryDir>();
        QDir(root->path()).mkpath("Tamro/Update");
        writeFile(root->filePath("hello.txt"), "bonjour");
        writeFile(root->filePath("Tamro/Update/lastversion.txt"), "[Tamro]\nlastversion=421\n");
        QByteArray big(3 * 1024 * 1024, '\0');
        // The pattern repeats after 256 bytes since 31 is odd: 0, 31, 62 and so on, cut to one
        // byte. The largest product, 3145727 * 31, still fits an int.
        for (int index = 0; index < big.size(); ++index)
            big[index] = static_cast<char>(index * 31);
        writeFile(root->filePath("big.bin"), big);
        const QString python = LoopbackServer::findPython("http.server");
        // With no suitable interpreter the server pointer stays null, which SetUp turns into
        // skipped tests instead of failures.
        if (!python.isEmpty())
            server = std::make_unique<LoopbackServer>(python, QStringList{"http", root->path()});
    }
    static void TearDownTestSuite()
    {
        // The server goes first, so that it is not running on a folder that is being deleted.
        server.reset();
        root.reset();
    }
    void SetUp() override
    {
        // The null check has to come first: the pointer is empty without Python, and a server that
        // failed to start reports port 0.
        if (!server || !server->started())
            GTEST_SKIP() << "no loopback HTTP server";
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://%1/%2").arg(server->hostAndPort(), QString::fromLatin1(path));
    }

    static std::unique_ptr<QTemporaryDir> root;
    static std::unique_ptr<LoopbackServer> server;
    // Not static, so each test writes its downloads into an empty folder of its own, away from the
    // files being served.
    QTemporaryDir local;
};

std::unique_ptr<QTemporaryDir> HttpClientTest::root;
std::unique_ptr<LoopbackServer> HttpClientTest::server;

TEST_F(HttpClientTest, DownloadsToFileAndMemory)
{
    net::HttpClient client;
    const QString target = local.filePath("lastversion.txt");
    // The old text has 26 bytes and the new one 24, so a download that wrote over the file without
    // shortening it would leave two stray bytes and fail the comparison.
    writeFile(target, "old content that is longer");
    client.downloadToFile(url("Tamro/Update/lastversion.txt"), target);
    EXPECT_EQ(readFile(target), QByteArray("[Tamro]\nlastversion=421\n"));
    EXPECT_EQ(client.get(url("hello.txt")), QByteArray("bonjour"));
    EXPECT_EQ(client.lastResponseCode(), 200);
    // The same bytes as hello.txt can only come back if the client follows the redirect by itself.
    EXPECT_EQ(client.get(url("redirect")), QByteArray("bonjour"));
}

TEST_F(HttpClientTest, PostsFormBody)
{
    net::HttpClient client;
    const QByteArray reply =
        client.post(url("login"), "login=jdupont&encrypted_pwd=ABC", "application/x-www-form-urlencoded");
    // The server answers with the content type it received, a bar and the body, so one comparison
    // covers both the header and the unchanged "&" and "=".
    EXPECT_EQ(reply, QByteArray("application/x-www-form-urlencoded|login=jdupont&encrypted_pwd=ABC"));
}

TEST_F(HttpClientTest, FailuresRaiseAndLeaveNoFile)
{
    net::HttpClient client;
    const QString target = local.filePath("missing.txt");
    try {
        client.downloadToFile(url("no/such/file.txt"), target);
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below sees only the client's own errors.
        FAIL() << "expected a failure";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::NotFound);
        EXPECT_EQ(error.responseCode(), 404);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Fichier introuvable")));
    }
    // The target did not exist before the call, so a file here would be an error page or an empty
    // leftover of the failed download.
    EXPECT_FALSE(QFile::exists(target));
    // A redirect may not switch to a local file.
    EXPECT_THROW(client.get(url("redirect-to-file")), net::NetError);
}

// A server answering the update check with endless data must not exhaust the memory.
TEST_F(HttpClientTest, AnswersInMemoryHaveALimit)
{
    net::HttpClient client;
    // 1 MiB against an answer of 3 MiB. The message below gives the limit in units of 1024 bytes,
    // hence 1024 Ko.
    client.setMaximumAnswerSize(1024 * 1024);
    try {
        client.get(url("big.bin"));
        FAIL() << "expected the 3 MB answer to be refused";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Protocol);
        EXPECT_EQ(error.message(), QStringLiteral("La réponse du serveur 127.0.0.1 dépasse 1024 Ko"));
    }
    // The limit is inclusive: an answer of exactly 3145728 bytes passes. The same client is used
    // again, so a refused answer must not spoil the next request.
    client.setMaximumAnswerSize(3 * 1024 * 1024);
    EXPECT_EQ(client.get(url("big.bin")).size(), 3 * 1024 * 1024) << "exactly at the limit";
    client.downloadToFile(url("big.bin"), local.filePath("big.bin"));
    EXPECT_EQ(QFileInfo(local.filePath("big.bin")).size(), 3 * 1024 * 1024) << "files are not limited";
}

TEST_F(HttpClientTest, ProgressAndCancel)
{
    qint64 lastDone = 0, lastTotal = 0;
    net::TransferOptions options;
    // The last call wins, so after the transfer both values must equal the full size. The
    // variables are captured by reference and have to outlive the client.
    options.onProgress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return true;
    };
    net::HttpClient client(options);
    client.downloadToFile(url("big.bin"), local.filePath("big.bin"));
    EXPECT_EQ(lastDone, 3 * 1024 * 1024);
    EXPECT_EQ(lastTotal, 3 * 1024 * 1024);

    net::TransferOptions cancelling;
    // Accepts calls made before any byte has arrived and refuses the first one that reports data,
    // so the cancel falls inside the transfer and not before it.
    cancelling.onProgress = [](qint64 done, qint64) { return done == 0; };
    net::HttpClient cancelled(cancelling);
    try {
        cancelled.downloadToFile(url("big.bin"), local.filePath("cancelled.bin"));
        FAIL() << "expected a cancellation";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Cancelled);
        EXPECT_EQ(error.message(), QStringLiteral("Transfert annulé"));
    }
    EXPECT_FALSE(QFile::exists(local.filePath("cancelled.bin")));
}

TEST_F(HttpClientTest, RefusedConnectionAndTimeout)
{
    net::HttpClient client;
    // A port that was just free: nobody listens there.
    int closedPort = 0;
    {
        // The silent server serves both halves of the test. While it lives, its port gives a
        // timeout; at the end of this block its destructor kills it, and the same port then
        // refuses connections.
        LoopbackServer probe(LoopbackServer::findPython("socket"), {"silent"});
        closedPort = probe.port();
        ASSERT_GT(closedPort, 0);

        net::TransferOptions quick;
        // Limits the whole transfer to one second; the default of 0 would set no limit on it.
        quick.timeoutSeconds = 1;
        net::HttpClient impatient(quick);
        try {
            impatient.get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
            FAIL() << "expected a timeout";
        } catch (const net::NetError& error) {
            EXPECT_EQ(error.kind(), net::NetError::Kind::Timeout);
        }
    }
    try {
        // Must stay after the block above: with the probe still running this would wait for an
        // answer instead of being refused.
        client.get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
        FAIL() << "expected a refused connection";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Connection);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Connexion impossible")));
    }
}

TEST_F(HttpClientTest, ProxyIsUsedWhenSet)
{
    // A proxy nobody listens on makes the transfer fail: the setting is honoured.
    net::TransferOptions options;
    options.proxy.host = "127.0.0.1";
    // The target server is running, as SetUp has checked, so a connection error can only come from
    // going through this proxy address.
    options.proxy.port = 1;
    options.proxy.user = "proxyuser";
    options.proxy.password = "proxy-secret";
    net::HttpClient client(options);
    try {
        client.get(url("hello.txt"));
        FAIL() << "expected the dead proxy to fail the transfer";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Connection);
        // The error text may end up in front of a user or in a log, so it must not carry the proxy
        // password.
        EXPECT_FALSE(error.message().contains("proxy-secret"));
    }
}

} // namespace

namespace {

// Servers that refuse a request without the account and never send a
// challenge: only an account sent with the first request gets through.
class HttpAccountTest : public ::testing::Test {
protected:
    // Runs for each test with a new folder, so the request log starts empty and the counts below
    // do not depend on the order of the tests.
    void SetUp() override
    {
        writeFile(root.filePath("definition.txt"), "texte");
        python = LoopbackServer::findPython("http.server");
        if (python.isEmpty())
            GTEST_SKIP() << "no python for the loopback servers";
    }
    // One line in the log stands for one request, so the line breaks are counted.
    int requestsLogged() const { return readFile(root.filePath("requests.log")).count('\n'); }

    QTemporaryDir root;
    QString python;
};

TEST_F(HttpAccountTest, SendsTheServerAccountWithTheFirstRequest)
{
    LoopbackServer server(python, {"basic", root.path(), "hilda", "s3cret8x"});
    ASSERT_TRUE(server.started());
    const QString url = QStringLiteral("http://%1/definition.txt").arg(server.hostAndPort());

    // Three clients make one request each: no account, a wrong password, the right one. A client
    // that first tried without its account and then repeated the request would push the count
    // above 3.
    net::HttpClient anonymous;
    EXPECT_THROW(anonymous.get(url), net::NetError);

    net::HttpClient wrong;
    wrong.setServerAccount("hilda", "autre");
    EXPECT_THROW(wrong.get(url), net::NetError);

    net::HttpClient client;
    client.setServerAccount("hilda", "s3cret8x");
    EXPECT_EQ(client.get(url), "texte");
    // One request each: the account went with the first one.
    EXPECT_EQ(requestsLogged(), 3);
}

TEST_F(HttpAccountTest, SendsTheProxyAccountWithTheFirstRequest)
{
    LoopbackServer proxy(python, {"proxy", root.path(), "moi@exemple.fr", "abcdef"});
    ASSERT_TRUE(proxy.started());
    net::TransferOptions options;
    options.proxy.host = QStringLiteral("127.0.0.1");
    options.proxy.port = proxy.port();
    options.proxy.user = QStringLiteral("moi@exemple.fr");
    options.proxy.password = QStringLiteral("abcdef");
    net::HttpClient client(options);
    // The .invalid domain is reserved and never resolves, so this text can only arrive if the
    // proxy receives the request and answers it.
    EXPECT_EQ(client.get(QStringLiteral("http://hilda.invalid/definition.txt")), "texte");
    EXPECT_EQ(requestsLogged(), 1);

    // The options are changed only after the first client has done its work; the second client is
    // built from the changed set.
    options.proxy.password = QStringLiteral("faux");
    net::HttpClient refused(options);
    try {
        refused.get(QStringLiteral("http://hilda.invalid/definition.txt"));
        FAIL() << "the proxy let a wrong account through";
    } catch (const net::NetError& error) {
        EXPECT_FALSE(error.message().contains("faux"));
    }
}

} // namespace
