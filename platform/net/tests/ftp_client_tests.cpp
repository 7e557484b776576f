/*
 * Runs the FTP client against a real server on the loopback interface and compares the outcome
 * with the server's folder on disk. The server and its root folder are created once and shared by
 * the tests, so what one test leaves there is seen by the next; the local folder is new for each
 * test. When Python with pyftpdlib is not found or the server does not start, the tests are
 * skipped, not failed.
 */
#include "loopback_server.h"

#include "platform/net/ftp_client.h"
#include "platform/net/net_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// The password holds a blank and a semicolon, so that each log-in also covers characters other
// than letters and digits.
const QString ftpUser = QStringLiteral("tamro");
const QString ftpPassword = QStringLiteral("pass word;1");

QByteArray binaryContent(int size)
{
    QByteArray bytes(size, '\0');
    // The period of 251 does not divide the usual power-of-two block sizes: offset 256 holds 5,
    // not 0, so a block lost or repeated in transit changes the content.
    for (int index = 0; index < size; ++index)
        bytes[index] = static_cast<char>(index % 251); // CR, LF and NUL included
    return bytes;
}

class FtpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = std::make_unique<QTemporaryDir>();
        // An empty path leaves server null, which SetUp() takes as the sign to skip.
        const QString python = LoopbackServer::findPython("pyftpdlib");
        if (!python.isEmpty())
            server = std::make_unique<LoopbackServer>(python, QStringList{"ftp", root->path(), ftpUser, ftpPassword});
    }
    static void TearDownTestSuite()
    {
        // The server goes first, because it serves the folder that root deletes.
        server.reset();
        root.reset();
    }
    void SetUp() override
    {
        if (!server || !server->started())
            GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    }
    net::FtpClient client(net::TransferOptions options = {}) const
    {
        // Replaces the timeout of the options passed in, so a test cannot set its own through this
        // helper.
        options.timeoutSeconds = 60;
        // FtpClient holds an atomic and can be neither copied nor moved; returning the unnamed
        // object builds it directly in the caller's variable.
        return net::FtpClient(server->hostAndPort(), ftpUser, ftpPassword, options);
    }
    QString remote(const QString& path) const { return root->filePath(path); }

    static std::unique_ptr<QTemporaryDir> root;
    static std::unique_ptr<LoopbackServer> server;
    QTemporaryDir local;
};

std::unique_ptr<QTemporaryDir> FtpClientTest::root;
std::unique_ptr<LoopbackServer> FtpClientTest::server;

TEST_F(FtpClientTest, UploadListDownloadDelete)
{
    const QByteArray content = binaryContent(100000);
    writeFile(local.filePath("F0000042.bz2.crypt"), content);
    auto ftp = client();
    ftp.makeFolder("base");
    ftp.makeFolder("base/1");
    EXPECT_THROW(ftp.makeFolder("base/1"), net::NetError); // exists: callers that expect it ignore this
    ftp.upload(local.filePath("F0000042.bz2.crypt"), "base/1/F0000042.bz2.crypt");
    // Read straight from the server's disk, not through the client, so that a matching error in
    // upload and download cannot hide.
    EXPECT_EQ(readFile(remote("base/1/F0000042.bz2.crypt")), content); // binary, byte for byte
    EXPECT_EQ(ftp.list("base/1"), QStringList{"F0000042.bz2.crypt"});

    ftp.makeFolder("base/1/sub");
    const auto entries = ftp.listDetailed("base/1");
    ASSERT_EQ(entries.size(), 2u);
    // The order of the entries is not assumed: each is recognised by its name, and the count
    // checked above rules out extras.
    for (const auto& entry : entries) {
        if (entry.name == QLatin1String("sub")) {
            EXPECT_TRUE(entry.isFolder);
        } else {
            EXPECT_EQ(entry.name, QStringLiteral("F0000042.bz2.crypt"));
            EXPECT_FALSE(entry.isFolder);
            EXPECT_EQ(entry.size, content.size());
            // The hour of tolerance allows for slow runs and clock rounding, yet a date wrongly
            // read in a zone one hour or more ahead or behind would normally fail.
            EXPECT_LT(std::abs(entry.modified.secsTo(QDateTime::currentDateTimeUtc())), 3600);
        }
    }
    // The folder has to be empty again for the listing and the removal of "base/1" at the end.
    ftp.removeFolder("base/1/sub");

    const auto info = ftp.fileInfo("base/1/F0000042.bz2.crypt");
    EXPECT_EQ(info.size, content.size());
    EXPECT_TRUE(info.modified.isValid());

    const QString back = local.filePath("back.bin");
    // The target exists beforehand, so the download has to replace it and not merely create it.
    writeFile(back, "to be replaced");
    ftp.download("base/1/F0000042.bz2.crypt", back);
    EXPECT_EQ(readFile(back), content);
    EXPECT_EQ(ftp.downloadToMemory("base/1/F0000042.bz2.crypt"), content);

    ftp.removeFile("base/1/F0000042.bz2.crypt");
    EXPECT_FALSE(QFile::exists(remote("base/1/F0000042.bz2.crypt")));
    EXPECT_TRUE(ftp.list("base/1").isEmpty());
    ftp.removeFolder("base/1");
    EXPECT_FALSE(QDir(remote("base/1")).exists());
}

