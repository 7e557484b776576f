// The online backup on the loopback server (TAMRO_FB_* of scripts/firebird-server.sh):
//   bench_backup [database megabytes = 1024] [document megabytes = 300]
// builds a database of that size on the server and documents of that size in
// a resources folder, then prints
//  - the database copy as the backup makes it: the server's backup streamed
//    here, restored by the embedded engine;
//  - the same database through the command line: gbak's backup through the
//    services manager, then gbak's restore of that file here;
//  - a whole backup run as a job (to an FTP server that is a local folder),
//    with the longest time the main thread went without its 10 ms timer.
// Targets: the copy within 1.2 times the two command-line steps; the main
// thread never busy more than 50 ms.

#include "bench/common/quick_mode.h"
#include "core/framework/UBackupFtp.h"
#include "core/framework/UOnlineBackupJob.h"

#include "platform/db/database.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/net/net_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// What is needed to reach the server, used by each of the measured copies.
struct Server {
    QString server; // host/port
    // Must be a folder that both the server process and this program can reach: the server writes
    // files there that are read and removed from here.
    QString dataFolder;
    QString user;
    QString password;

    // Joins server and path with a colon, host/port:path, the form for a database on a remote
    // server.
    QString databaseName(const QString& path) const { return server + QLatin1Char(':') + path; }
    // The same two entries are used to attach to the database, to attach to the services manager
    // and as the job's administrator parameters.
    QStringList params() const { return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password}; }
};

// A folder standing for the backup service's server.
class FolderFtp : public TBackupFtp {
public:
    FolderFtp(QString root, net::TransferOptions options) : m_root(std::move(root)), m_options(std::move(options)) {}
    // A folder that does not exist is an error, not an empty list, so the caller can tell the two
    // apart. Only names of files are returned, without their folder.
    QStringList list(const QString& folder) override
    {
        const QDir dir(m_root + QLatin1Char('/') + folder);
        if (!dir.exists())
            throw net::NetError(net::NetError::Kind::NotFound, folder);
        return dir.entryList(QDir::Files);
    }
    std::vector<net::FtpClient::Entry> listDetailed(const QString&) override { return {}; }
    // Creates missing parents too, and an existing folder is no error.
    void makeFolder(const QString& folder) override { QDir().mkpath(m_root + QLatin1Char('/') + folder); }
    void removeFile(const QString& path) override { QFile::remove(m_root + QLatin1Char('/') + path); }
    // Copies in blocks of 1 MiB and reports after each one. The target's folder must already
    // exist, since opening a file does not create it. An empty source gives an empty target and no
    // progress call.
    void upload(const QString& localPath, const QString& remotePath) override
    {
        QFile source(localPath);
        QFile target(m_root + QLatin1Char('/') + remotePath);
        // Failing to open either side is reported as LocalFile, with the local path.
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
            throw net::NetError(net::NetError::Kind::LocalFile, localPath);
        const qint64 total = source.size();
        qint64 done = 0;
        QByteArray chunk;
        while (!(chunk = source.read(1 << 20)).isEmpty()) {
            target.write(chunk);
            done += chunk.size();
            // The callback is optional. When it returns false the copy stops by exception, and
            // what has been written so far stays in the target.
            if (m_options.onProgress && !m_options.onProgress(done, total))
                throw net::NetError(net::NetError::Kind::Cancelled, QStringLiteral("annulé"));
        }
    }

private:
    QString m_root;
    net::TransferOptions m_options;
};

// The size must be a multiple of four: the buffer starts uninitialised and is filled in 32-bit
// words, size / 4 of them. The callers ask for 8,000 and 1,048,576 bytes, 2,000 and 262,144 words.
// Random bytes hardly compress, so the data keeps its size on the way.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Each statement gets a transaction of its own. For a create table the commit matters: the table
// can be used by the statements that follow only once it is done.
void execute(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    transaction.commit();
}

