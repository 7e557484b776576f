/*
 * Lays out the demonstration installation in a temporary folder with the real script, starts the
 * real launcher with an automatic login and follows the main application from outside. The
 * processes share no memory with the test, so it reads their results from the report file and,
 * once the application has released it, from the database. The order matters: layout, launcher,
 * the "closed" line of the report, then the database.
 */
#include "db/testing/embedded_test_database.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Gives an empty string for a file that cannot be opened, so a caller can poll a report that does
// not exist yet.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The embedded engine keeps the file locked until the main application has ended.
std::unique_ptr<db::Database> connectWhenReleased(const QString& path)
{
    QDeadlineTimer deadline(30000);
    while (true) {
        try {
            return testdb::EmbeddedTestDatabase::connect(path);
        } catch (const db::DatabaseError&) {
            // A locked file is expected for a while; after 30 seconds the last error goes on to
            // the test, which shows the real reason.
            if (deadline.hasExpired())
                throw;
            QThread::msleep(200);
        }
    }
}

// Returns the first column of the first row, or -1 without a row, which no count can equal.
int count(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    const int value = statement.fetch() ? statement.value(0).toInt() : -1;
    statement.close();
    transaction.commit();
    return value;
}

TEST(EndToEnd, LauncherStartsTheMainApplicationOnTheDemoInstallation)
{
    // Both folders come from the environment; without them the test is skipped, not failed.
    const QString source = qEnvironmentVariable("TAMRO_SOURCE_DIR");
    const QString binary = qEnvironmentVariable("TAMRO_BINARY_DIR");
    if (source.isEmpty() || binary.isEmpty())
        GTEST_SKIP() << "run through ctest (TAMRO_SOURCE_DIR, TAMRO_BINARY_DIR)";
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAMRO_APP_DIR", folder.filePath("app"));
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TAMRO_STARTUP_WAITS", "0");
    const QString report = folder.filePath("report.txt");
    environment.insert("TAMRO_AUTOMATION_REPORT", report);

    QProcess layout;
    layout.setProcessEnvironment(environment);
    layout.start("bash", {source + "/scripts/layout-demo.sh", binary});
    ASSERT_TRUE(layout.waitForFinished(120000));
    ASSERT_EQ(layout.exitCode(), 0) << layout.readAllStandardError().toStdString();
    // The script prints the installation's folder; trimming removes the line end before the
    // comparison and the paths built from it.
    const QString application = QString::fromUtf8(layout.readAllStandardOutput()).trimmed();
    ASSERT_EQ(application, folder.filePath("app"));

    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    // Files, not pipes: the main application keeps writing after the Launcher ends.
    launcher.setStandardOutputFile(folder.filePath("output.txt"));
    launcher.setStandardErrorFile(folder.filePath("errors.txt"));
    launcher.start(application + "/Tamro", {"LOGIN", "cmartin", "mosu"});
    // The launcher is expected to end on its own while the main application goes on, hence the
    // separate wait below.
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 0);

    QDeadlineTimer deadline(60000);
    // The main application is not a child of this test, so its end is seen by polling the report,
    // for at most 60 seconds.
    while (!readAll(report).contains("closed") && !deadline.hasExpired())
        QThread::msleep(100);
    const QStringList lines = readAll(report).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(lines.contains("closed")) << readAll(report).toStdString();
    // A "message=" line would mean that a message came up during the run.
    EXPECT_TRUE(lines.filter("message=").isEmpty()) << readAll(report).toStdString();
    ASSERT_FALSE(lines.filter("caption=").isEmpty());
    EXPECT_TRUE(lines.filter("caption=").first().startsWith("caption=Connecté à Base de démonstration"));
    EXPECT_TRUE(lines.contains("window=FAM012D"));

    auto database = connectWhenReleased(application + "/Data/TAMRO_DEMO.FDB");
    EXPECT_EQ(count(*database, "select count(*) from APP_SESSION where TYPE_SES = 'O' and NUM_CONS_SES = 2"), 1);
    // A closing row refers to its opening row through FIN_SES; the join counts a closing only when
    // that opening exists.
    EXPECT_EQ(count(*database,
                    "select count(*) from APP_SESSION F join APP_SESSION O on O.ID_SES = F.FIN_SES "
                    "where F.TYPE_SES = 'F' and O.TYPE_SES = 'O' and F.NUM_CONS_SES = 2"),
              1);
}

} // namespace
