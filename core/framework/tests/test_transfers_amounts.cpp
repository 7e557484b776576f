// File transfers through the loopback HTTP and FTP servers, and the amounts
// in words and bank checks as the data module offers them.

#include "framework_test_support.h"

#include "core/framework/UGlobalData.h"

#include "platform/net/net_error.h"
#include "platform/net/tests/loopback_server.h"
#include "platform/os/ini_file.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// The login is handed to the loopback FTP server at its start and used again by the tests, so both
// sides agree by construction.
const QString ftpUser = QStringLiteral("tamro");
const QString ftpPassword = QStringLiteral("ftp-test-pass");

// Runs uploads, downloads and deletions against small local servers. The FTP and HTTP servers
// share one directory, remoteRoot, and are started once for the suite; each test gets its own
// TGlobalFunction and its own local directory. Tests can therefore prepare or inspect the remote
// side as plain files. A server that could not be started makes its tests skip, not fail.
class TransfersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created before the servers, which receive its path as an argument.
        remoteRoot = std::make_unique<QTemporaryDir>();
        // An empty result means no suitable Python was found; the pointer then stays null, which
        // the tests check before they ask started().
        const QString ftpPython = LoopbackServer::findPython(QStringLiteral("pyftpdlib"));
        if (!ftpPython.isEmpty())
            ftp = std::make_unique<LoopbackServer>(ftpPython,
                                                   QStringList{"ftp", remoteRoot->path(), ftpUser, ftpPassword});
        const QString httpPython = LoopbackServer::findPython(QStringLiteral("http.server"));
        if (!httpPython.isEmpty())
            http = std::make_unique<LoopbackServer>(httpPython, QStringList{"http", remoteRoot->path()});
    }
    static void TearDownTestSuite()
    {
        // The servers stop before the directory they serve is deleted.
        ftp.reset();
        http.reset();
        remoteRoot.reset();
    }
    void SetUp() override
    {
        frameworktest::useTestInstallation();
        // transferOptions() takes its proxy from this file. A path left by another test would send
        // the loopback transfers through that proxy.
        Session::current().serverIniFile.clear();
    }

    // Static because googletest builds a new fixture object for each test, while the servers must
    // last for the whole suite.
    static std::unique_ptr<QTemporaryDir> remoteRoot;
    static std::unique_ptr<LoopbackServer> ftp;
    static std::unique_ptr<LoopbackServer> http;
    TGlobalFunction functions;
    QTemporaryDir local;
};

std::unique_ptr<QTemporaryDir> TransfersTest::remoteRoot;
std::unique_ptr<LoopbackServer> TransfersTest::ftp;
std::unique_ptr<LoopbackServer> TransfersTest::http;

// The remote path is the base, the name of the file's own folder and the file name:
// Files/TEL/F0000042.bz2.crypt goes to base/TEL/F0000042.bz2.crypt. The parent folder Files is not
// carried over.
TEST_F(TransfersTest, StoredFileTravelsUnderBaseAndItsFolderName)
{
    if (!ftp || !ftp->started())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    QDir().mkpath(remoteRoot->filePath(QStringLiteral("base")));
    QDir().mkpath(local.filePath(QStringLiteral("Files/TEL")));
    const QString stored = local.filePath(QStringLiteral("Files/TEL/F0000042.bz2.crypt"));
    // More than 64 KiB, so the content check covers more than a tiny transfer.
    writeFile(stored, QByteArray(70000, 'z'));
    EXPECT_TRUE(functions.UploadFtpFile(stored, ftp->hostAndPort(), QStringLiteral("base"), ftpUser, ftpPassword));
    // A successful upload removes the local file: it is moved, not copied.
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(readFile(remoteRoot->filePath(QStringLiteral("base/TEL/F0000042.bz2.crypt"))), QByteArray(70000, 'z'));

    // The remote folder exists now: a second upload goes there too.
    writeFile(stored, QByteArray("again"));
    // The base now ends with a slash. The download below names it without one and finds the same
    // file, so both spellings lead to one place.
    EXPECT_TRUE(functions.UploadFtpFile(stored, ftp->hostAndPort(), QStringLiteral("base/"), ftpUser, ftpPassword));
    // The upload has just removed the local file, so what is read back can only come from the
    // server.
    EXPECT_TRUE(functions.DownloadFtpFile(stored, ftp->hostAndPort(), QStringLiteral("base"), ftpUser, ftpPassword));
    EXPECT_EQ(readFile(stored), QByteArray("again"));
    EXPECT_TRUE(functions.DeleteFtpFile(stored, ftp->hostAndPort(), QStringLiteral("base"), ftpUser, ftpPassword));
    EXPECT_FALSE(QFile::exists(remoteRoot->filePath(QStringLiteral("base/TEL/F0000042.bz2.crypt"))));
}