// Counts 128 rows of 8,000 bytes per megabyte, 1,024,000 bytes of data, a little under 1 MiB
// before what the pages add. The default of 1,024 MB makes 131,072 rows.
void fillDatabase(db::Database& database, int megabytes)
{
    execute(database,
            QStringLiteral("create table BENCH_ROWS (ID integer not null primary key, "
                           "DATA varchar(8000) character set octets)"));
    execute(database,
            QStringLiteral("create table APP_PARAM (ID_PARAM varchar(50) not null primary key, "
                           "VALUE_PARAM varchar(1000), NOM_PARAM varchar(100), COMMENT_PARAM varchar(500))"));
    execute(database, QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('BACKUP_SEQUENCE', '1')"));
    // Rows of 8,000 random bytes; a block of rows per transaction.
    const int rows = megabytes * 128;
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement insert(&database, &transaction);
    insert.prepare(QStringLiteral("insert into BENCH_ROWS (ID, DATA) values (?, ?)"));
    for (int id = 1; id <= rows; ++id) {
        insert.setParam(0, id);
        insert.setParam(1, randomBytes(8000));
        insert.execute();
        // Limits a transaction to 5,000 rows, about 40 MB, while the prepared insert stays in use
        // from one to the next. With 131,072 rows this commits 26 times and leaves 1,072 rows to
        // the commit after the loop.
        if (id % 5000 == 0) {
            transaction.commit();
            transaction.start();
        }
    }
    transaction.commit();
}

// Creates every archived folder and puts all the documents in Files, one file of 1 MiB per
// megabyte. With 0 the folders exist and hold no document.
void writeDocuments(const QString& resources, int megabytes)
{
    for (const QString& folder : TOnlineBackup::ArchivedFolders)
        QDir().mkpath(resources + QLatin1Char('/') + folder);
    for (int index = 0; index < megabytes; ++index) {
        QFile file(resources + QStringLiteral("/Files/document-%1.bin").arg(index));
        file.open(QIODevice::WriteOnly);
        file.write(randomBytes(1 << 20));
    }
}

// Returns the seconds for both halves, the stream from the server into a file here and the restore
// of that file. Both files are removed afterwards, so the disk space is free again for the next
// measure.
double copyAsTheBackupDoes(const Server& server, const QString& databasePath, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    {
        // Lives in an inner block: when it ends, the file is flushed and closed, before the
        // restore opens it by name.
        QFile output(folder + QStringLiteral("/stream.fbk"));
        output.open(QIODevice::WriteOnly);
        db::Services services;
        services.setServer(server.server);
        services.setParams(server.params());
        services.attach();
        qint64 chunks = 0;
        // Each chunk goes to the file as it arrives, so the backup is never held in memory as a
        // whole.
        services.backupToCaller(databasePath, [&](const QByteArray& chunk) {
            output.write(chunk);
            ++chunks;
        });
        // The services manager hands the stream over in answers of its own
        // size, whatever the buffer asked: its rate is the copy's floor.
        const double streamSeconds = std::max(0.001, timer.elapsed() / 1000.0);
        // The lower bounds, 0.001 s and one chunk, keep the divisions defined for a very short or
        // empty stream.
        std::printf("  stream: %.1f s, %.1f MB/s, %lld chunks of %lld bytes on average\n", streamSeconds,
                    double(output.size()) / 1048576.0 / streamSeconds, static_cast<long long>(chunks),
                    static_cast<long long>(output.size() / std::max<qint64>(1, chunks)));
    }
    QElapsedTimer restoreTimer;
    restoreTimer.start();
    // No server is set here, unlike above, so these services are those of the engine loaded in
    // this process; a user name is enough for it.
    db::Services local;
    local.setParams({QStringLiteral("user_name=SYSDBA")});
    local.attach();
    local.restore(folder + QStringLiteral("/stream.fbk"), folder + QStringLiteral("/stream.fdb"), true);
    std::printf("  embedded restore: %.1f s\n", restoreTimer.elapsed() / 1000.0);
    // Runs from before the attach to the end of the restore; removing the files is not counted.
    const double seconds = timer.elapsed() / 1000.0;
    QFile::remove(folder + QStringLiteral("/stream.fbk"));
    QFile::remove(folder + QStringLiteral("/stream.fdb"));
    return seconds;
}

bool runGbak(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess gbak;
    gbak.setProcessEnvironment(environment);
    gbak.start(QStringLiteral("gbak"), arguments);
    // Waits without a limit: the default of 30 seconds would give up on a large database.
    gbak.waitForFinished(-1);
    // gbak's own error text is passed on, since the caller only learns that a step failed.
    if (gbak.exitCode() != 0)
        std::fprintf(stderr, "gbak: %s\n", gbak.readAllStandardError().constData());
    return gbak.exitCode() == 0;
}

// Returns the seconds for backup and restore together, or -1 when a step failed, which main takes
// as the sign to print no ratio.
double copyThroughTheCommandLine(const Server& server, const QString& databasePath, const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Firebird's tools read the login from these two variables, so neither argument list below
    // carries one.
    environment.insert(QStringLiteral("ISC_USER"), server.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), server.password);
    // With -se the server process writes this file, and the gbak started afterwards reads it from
    // here under the same path.
    const QString serverFile = server.dataFolder + QStringLiteral("/bench_backup_cli.fbk");
    QElapsedTimer timer;
    timer.start();
    // The restore is started only when the backup succeeded, as it reads the file that the backup
    // writes.
    const bool ok = runGbak({QStringLiteral("-b"), QStringLiteral("-se"),
                             server.server + QStringLiteral(":service_mgr"), databasePath, serverFile},
                            environment)
        && runGbak({QStringLiteral("-c"), serverFile, folder + QStringLiteral("/cli.fdb")}, environment);
    const double seconds = timer.elapsed() / 1000.0;
    QFile::remove(serverFile);
    QFile::remove(folder + QStringLiteral("/cli.fdb"));
    return ok ? seconds : -1;
}

