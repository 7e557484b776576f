// Transfers as jobs: the bytes are the progress, heard on the job's thread;
// a cancel stops the transfer and leaves no partial file, here or on the
// server; a handler that refuses the transfer cancels the job with it.

#include "loopback_server.h"

#include "platform/net/ftp_client.h"
#include "platform/net/http_client.h"
#include "platform/net/net_error.h"
#include "platform/net/transfer_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

const QString ftpUser = QStringLiteral("tamro");
const QString ftpPassword = QStringLiteral("secret");
// 8 MiB, large enough for a transfer to report progress in several steps before it is complete.
constexpr int BigSize = 8 * 1024 * 1024;

// Makes the one application object on first use and returns the same one afterwards. The arguments
// are static because Qt keeps a reference to argc and the pointer to argv for the object's whole
// life.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "platform_net_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics must outlive it at exit.
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

class TransferJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = std::make_unique<QTemporaryDir>();
        writeFile(root->filePath("big.bin"), QByteArray(BigSize, 'b'));
        // Each server looks for its own interpreter, since the FTP module may be missing where the
        // HTTP one is present. One absent server then skips only the tests that need it.
        const QString httpPython = LoopbackServer::findPython("http.server");
        if (!httpPython.isEmpty())
            http = std::make_unique<LoopbackServer>(httpPython, QStringList{"http", root->path()});
        const QString ftpPython = LoopbackServer::findPython("pyftpdlib");
        if (!ftpPython.isEmpty())
            ftp = std::make_unique<LoopbackServer>(ftpPython, QStringList{"ftp", root->path(), ftpUser, ftpPassword});
    }
    static void TearDownTestSuite()
    {
        // Both servers use the folder, so it is removed last.
        http.reset();
        ftp.reset();
        root.reset();
    }
    // The application has to exist before a job is run and its signals are delivered. Skipping is
    // left to each test, as they need different servers.
    void SetUp() override { application(); }
    bool httpRunning() const { return http && http->started(); }
    bool ftpRunning() const { return ftp && ftp->started(); }
    QString url(const char* path) const
    {
        return QStringLiteral("http://%1/%2").arg(http->hostAndPort(), QString::fromLatin1(path));
    }

    static std::unique_ptr<QTemporaryDir> root;
    static std::unique_ptr<LoopbackServer> http;
    static std::unique_ptr<LoopbackServer> ftp;
    QTemporaryDir local;
};

std::unique_ptr<QTemporaryDir> TransferJobTest::root;
std::unique_ptr<LoopbackServer> TransferJobTest::http;
std::unique_ptr<LoopbackServer> TransferJobTest::ftp;

TEST_F(TransferJobTest, DownloadReportsItsBytesOnTheJobsThread)
{
    if (!httpRunning())
        GTEST_SKIP() << "no loopback HTTP server";
    const QString target = local.filePath("big.bin");
    // The transfer must build its client from the options it is handed, not from its own: only
    // those carry the handler that reports to the job and hears its cancel.
    net::TransferJob job({}, [&](const net::TransferOptions& options) {
        net::HttpClient(options).downloadToFile(url("big.bin"), target);
    });
    std::vector<QThread*> threads;
    // The job itself is the context object, so the slot runs on the thread the job object belongs
    // to, even if the signal is raised on the transfer's thread.
    QObject::connect(&job, &job::Job::progressChanged, &job,
                     [&threads] { threads.push_back(QThread::currentThread()); });
    EXPECT_TRUE(job.exec()) << job.errorMessage().toStdString();
    EXPECT_EQ(job.done(), BigSize);
    EXPECT_EQ(job.total(), BigSize);
    EXPECT_EQ(QFile(target).size(), BigSize);
    // Without this check the loop below would pass when no progress was heard at all.
    ASSERT_FALSE(threads.empty());
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QThread::currentThread());
}

// The transfer waits at its first bytes until the test has heard of them and
// asked for the cancel, as a click on "Annuler" would.
TEST_F(TransferJobTest, CancelledDownloadLeavesThePreviousFileAsItWas)
{
    if (!httpRunning())
        GTEST_SKIP() << "no loopback HTTP server";
    const QString target = local.filePath("big.bin");
    writeFile(target, "previous");
    QSemaphore heard;
    net::TransferOptions options;
    std::atomic_bool waited{false};
    options.onProgress = [&](qint64 done, qint64) {
        // Only the first call with data waits; exchange returns the old value, so later calls go
        // straight on. The wait ends after 30 seconds at the latest, so a lost signal fails the
        // test instead of hanging it. The job has already been given these bytes when this handler
        // is called.
        if (done > 0 && !waited.exchange(true))
            heard.tryAcquire(1, 30000);
        // This handler never refuses, so the cancel can only come from the request made on the
        // job.
        return true;
    };
    net::TransferJob job(options, [&](const net::TransferOptions& reporting) {
        net::HttpClient(reporting).downloadToFile(url("big.bin"), target);
    });
    QObject::connect(&job, &job::Job::progressChanged, &job, [&](qint64 done) {
        if (done > 0 && !job.cancelRequested()) {
            // The request comes before the release: when the transfer wakes, the job already
            // counts as cancelled and the same progress call stops it. In the other order it could
            // move more data first.
            job.requestCancel();
            heard.release();
        }
    });
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    try {
        // The job keeps the transfer's exception and throws it again here, so the caller sees the
        // same NetError kind as from a direct call.
        job.rethrowError();
        ADD_FAILURE() << "no error kept";
    } catch (const net::NetError& error) {
        EXPECT_EQ(error.kind(), net::NetError::Kind::Cancelled);
    }
    EXPECT_EQ(readFile(target), QByteArray("previous"));
    // Hidden files are listed too, so a temporary file left beside the target is found whatever
    // its name.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.bin")});
}

TEST_F(TransferJobTest, RefusingHandlerCancelsTheJobAndTheUploadLeavesNothingOnTheServer)
{
    if (!ftpRunning())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    const QString source = local.filePath("upload.bin");
    writeFile(source, QByteArray(BigSize, 'u'));
    net::TransferOptions options;
    options.timeoutSeconds = 60;
    // Lets the transfer begin and refuses it at the first bytes sent, so the server may already
    // hold part of the file.
    options.onProgress = [](qint64 done, qint64) { return done == 0; };
    net::TransferJob job(options, [&](const net::TransferOptions& reporting) {
        net::FtpClient(ftp->hostAndPort(), ftpUser, ftpPassword, reporting).upload(source, "upload.bin");
    });
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    // Nobody called requestCancel here; the job did so itself because the handler refused.
    EXPECT_TRUE(job.cancelRequested());
    EXPECT_THROW(job.rethrowError(), net::NetError);
    // The FTP server works in this folder, so looking at the disk shows directly whether a partial
    // upload remained.
    EXPECT_FALSE(QFile::exists(root->filePath("upload.bin")));
    EXPECT_TRUE(QFile::exists(source));
}

} // namespace