TEST_F(TransfersTest, RefusedLoginRaisesAndKeepsTheLocalFile)
{
    if (!ftp || !ftp->started())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    QDir().mkpath(local.filePath(QStringLiteral("Files/1")));
    const QString stored = local.filePath(QStringLiteral("Files/1/F0000001.bz2.crypt"));
    writeFile(stored, QByteArray("x"));
    try {
        // An empty base places the folder directly under the server's root.
        functions.UploadFtpFile(stored, ftp->hostAndPort(), QString(), ftpUser, QStringLiteral("wrong"));
        FAIL() << "upload with a wrong password succeeded";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Login);
        // The message may be shown to a user, so it must not repeat the password that was tried.
        EXPECT_FALSE(error.message().contains(QStringLiteral("wrong")));
    }
    // The local copy may be deleted only after a successful upload; here it is still the only one.
    EXPECT_TRUE(QFile::exists(stored));
}

TEST_F(TransfersTest, CancelledUploadRaisesAndKeepsTheLocalFile)
{
    if (!ftp || !ftp->started())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    QDir().mkpath(local.filePath(QStringLiteral("Files/2")));
    const QString stored = local.filePath(QStringLiteral("Files/2/F0000002.bz2.crypt"));
    // Eight MiB, so that the transfer is still under way when the callback asks for the stop.
    writeFile(stored, QByteArray(8 * 1024 * 1024, 'c'));
    bool asked = false;
    // Returning false cancels the transfer. A report of 0 bytes lets it continue, so the stop
    // falls after data has started to move.
    functions.setTransferProgress([&asked](qint64 done, qint64) {
        asked = true;
        return done == 0; // stop as soon as bytes move
    });
    try {
        functions.UploadFtpFile(stored, ftp->hostAndPort(), QString(), ftpUser, ftpPassword);
        FAIL() << "the cancelled upload succeeded";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Cancelled);
    }
    // Confirms that the callback was consulted at all.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(QFile::exists(stored));
    // The callback refers to a local variable of this test, while functions is a fixture member
    // that outlives the test body.
    functions.setTransferProgress({});
}

// The window's cancel (its progress dialog's "Annuler") falls while the
// upload waits at its first bytes, as a user's click would.
TEST_F(TransfersTest, EachTransferIsAJobAWindowMayFollowAndCancel)
{
    if (!ftp || !ftp->started())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    QDir().mkpath(local.filePath(QStringLiteral("Files/3")));
    const QString stored = local.filePath(QStringLiteral("Files/3/F0000003.bz2.crypt"));
    writeFile(stored, QByteArray(8 * 1024 * 1024, 'j'));
    // Starts with no permits. The progress callback waits on it at the first bytes, and the
    // window's handler releases it after asking for the cancel, so the upload cannot finish before
    // the request is made.
    QSemaphore heard;
    std::atomic_bool waited{false};
    functions.setTransferProgress([&](qint64 done, qint64) {
        // The exchange lets only the first report with data wait, for at most 30 seconds. The
        // callback returns true throughout, so the cancel can come only from the job.
        if (done > 0 && !waited.exchange(true))
            heard.tryAcquire(1, 30000);
        return true;
    });
    QStringList texts;
    // Connected before the upload begins, since the signal is the test's only way to reach the
    // job.
    QObject::connect(&functions, &TGlobalFunction::transferStarted, &functions, [&](job::Job* transfer) {
        texts << transfer->text();
        QObject::connect(transfer, &job::Job::progressChanged, transfer, [&heard, transfer](qint64 done) {
            // The guard limits the request and the release to one occurrence, however many reports
            // follow.
            if (done > 0 && !transfer->cancelRequested()) {
                // The request precedes the release; in the opposite order the upload could resume
                // before it was cancelled.
                transfer->requestCancel();
                heard.release();
            }
        });
    });
    try {
        functions.UploadFtpFile(stored, ftp->hostAndPort(), QString(), ftpUser, ftpPassword);
        FAIL() << "the cancelled upload succeeded";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Cancelled);
    }
    // Comparing the whole list also checks that one upload announces exactly one job.
    EXPECT_EQ(texts, QStringList{QStringLiteral("Envoi de « F0000003.bz2.crypt »")});
    EXPECT_TRUE(QFile::exists(stored));
    // A cancelled upload must not leave a partial file under the final name.
    EXPECT_FALSE(QFile::exists(remoteRoot->filePath(QStringLiteral("3/F0000003.bz2.crypt"))));
    functions.setTransferProgress({});
}