// The server's own tool reading the same stream: what the services manager's
// output channel allows, whoever reads it.
double streamThroughFbsvcmgr(const Server& server, const QString& databasePath, const QString& folder)
{
    QProcess fbsvcmgr;
    // Redirected before the start, so the stream goes straight to disk and does not pile up in
    // this process.
    fbsvcmgr.setStandardOutputFile(folder + QStringLiteral("/fbsvcmgr.fbk"));
    QElapsedTimer timer;
    timer.start();
    // Naming stdout as the backup file makes the service send the backup back to the tool, which
    // writes it to its own standard output.
    fbsvcmgr.start(QStringLiteral("fbsvcmgr"),
                   {server.server + QStringLiteral(":service_mgr"), QStringLiteral("-user"), server.user,
                    QStringLiteral("-password"), server.password, QStringLiteral("action_backup"),
                    QStringLiteral("dbname"), databasePath, QStringLiteral("bkp_file"), QStringLiteral("stdout")});
    fbsvcmgr.waitForFinished(-1);
    const double seconds = timer.elapsed() / 1000.0;
    QFile::remove(folder + QStringLiteral("/fbsvcmgr.fbk"));
    // As with gbak, -1 stands for a failed run.
    return fbsvcmgr.exitCode() == 0 ? seconds : -1;
}

