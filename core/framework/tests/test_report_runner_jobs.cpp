// The report runner prepares through a job a window may follow: the job is
// offered when the preparation starts, and a cancel from the window ends the
// run silently, the pages prepared before kept.

#include "FormTestSupport.h"

#include "core/framework/UReportRunner.h"
#include "platform/db/database_error.h"
#include "platform/job/job.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A row of the catalogue's types per band of 40 units: a few pages.
report::ReportTemplate manyLinesTemplate()
{
    // The query name QTypes ties the parts together: the band's dataSetName and the memo's
    // expression must both match it.
    report::ReportQueryDefinition types;
    types.name = QStringLiteral("QTypes");
    types.userName = types.name;
    // RDB$TYPES is a Firebird system table, so rows exist without any test data being inserted.
    types.sql = QStringList{QStringLiteral("SELECT RDB$TYPE_NAME FROM RDB$TYPES")};
    report::ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.width = 600;
    memo.height = 20;
    memo.text = QStringLiteral("[QTypes.\"RDB$TYPE_NAME\"]");
    report::ReportBand data;
    data.kind = report::BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.height = 40;
    data.dataSetName = QStringLiteral("QTypes");
    data.objects.push_back(memo);
    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    page.bands.push_back(data);
    report::ReportTemplate reportTemplate;
    reportTemplate.queries.push_back(types);
    reportTemplate.pages.push_back(page);
    return reportTemplate;
}

// One database serves the whole suite, while each test gets its own environment, runner and
// template file.
class ReportRunnerJobsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        runner.setDatabase(database->connection.get());
        // Written before each test because the runner is given a path, not a template in memory.
        report::Fr3Writer().writeFile(manyLinesTemplate(), path);
    }

    // A null report asks for a new one; passing an earlier result adds the run to it.
    report::Report* prepare(report::Report* into)
    {
        return runner.CreateReport3(QStringLiteral("DOSS"), path, QStringLiteral("Lignes"), {}, {}, {}, {}, true, into,
                                    false);
    }

    static formtest::FormTestDatabase* database;
    QTemporaryDir folder;
    // Initialised from folder, so it must stay declared after it.
    QString path = QDir(folder.path()).filePath(QStringLiteral("Lignes.fr3"));
    std::unique_ptr<formtest::FormEnvironment> environment;
    TReportRunner runner;
};

formtest::FormTestDatabase* ReportRunnerJobsTest::database = nullptr;

TEST_F(ReportRunnerJobsTest, PreparationIsAJobAWindowMayFollow)
{
    QList<job::Job::Status> endings;
    // The inner connection is made while the start signal is being delivered, so the job's ending
    // cannot be missed.
    QObject::connect(&runner, &TReportRunner::preparationStarted, &runner, [&endings](job::Job* preparation) {
        QObject::connect(preparation, &job::Job::finished, preparation,
                         [&endings](job::Job::Status status) { endings << status; });
    });
    report::Report* prepared = prepare(nullptr);
    ASSERT_NE(prepared, nullptr);
    // At least two pages show that the band really repeated over the rows.
    EXPECT_GE(prepared->preparedReport().pageCount(), 2);
    // Comparing the whole list also checks that the job finished exactly once, before prepare
    // returned.
    EXPECT_EQ(endings, QList<job::Job::Status>{job::Job::Status::Succeeded});
}

TEST_F(ReportRunnerJobsTest, CancelFromTheWindowEndsTheRunSilentlyAndKeepsEarlierPages)
{
    report::Report* accumulated = prepare(nullptr);
    ASSERT_NE(accumulated, nullptr);
    const int before = accumulated->preparedReport().pageCount();
    // Connected only after the first preparation, which therefore runs to its end and supplies the
    // pages to keep.
    QObject::connect(&runner, &TReportRunner::preparationStarted, &runner, [](job::Job* preparation) {
        QObject::connect(preparation, &job::Job::progressChanged, preparation, [preparation](qint64 done) {
            // Cancelling at the first step stops the run after it has begun but well before all
            // rows are done.
            if (done == 1)
                preparation->requestCancel();
        });
    });
    // The cancel reaches the caller as db::Abort, so callers must expect an exception here and not
    // a null report.
    EXPECT_THROW(prepare(accumulated), db::Abort);
    // Pages begun by the cancelled run must not remain in the accumulated report.
    EXPECT_EQ(accumulated->preparedReport().pageCount(), before);
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

} // namespace