// Unlike the FTP upload, which raises NetError, a missing file on the HTTP server is reported by
// the return value.
TEST_F(TransfersTest, HttpDownloadReportsFailureByFalse)
{
    if (!http || !http->started())
        GTEST_SKIP() << "no HTTP server on loopback";
    writeFile(remoteRoot->filePath(QStringLiteral("lastversion.txt")), QByteArray("[Tamro]\nlastversion=421\n"));
    const QString target = local.filePath(QStringLiteral("lastversion.txt"));
    // Existing content makes the check below prove that the download replaces the target.
    writeFile(target, QByteArray("old"));
    EXPECT_TRUE(
        functions.DownloadHttpFile(QStringLiteral("http://%1/lastversion.txt").arg(http->hostAndPort()), target));
    EXPECT_EQ(readFile(target), QByteArray("[Tamro]\nlastversion=421\n"));
    EXPECT_FALSE(functions.DownloadHttpFile(QStringLiteral("http://%1/missing.exe").arg(http->hostAndPort()), target));
}

TEST_F(TransfersTest, ProxyComesFromTheServerIniWithItsPasswordDeciphered)
{
    const QString iniPath = local.filePath(QStringLiteral("Tamro_Server.ini"));
    // The password is written in encoded form, yet the options must hold the plain text, because
    // that is what the proxy expects.
    writeFile(iniPath,
              "[proxy]\nIP=10.1.2.3\nPORT=3128\nUSER=agent\nPASS=" + functions.EncodedPass(QByteArray("pr0xy")) + "\n");
    Session::current().serverIniFile = iniPath;
    const net::TransferOptions options = functions.transferOptions();
    EXPECT_EQ(options.proxy.host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(options.proxy.port, 3128);
    EXPECT_EQ(options.proxy.user, QStringLiteral("agent"));
    EXPECT_EQ(options.proxy.password, QStringLiteral("pr0xy"));
    Session::current().serverIniFile.clear();
}

// Checks exact texts, spaces and capitals included: a positive amount begins with a space, while a
// negative one begins directly with "Moins".
TEST(AmountsTest, WordsAndBankChecksAsTheReportsCallThem)
{
    struct Case {
        double amount;
        const char* words;
    };
    const Case currency[] = {{1, " Un euro"},
                             {0.01, " Zéro euro et un centime"},
                             {21.5, " Vingt et un euros et cinquante centimes"},
                             {1000000, " Un million d'euros"},
                             {2000000, " Deux millions euros"}};
    for (const Case& c : currency)
        EXPECT_EQ(TGlobalData::CurrencyToLetter(c.amount), QString::fromUtf8(c.words)) << c.amount;
    EXPECT_EQ(TGlobalFunction::IntToLetter(71), QStringLiteral(" Soixante et onze"));
    EXPECT_EQ(TGlobalFunction::IntToLetter(-21), QStringLiteral("Moins vingt et un"));
    // The second argument is the number of decimals: 1.5 with two decimals is read as 1 and 50,
    // hence "cinquante" and not "cinq".
    EXPECT_EQ(TGlobalData::FloatToLetter(1.5, 2), QStringLiteral(" Un virgule cinquante"));
    // The letter Z counts as 9 in a RIB, so the account is 1578419. Then 89 × 30002 + 15 × 550 + 3
    // × 1578419 = 7413685, which leaves 72 when divided by 97, and 97 − 72 = 25.
    EXPECT_EQ(
        TGlobalFunction::ValeurRIB(QStringLiteral("30002"), QStringLiteral("00550"), QStringLiteral("0000157841Z")),
        25);
    // A bank code of four characters instead of five gives 0, not an error.
    EXPECT_EQ(
        TGlobalFunction::ValeurRIB(QStringLiteral("3000"), QStringLiteral("00550"), QStringLiteral("0000157841Z")), 0);
    // Lower case and spaces are accepted, but hyphens as separators are not.
    EXPECT_TRUE(TGlobalFunction::CheckIBAN(QStringLiteral("fr14 2004 1010 0505 0001 3m02 606")));
    EXPECT_FALSE(TGlobalFunction::CheckIBAN(QStringLiteral("FR14-2004-1010-0505-0001-3M02-606")));
    // Letters become numbers counted from A = 10, as the IBAN check requires: F is 15 and R is 27.
    EXPECT_EQ(TGlobalFunction::ChangeAlpha(QStringLiteral("FR")), QStringLiteral("1527"));
}

} // namespace