// A whole run as a job; the longest gap between two ticks of a 10 ms timer.
qint64 longestStallDuringARun(const Server& server, const QString& databasePath, const QString& resources,
                              const QString& folder)
{
    // Describes a complete backup to the job; the folders it works in all lie inside the temporary
    // folder of main.
    TOnlineBackup::Settings settings;
    settings.databaseName = server.databaseName(databasePath);
    settings.adminParams = server.params();
    settings.serverName = settings.computerName = QStringLiteral("BENCH");
    settings.resourcesFolder = resources + QLatin1Char('/');
    settings.installationId = QStringLiteral("BENCH");
    settings.backupHost = QStringLiteral("bench.invalid"); // the folder below stands for it
    settings.filePassPhrase = "BENCHFILES";
    settings.temporaryFolder = folder;
    const QString ftpRoot = folder + QStringLiteral("/ftp");
    QDir().mkpath(ftpRoot + QStringLiteral("/Tamro"));
    // The three strings are ignored and a folder is opened in place of a server. The root is
    // captured by value, so the function does not depend on this local variable. The job's options
    // are passed on, so FolderFtp reports its progress and can be cancelled.
    settings.openFtp = [ftpRoot](const QString&, const QString&, const QString&, const net::TransferOptions& options) {
        return std::unique_ptr<TBackupFtp>(new FolderFtp(ftpRoot, options));
    };
    TOnlineBackupJob job(settings);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    // restart() gives the time since the previous tick and starts counting afresh. A tick after 63
    // ms thus counts as a stall of 53; one that comes early gives a negative number, which max()
    // drops.
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart() - 10); });
    QElapsedTimer timer;
    timer.start();
    // Started before the timer, because the first tick already asks for the time elapsed.
    sinceTick.start();
    tick.start();
    // The timer can tick only while events are processed in this thread, so the gaps it shows are
    // those of the run.
    job.exec();
    tick.stop();
    std::printf("whole run: %.1f s, %s\n", timer.elapsed() / 1000.0, qPrintable(job.text()));
    // A run that did not go through measured nothing: the benchmark is broken.
    return job.outcome() == TOnlineBackup::Outcome::Saved ? longest : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Text that is not a number reads as 0, which becomes 1 MB for the database and 0 for the
    // documents: a database needs some rows, while a run without documents is allowed.
    const int databaseMegabytes = argc > 1 ? std::max(1, atoi(argv[1])) : bench::sized(1024, 1);
    const int documentMegabytes = argc > 2 ? std::max(0, atoi(argv[2])) : bench::sized(300, 1);
    // The values follow the order in which Server declares its fields, so a change there must be
    // repeated here.
    Server server{qEnvironmentVariable("TAMRO_FB_SERVER"), qEnvironmentVariable("TAMRO_FB_DATA_DIR"),
                  qEnvironmentVariable("TAMRO_FB_ADMIN_USER"), qEnvironmentVariable("TAMRO_FB_ADMIN_PASSWORD")};
    // The server and its data folder are required; the login is not tested here.
    if (server.server.isEmpty() || server.dataFolder.isEmpty()) {
        return bench::skipped("no loopback server: start scripts/firebird-server.sh and source its env file");
    }
    // Removed with its contents when main ends, on the early return too.
    QTemporaryDir folder;
    const QString databasePath = server.dataFolder + QStringLiteral("/bench_backup.fdb");
    db::Database database;
    database.setDatabaseName(server.databaseName(databasePath));
    database.setParams(server.params() + QStringList{QStringLiteral("page_size=8192")});
    // A file left by an interrupted run would stand in the way of create().
    QFile::remove(databasePath);
    QElapsedTimer timer;
    timer.start();
    database.create();
    fillDatabase(database, databaseMegabytes);
    writeDocuments(folder.filePath(QStringLiteral("resources")), documentMegabytes);
    std::printf("%d MB database, %d MB documents made in %.1f s\n", databaseMegabytes, documentMegabytes,
                timer.elapsed() / 1000.0);

    const double ours = copyAsTheBackupDoes(server, databasePath, folder.path());
    const double commandLine = copyThroughTheCommandLine(server, databasePath, folder.path());
    std::printf("database copy (stream + embedded restore): %.1f s\n", ours);
    std::printf("gbak -b through the services manager + gbak -c: %.1f s\n", commandLine);
    // A failed command-line copy is -1 and gives no ratio. The ratio is printed and does not
    // change the exit code.
    if (commandLine > 0)
        std::printf("ratio %.2f (target at most 1.20)\n", ours / commandLine);
    const double fbsvcmgr = streamThroughFbsvcmgr(server, databasePath, folder.path());
    std::printf("fbsvcmgr action_backup bkp_file stdout alone: %.1f s, %.1f MB/s (the service's own stream: the "
                "copy cannot be faster than this plus a restore)\n",
                fbsvcmgr, fbsvcmgr > 0 ? databaseMegabytes / fbsvcmgr : 0.0);
    // Comes last, once the files of the copies have been removed, and reads the same database and
    // the documents made above.
    const qint64 stall =
        longestStallDuringARun(server, databasePath, folder.filePath(QStringLiteral("resources")), folder.path());
    // Dropped before the result is looked at, so the database goes away even when the run failed.
    database.dropDatabase();
    // -1 marks a run that was not saved; 0 is a valid result, a run without a late tick.
    if (stall < 0)
        return 1;
    std::printf("longest main-thread stall: %lld ms (target at most 50)\n", static_cast<long long>(stall));
    return 0;
}