TEST_F(FtpClientTest, NamesWithBlanksAndAccents)
{
    writeFile(local.filePath("a.txt"), "x");
    auto ftp = client();
    ftp.makeFolder(QString::fromUtf8("Dossier été"));
    // In a URL an unescaped "#" would start the fragment and cut the name short; blanks and
    // accents need escaping as well.
    ftp.upload(local.filePath("a.txt"), QString::fromUtf8("Dossier été/mon fichier #1.txt"));
    EXPECT_EQ(ftp.list(QString::fromUtf8("Dossier été")), QStringList{"mon fichier #1.txt"});
    EXPECT_EQ(ftp.downloadToMemory(QString::fromUtf8("Dossier été/mon fichier #1.txt")), QByteArray("x"));
}

TEST_F(FtpClientTest, RefusedLogin)
{
    net::FtpClient wrong(server->hostAndPort(), ftpUser, "wrong password");
    try {
        wrong.list("");
        FAIL() << "expected a refused login";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Login);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Connexion refusée par le serveur")));
        EXPECT_FALSE(error.message().contains("wrong password"));
    }
}

TEST_F(FtpClientTest, MissingFilesAndFolders)
{
    auto ftp = client();
    const QString target = local.filePath("never.bin");
    try {
        ftp.download("no/such/file.bin", target);
        FAIL() << "expected a failure";
    } catch (const net::NetError& error) {
        // Both kinds are accepted because FTP servers answer 550 for a missing file as well as for
        // a refused one.
        EXPECT_TRUE(error.kind() == net::NetError::Kind::NotFound || error.kind() == net::NetError::Kind::AccessDenied);
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_THROW(ftp.removeFile("absent.bin"), net::NetError);
    writeFile(local.filePath("a.txt"), "x");
    EXPECT_THROW(ftp.upload(local.filePath("a.txt"), "missing-folder/a.txt"), net::NetError);
    EXPECT_THROW(ftp.upload(local.filePath("not-here.txt"), "a.txt"), net::NetError);
}

TEST_F(FtpClientTest, CommandSmugglingRefused)
{
    auto ftp = client();
    // The file is placed directly on the server's disk. Were the text after the line break run as
    // a command of its own, DELE would remove it; both CR LF and a lone LF are tried.
    writeFile(remote("keep.txt"), "keep");
    EXPECT_THROW(ftp.makeFolder("x\r\nDELE keep.txt"), net::NetError);
    EXPECT_THROW(ftp.removeFile("x\nDELE keep.txt"), net::NetError);
    EXPECT_TRUE(QFile::exists(remote("keep.txt")));
}

TEST_F(FtpClientTest, CancelledUpload)
{
    const QByteArray content = binaryContent(32 * 1024 * 1024);
    writeFile(local.filePath("big.bin"), content);
    qint64 seenTotal = 0;
    net::TransferOptions options;
    options.onProgress = [&](qint64 done, qint64 total) {
        // Keeps the largest total reported, so calls that give a smaller one, such as 0, do not
        // disturb the check against 33554432 bytes below.
        seenTotal = std::max(seenTotal, total);
        return done < 1024 * 1024; // stop once a first megabyte is sent
    };
    auto ftp = client(options);
    try {
        ftp.upload(local.filePath("big.bin"), "big.bin");
        FAIL() << "expected a cancellation";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Cancelled);
    }
    EXPECT_EQ(seenTotal, content.size());
    // QFile gives size 0 for a file that does not exist, so this holds whether the partial upload
    // was removed or merely cut short.
    EXPECT_LT(QFile(remote("big.bin")).size(), content.size());

    // The client stays usable, and cancel() from elsewhere stops a transfer too.
    net::TransferOptions watching;
    // The callback is needed before the client exists, so it reaches the client through this
    // pointer, which has to be set before the upload starts.
    net::FtpClient* self = nullptr;
    watching.onProgress = [&](qint64 done, qint64) {
        if (done > 0)
            self->cancel();
        // Returning true leaves cancel() as the only cause of the stop.
        return true;
    };
    auto second = client(watching);
    self = &second;
    EXPECT_THROW(second.upload(local.filePath("big.bin"), "big2.bin"), net::NetError);
    // A further client without a callback shows that the server still takes uploads after two were
    // broken off.
    auto plain = client();
    writeFile(local.filePath("small.bin"), "small");
    plain.upload(local.filePath("small.bin"), "small.bin");
    EXPECT_EQ(readFile(remote("small.bin")), QByteArray("small"));
}

} // namespace
