// The planning's printing: the view shown printed to a PDF printer, and the
// recapitulation whose template lists the statement of the last load.

#include "modules/planning/UAM030A.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UReportPreviewWindow.h"
#include "core/framework/UReportRunner.h"
#include "framework_test_support.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives a real planning window through its two ways of printing and reads the resulting PDF back
// as text. The fixture prepares the database, the session and a temporary resources folder; the
// tests insert elements, open the window on a Monday and then call its print methods. The first
// test replaces the printer set-up with a hook that sends the output to a file. The second writes
// a small report template into the resources folder, waits for the report and exports the pages
// held by the preview window.
const QDate Monday(2011, 3, 14);

// One line per row of the query whose statement is V_CORPS.
report::ReportTemplate recapTemplate()
{
    // The query's name ties the template together: the master band names it as its data set and
    // the memo reads its field, so the three must change together. The statement itself comes from
    // the variable V_CORPS when the report runs.
    report::ReportQueryDefinition rows;
    rows.name = QStringLiteral("QCorps");
    rows.sqlVariable = QStringLiteral("V_CORPS");
    report::ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.width = 600;
    memo.height = 20;
    memo.text = QStringLiteral("Ligne [QCorps.\"LIBELLE_PLAN\"]");
    report::ReportBand master;
    master.kind = report::BandKind::MasterData;
    master.name = QStringLiteral("MasterData1");
    master.top = 40;
    master.height = 24;
    master.dataSetName = QStringLiteral("QCorps");
    master.objects.push_back(memo);
    // The band already holds its own copy of the memo, so the heading can reuse its size and
    // change the name and text without touching the row line.
    report::ReportObject heading = memo;
    heading.name = QStringLiteral("Memo2");
    heading.text = QStringLiteral("Recap. Planning");
    report::ReportBand title;
    title.kind = report::BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 30;
    title.objects.push_back(heading);
    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    page.bands.push_back(title);
    page.bands.push_back(master);
    report::ReportTemplate result;
    result.queries.push_back(rows);
    result.pages.push_back(page);
    return result;
}

class PlanningPrintingTest : public ::testing::Test {
protected:
    // Makes the advisers visible, puts adviser 2 in group 2 and signs him in, in the session as
    // well as on the connection. The resources folder is the temporary one, so a test decides
    // whether the template exists.
    PlanningPrintingTest()
    {
        formtest::ensureApplication();
        run(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
        run(QStringLiteral("update or insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (2, 2) "
                           "matching (NUM_CONS_LIA, NUM_GRP_LIA)"));
        Session::current().userNumber = 2;
        CurrentUser::attach(*database.connection, 2);
        Session::current().resourcesFolder = folder.path() + u'/';
        TReportRunner::instance().setDatabase(database.connection.get());
    }
    ~PlanningPrintingTest() override
    {
        // Closes the report previews and delivers their pending deletions here, while the database
        // and the environment still exist; as members they are destroyed after this body.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
        Session::current().resourcesFolder.clear();
    }

    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // Adds a one-hour element for adviser 2, the user the window is opened for.
    void element(int number, const QDateTime& start, const QString& label)
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN) values (?, 2, ?, ?, 920001, ?)"),
            {number, start, start.addSecs(3600), label});
    }

    // Sets the date, the day tab, the adviser and a span of one day first, then loads once with
    // RefreshPlan, so that the last load is the one the tests expect.
    std::unique_ptr<TFAM030A> open(QDate date)
    {
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1100, 700);
        window->show();
        QApplication::processEvents();
        window->SetInactivePlan();
        window->setPlanDate(date);
        window->pgRdv()->setCurrentWidget(window->tsRDVJour());
        window->mNUM_CONS = 2;
        window->edJour()->setValue(1);
        window->RefreshPlan();
        return window;
    }

    // Runs pdftotext with "-" as output, which sends the text to standard output. The tests need
    // that tool on the path: if it does not start, the text is empty and the checks for a label
    // fail.
    static QString pdfText(const QString& pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Declared before the environment, which takes its connection, and so destroyed after it.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    QTemporaryDir folder;
};

} // namespace

TEST_F(PlanningPrintingTest, TheViewShownIsPrintedInThePrintersOrientation)
{
    element(1, QDateTime(Monday, QTime(9, 0)), QStringLiteral("Visite verger"));
    auto window = open(Monday);
    const QString pdf = folder.filePath(QStringLiteral("vue.pdf"));
    bool asked = false;
    // The hook receives the printer before anything is drawn; returning true lets the printing go
    // on.
    window->setUpPrinter = [&](QPrinter& printer) {
        asked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    window->acPrintPlannerExecute();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Visite verger")));

    // Refused set-up: nothing printed.
    QFile::remove(pdf);
    // The first PDF was deleted just before, so a file found afterwards could come from this
    // second call alone.
    window->setUpPrinter = [](QPrinter&) { return false; };
    window->acPrintPlannerExecute();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PlanningPrintingTest, TheRecapitulationListsTheElementsOfTheLastLoad)
{
    element(1, QDateTime(Monday, QTime(9, 0)), QStringLiteral("Visite verger"));
    element(2, QDateTime(Monday, QTime(14, 0)), QStringLiteral("Taille pommiers"));
    // Falls on 21 March, outside the single day loaded, so the report must not list it.
    element(3, QDateTime(Monday.addDays(7), QTime(9, 0)), QStringLiteral("Lendemain"));
    auto window = open(Monday);

    // A missing template: the runner's message, no report.
    EXPECT_EQ(window->printRecap(false), nullptr);
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    EXPECT_TRUE(environment.messages.lastText().contains(QStringLiteral("sys_004_recap_plan.fr3")));

    QDir().mkpath(folder.filePath(QStringLiteral("System")));
    report::Fr3Writer().writeFile(recapTemplate(), folder.filePath(QStringLiteral("System/sys_004_recap_plan.fr3")));
    report::Report* recap = window->printRecap(false);
    ASSERT_NE(recap, nullptr);
    // The application's runner may prepare on a thread of its own.
    QElapsedTimer waited;
    waited.start();
    // Keeps the event loop turning in steps of at most 50 ms, and gives up after 30 seconds
    // instead of hanging.
    while (recap->preparedReport().pageCount() == 0 && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString pdf = folder.filePath(QStringLiteral("recap.pdf"));
    // The preview shown holds the prepared pages.
    const report::PreparedReport* pages = nullptr;
    // The pointer leads into the preview window, which therefore has to stay open until the export
    // is done.
    for (QMdiSubWindow* sub : environment.main->mdiArea()->subWindowList())
        if (auto* preview = qobject_cast<TReportPreviewWindow*>(sub->widget()))
            pages = &preview->frxPreview->preparedReport();
    ASSERT_NE(pages, nullptr);
    report::PdfExporter().exportToFile(*pages, pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Ligne Visite verger"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ligne Taille pommiers")));
    EXPECT_FALSE(text.contains(QStringLiteral("Lendemain")));
    // The heading does not contain "Ligne ", so the count is that of the printed rows: none lost
    // and none repeated against the loaded query.
    EXPECT_EQ(text.count(QStringLiteral("Ligne ")), window->QPlanner()->recordCount());
}
