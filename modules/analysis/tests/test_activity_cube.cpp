// The company activity cube on the test database: the statement of each
// domain, the views and captions it loads, the period's bounds, the shared
// layouts, and a cancelled load.
#include "modules/analysis/UAM022B.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "core/framework/Session.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UStandInMainWindow.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/cube/source_table_model.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/db/connection_job.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/drawing_picture.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report.h"
#include "platform/script/formatsettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ui::MessageAnswer;

// Splits an expected statement into the list of lines that buildQuery returns. The bar is the
// separator, so an expected text cannot contain one, not even in the SQL operator that joins
// strings.
QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(u'|');
}

} // namespace

// Compares the generated SQL line by line, letter case included, so a change of "Date" to "DATE"
// in one mode fails here. The planning domains cast the start time to a date for the upper bound:
// without the cast, an element at 23:59 on the last day would compare as later than that day's
// midnight and drop out. The invoice domains compare DATE_EMI_COM directly.
TEST(ActivityCubeQuery, EachDomainInBothModes)
{
    const QDate deb(2026, 1, 1);
    const QDate fin(2026, 12, 31);
    const struct {
        const char* domain;
        bool entreprise;
        const char* sql; // lines separated by '|'; empty: no statement
    } cases[] = {
        {"ACT_TPS", true,
         "select * from V_GEN_PLAN_STAT|where DATE_TIME_DEB_PLAN_TPS>=:DATE_DEB|and cast(DATE_TIME_DEB_PLAN_TPS as "
         "Date)<=:DATE_FIN|order by DATE_TIME_DEB_PLAN_TPS DESC"},
        {"ACT_TPS", false,
         "select * from V_GEN_PLAN_STAT|where NUM_CONS_TPS=:NUM_CONS|and DATE_TIME_DEB_PLAN_TPS>=:DATE_DEB|and "
         "cast(DATE_TIME_DEB_PLAN_TPS as DATE)<=:DATE_FIN|order by DATE_TIME_DEB_PLAN_TPS DESC"},
        {"ACT_FRAIS", true,
         "select * from V_GEN_PLAN_STAT_FRAIS|where DATE_TIME_DEB_PLAN_TPS>=:DATE_DEB|and "
         "cast(DATE_TIME_DEB_PLAN_TPS as Date)<=:DATE_FIN|order by DATE_TIME_DEB_PLAN_TPS DESC"},
        {"ACT_FRAIS", false,
         "select * from V_GEN_PLAN_STAT_FRAIS|where NUM_CONS_TPS=:NUM_CONS|and DATE_TIME_DEB_PLAN_TPS>=:DATE_DEB|and "
         "cast(DATE_TIME_DEB_PLAN_TPS as DATE)<=:DATE_FIN|order by DATE_TIME_DEB_PLAN_TPS DESC"},
        {"ACT_RESS", true,
         "select *|from v_gen_plan_ressource RES|left join v_gen_plan_stat PLANNING|on "
         "RES.num_plan_res=PLANNING.num_plan_tps|where DATE_DEB_PLAN_RES>=:DATE_DEB|and cast(DATE_DEB_PLAN_RES as "
         "Date)<=:DATE_FIN|order by DATE_DEB_PLAN_RES DESC"},
        {"ACT_RESS", false,
         "select *|from v_gen_plan_ressource RES|left join v_gen_plan_stat PLANNING|on "
         "RES.num_plan_res=PLANNING.num_plan_tps|where NUM_CONS_RES=:NUM_CONS|and DATE_DEB_PLAN_RES>=:DATE_DEB|and "
         "cast(DATE_DEB_PLAN_RES as Date)<=:DATE_FIN|order by DATE_DEB_PLAN_RES DESC"},
        {"FINA_FAC", true,
         "select * from V_FAC_COMMANDE|where DATE_EMI_COM>=:DATE_DEB|and DATE_EMI_COM<=:DATE_FIN|order by "
         "DATE_EMI_COM"},
        {"FINA_FAC", false, ""},
        {"FINA_FAC_ART", true,
         "select * from V_FAC_COMMANDE_ARTICLES|where DATE_EMI_COM>=:DATE_DEB|and DATE_EMI_COM<=:DATE_FIN|order by "
         "DATE_EMI_COM"},
        {"FINA_FAC_ART", false, ""},
        {"AUTRE", true, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        const auto query = TFAM022B::buildQuery(QString::fromLatin1(c.domain), c.entreprise, 7, deb, fin);
        const std::string label = std::string(c.domain) + (c.entreprise ? " company" : " personal");
        // The invoice domains in personal mode and unknown domains must give no statement at all,
        // rather than one without its user filter.
        if (!*c.sql) {
            EXPECT_FALSE(query.has_value()) << label;
            continue;
        }
        // An assertion, because the lines below dereference the optional.
        ASSERT_TRUE(query.has_value()) << label;
        EXPECT_EQ(query->sql, lines(c.sql)) << label;
        EXPECT_EQ(query->params.value(QStringLiteral("DATE_DEB")), QVariant(deb)) << label;
        EXPECT_EQ(query->params.value(QStringLiteral("DATE_FIN")), QVariant(fin)) << label;
        // The user's number is bound, never written into the text.
        EXPECT_EQ(query->params.value(QStringLiteral("NUM_CONS")), c.entreprise ? QVariant() : QVariant(7)) << label;
        // value() gives an invalid QVariant for a missing key as well as for an empty one, so the
        // size is what proves that company mode binds no NUM_CONS: two parameters there, three in
        // personal mode.
        EXPECT_EQ(query->params.size(), c.entreprise ? 2 : 3) << label;
    }
}

namespace {

// Gives each test its own database, the form environment on its connection and at most one window.
// A test adds rows, calls open, picks a domain and period, then calls run and reads the cube
// through rows. The window's members are read and set directly, without simulated clicks.
class ActivityCubeTest : public ::testing::Test {
protected:
    ActivityCubeTest()
    {
        formtest::ensureApplication();
        environment = std::make_unique<formtest::FormEnvironment>(database.connection.get());
    }
    ~ActivityCubeTest() override
    {
        // The window goes first, while the environment and the connection it works with still
        // exist. This order also matters when a test has put it in the main window's MDI area:
        // deleting the child first detaches it, so the area does not delete it a second time.
        // Deleting null is harmless for a test that opened none.
        delete window;
        environment.reset();
    }

    // Adds an element of 30 minutes, its end computed by the server from the start. The period
    // filter looks at the start alone, so an element starting at 23:59 belongs to that day
    // although it ends on the next. The label is 'Visite' unless a test updates it afterwards.
    void addPlanning(int number, const QString& start, int adviser)
    {
        database.exec(QStringLiteral("INSERT INTO GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                                     "NUM_CONS_PLAN, LIBELLE_PLAN) VALUES (%1, '%2', DATEADD(30 MINUTE TO "
                                     "CAST('%2' AS TIMESTAMP)), %3, 'Visite')")
                          .arg(number)
                          .arg(start)
                          .arg(adviser));
    }
    // Follows the order of a real opening: parameters, display, then the choice between company
    // and personal mode. It overwrites the window pointer, so a test that opens a second window
    // must delete the first one before calling it again.
    TFAM022B* open(bool entreprise = true)
    {
        window = new TFAM022B;
        window->SetParam(QStringLiteral("FAM022B1"), QStringLiteral("AM022-B: Activité Entreprise"), 101, true, true);
        window->show();
        window->setEntrepriseCube(entreprise);
        return window;
    }
    // Runs a load to its end. RunCube only starts a job, so the helper waits for it and then
    // processes the pending events, which lets the window take up the outcome before the test
    // reads it. The assertion needs a domain that has a statement; when it fails it leaves this
    // helper but not the calling test.
    void run()
    {
        window->RunCube();
        ASSERT_NE(window->loadJob(), nullptr);
        window->loadJob()->waitForFinished();
        QCoreApplication::processEvents();
    }
    int rows() const { return window->frmCube->CubeData->rowCount(); }
    // The condition is pasted behind "where" as it stands, so it must be a complete SQL condition;
    // "1 = 1" counts the whole table.
    int layouts(const QString& condition) const
    {
        return database.scalar(QStringLiteral("select count(*) from STAT_CUBE_SCHEMA where ") + condition);
    }

    // Declared before the environment, which holds its connection, so that it is also destroyed
    // after it.
    formtest::FormTestDatabase database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    TFAM022B* window = nullptr;
};

} // namespace

// A caption whose column is missing from the view would silently caption nothing, so each key is
// looked up in Firebird's system table of relation fields, where a match must count exactly one.
TEST_F(ActivityCubeTest, TheCaptionedColumnsAreColumnsOfTheViews)
{
    // The booking domain's view belongs to the planning resources and is not in the schema yet.
    const struct {
        const char* domain;
        const char* view;
    } cases[] = {
        {"ACT_TPS", "V_GEN_PLAN_STAT"},
        {"ACT_FRAIS", "V_GEN_PLAN_STAT_FRAIS"},
        {"FINA_FAC", "V_FAC_COMMANDE"},
        {"FINA_FAC_ART", "V_FAC_COMMANDE_ARTICLES"},
    };
    for (const auto& c : cases) {
        const auto table = TFAM022B::captionTable(QString::fromLatin1(c.domain));
        // Without this check an empty table would skip the inner loop and pass.
        ASSERT_FALSE(table.isEmpty()) << c.domain;
        for (const auto& [key, caption] : table)
            EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where "
                                                     "RDB$RELATION_NAME = '%1' and RDB$FIELD_NAME = '%2'")
                                          .arg(QString::fromLatin1(c.view), key)),
                      1)
                << c.view << " " << key.toStdString();
    }
    // The booking captions cannot be compared with a view here, so their number, 92, is checked
    // instead.
    EXPECT_EQ(TFAM022B::captionTable(TFAM022B::DomainBookings).size(), 56 + 6 + 30);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_CUBE_DOMAINE")), 5);
}

TEST_F(ActivityCubeTest, ShowingSetsTheYearAndTheCompanyModeListsEveryDomain)
{
    // The format defaults belong to the whole process. They are changed just for the opening and
    // put back at once, so the separator check further down also shows that the cube keeps the
    // value it took while opening.
    const script::FormatSettings saved = script::FormatSettings::processDefaults();
    script::FormatSettings formats = saved;
    formats.decimalSeparator = u',';
    script::FormatSettings::setProcessDefaults(formats);
    open();
    script::FormatSettings::setProcessDefaults(saved);
    // The cube's numbers take the application's decimal separator.
    EXPECT_EQ(window->frmCube->CubeData->decimalSeparator(), u',');
    const int year = QDate::currentDate().year();
    EXPECT_EQ(window->dtDeb->date(), QDate(year, 1, 1));
    EXPECT_EQ(window->dtFin->date(), QDate(year, 12, 31));
    EXPECT_EQ(window->pgCube->tabText(0), QStringLiteral("Cube"));
    EXPECT_EQ(window->pgCube->tabText(1), QStringLiteral("Graphique"));
    EXPECT_EQ(window->pgCube->tabText(2), QStringLiteral("Source"));
    // No loadDomains call comes before this: opening and running must fill the domain chooser by
    // themselves.
    run();
    EXPECT_EQ(window->cbDomaine->count(), 5);
    EXPECT_EQ(window->currentDomain(), QStringLiteral("ACT_FRAIS"));
    EXPECT_EQ(window->schemaLabels(), QStringList{TFAM022B::NoSchema});
    EXPECT_TRUE(environment->messages.shown.isEmpty());

    // The pointer is cleared so that the fixture's destructor cannot delete the same window twice
    // if the next opening fails.
    delete window;
    window = nullptr;
    open(false);
    run();
    // The personal mode offers only the activity domains.
    EXPECT_EQ(window->cbDomaine->count(), 3);
}

// The chooser must be at least as wide as its size hint, so that the text of the first choice is
// not cut. Events are processed first because Qt applies a pending layout from the event loop.
TEST_F(ActivityCubeTest, TheSchemaChooserShowsItsFirstChoiceWhole)
{
    open();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->cbSchema->currentText(), TFAM022B::NoSchema);
    EXPECT_GE(window->cbSchema->width(), window->cbSchema->sizeHint().width());
}

TEST_F(ActivityCubeTest, AOneDayPeriodTakesEveryElementOfThatDayWithItsCaptions)
{
    // Two elements sit on the edges of 10 March, at 00:00 and 23:59, and the other two lie just
    // outside, one at the next midnight and one a minute before the day begins. With both bounds
    // set to 10 March the company mode must therefore find elements 1 and 2.
    addPlanning(1, QStringLiteral("2026-03-10 00:00"), 1);
    addPlanning(2, QStringLiteral("2026-03-10 23:59"), 2);
    addPlanning(3, QStringLiteral("2026-03-11 00:00"), 1);
    addPlanning(4, QStringLiteral("2026-03-09 23:59"), 1);
    open();
    // The domains must be in the chooser before findData can look one up; on an empty list it
    // returns -1 and nothing would be selected. The search goes by the domain code stored with the
    // item, not by the text shown.
    window->loadDomains();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    window->dtDeb->setDate(QDate(2026, 3, 10));
    window->dtFin->setDate(QDate(2026, 3, 10));
    run();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(window->lbResult->text(), TFAM022B::ResultText + QStringLiteral("2"));
    const cube::CubeData& data = *window->frmCube->CubeData;
    const int number = data.fieldIndex(QStringLiteral("NUM_PLAN_TPS"));
    // fieldIndex is checked before its result is used as an index, here and for the expenses
    // below.
    ASSERT_GE(number, 0);
    EXPECT_EQ(data.field(number).caption, QStringLiteral("Numéro"));
    const int expenses = data.fieldIndex(QStringLiteral("TOTAL_FRAIS_ANGENT_TPS"));
    ASSERT_GE(expenses, 0);
    EXPECT_EQ(data.field(expenses).caption, QStringLiteral("Total Frais Agent"));
    EXPECT_EQ(window->sourceModel->rowCount(), 2);
    // The default layout keeps the chart page's marks hidden.
    EXPECT_FALSE(window->frmGraph->ChartCube->settings().marks);

    // The personal mode reads the user's own rows only.
    Session::current().userNumber = 2;
    // Set on the member directly, so the same window, domain and period are reloaded in personal
    // mode. Of the two elements of that day, adviser 2 owns the one at 23:59, hence one row.
    window->EntrepriseCube = false;
    run();
    EXPECT_EQ(rows(), 1);
    // The session is shared by the tests in the process, so the user number is put back.
    Session::current().userNumber = 0;
}

// Follows one shared layout through its life on a single window. Between steps the rows axis is
// emptied or changed by hand, so that a layout read back from the database can be told from one
// that simply stayed in the cube.
TEST_F(ActivityCubeTest, LayoutsAreSavedListedLoadedReplacedAndDeleted)
{
    addPlanning(1, QStringLiteral("2026-03-10 09:00"), 1);
    addPlanning(2, QStringLiteral("2026-03-12 09:00"), 2);
    open();
    window->loadDomains();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    window->dtDeb->setDate(QDate(2026, 1, 1));
    window->dtFin->setDate(QDate(2026, 12, 31));
    run();
    ASSERT_EQ(rows(), 2);
    // The reference is used across several later loads, so the test relies on the window keeping
    // the same slice object from one load to the next.
    cube::Slice& slice = *window->frmCube->CubeSlice;
    slice.setFields(cube::Axis::Rows, {QStringLiteral("FULL_NOM_CONS_TPS")});

    // The answers are queued before the click because the message and the name prompt are met
    // inside the call. The prompt gets no text, and the layout is saved under DefaultName,
    // "Nouveau schéma".
    environment->messages.answers = {MessageAnswer::Yes};
    environment->messages.inputAnswers = {std::nullopt};
    window->SauvegarderSousClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              QStringLiteral("Souhaitez-vous enregistrer votre schéma actuel comme un nouveau modèle commun ?"));
    EXPECT_EQ(environment->messages.prompts.last(), QStringLiteral("Nom"));
    EXPECT_EQ(layouts(QStringLiteral("LIBELLE_CUBE = 'Nouveau schéma' and NIVEAU_CUBE = 1 and ID_DOM_CUBE = "
                                     "'ACT_TPS'")),
              1);
    EXPECT_EQ(window->schemaLabels(), (QStringList{TFAM022B::NoSchema, TFAM022B::DefaultName}));

    // Loaded with the data: the saved rows axis comes back.
    slice.setFields(cube::Axis::Rows, {});
    // Entry 0 is the choice to load no layout, so the saved one is entry 1. Selecting it is
    // followed by run, as the layout is applied with the data.
    window->cbSchema->setCurrentIndex(1);
    run();
    EXPECT_EQ(slice.fields(cube::Axis::Rows), QStringList{QStringLiteral("FULL_NOM_CONS_TPS")});

    slice.setFields(cube::Axis::Rows, {QStringLiteral("LIBELLE_PLAN_TPS")});
    environment->messages.answers = {MessageAnswer::Yes};
    // Entry 1 is still selected, so this save replaces that layout after a question naming it,
    // instead of asking for a new name.
    window->SauvegarderClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              QStringLiteral("Souhaitez-vous remplacer le modèle commun intitulé \"Nouveau schéma\" par votre schéma "
                             "actuel ?"));
    // Emptied again, so that LIBELLE_PLAN_TPS can only come back from the replaced layout.
    slice.setFields(cube::Axis::Rows, {});
    run();
    EXPECT_EQ(slice.fields(cube::Axis::Rows), QStringList{QStringLiteral("LIBELLE_PLAN_TPS")});

    // "-- Ne pas charger de modèle --": the default layout.
    window->cbSchema->setCurrentIndex(0);
    run();
    EXPECT_TRUE(slice.fields(cube::Axis::Rows).isEmpty());

    window->cbSchema->setCurrentIndex(1);
    // Put in place by hand without a load, to see below that deleting the stored layout does not
    // touch the axis of the cube on screen.
    slice.setFields(cube::Axis::Rows, {QStringLiteral("LIBELLE_PLAN_TPS")});
    environment->messages.answers = {MessageAnswer::Yes};
    window->SupprimerClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              QStringLiteral("Souhaitez-vous supprimer le modèle commun intitulé \"Nouveau schéma\" ?"));
    // Counts the whole table: the replacement must not have left a second row behind.
    EXPECT_EQ(layouts(QStringLiteral("1 = 1")), 0);
    EXPECT_EQ(window->schemaLabels(), QStringList{TFAM022B::NoSchema});
    // The cube keeps its current layout.
    EXPECT_EQ(slice.fields(cube::Axis::Rows), QStringList{QStringLiteral("LIBELLE_PLAN_TPS")});
}

// A stored layout that cannot be read must not cost the user the data: the row is still loaded,
// the warning is shown and the rows axis ends up empty.
TEST_F(ActivityCubeTest, ACorruptLayoutWarnsAndLeavesTheDefaultLayout)
{
    addPlanning(1, QStringLiteral("2026-03-10 09:00"), 1);
    database.exec(QStringLiteral("INSERT INTO STAT_CUBE_SCHEMA (NUM_CUBE, ID_DOM_CUBE, LIBELLE_CUBE, SCHEMA_CUBE, "
                                 "NIVEAU_CUBE) VALUES (40, 'ACT_TPS', 'Abîmé', 'pas un schéma', 1)"));
    open();
    window->loadDomains();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    window->dtDeb->setDate(QDate(2026, 1, 1));
    window->dtFin->setDate(QDate(2026, 12, 31));
    // A field is placed on the axis beforehand; otherwise the final check for an empty axis would
    // pass even if nothing had been reset.
    window->frmCube->CubeSlice->setFields(cube::Axis::Rows, {QStringLiteral("LIBELLE_PLAN_TPS")});
    // 40 is the NUM_CUBE inserted above, which the chooser stores with the entry.
    window->cbSchema->setCurrentIndex(window->cbSchema->findData(40));
    run();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(environment->messages.lastText(), TFAM022B::SchemaLoadError);
    EXPECT_TRUE(window->frmCube->CubeSlice->fields(cube::Axis::Rows).isEmpty());
}

TEST_F(ActivityCubeTest, ACancelledLoadKeepsThePreviousCube)
{
    addPlanning(1, QStringLiteral("2026-03-10 09:00"), 1);
    open();
    window->loadDomains();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    window->dtDeb->setDate(QDate(2026, 1, 1));
    window->dtFin->setDate(QDate(2026, 12, 31));
    run();
    ASSERT_EQ(rows(), 1);
    // The second element makes the outcome visible: a load that went through would show 2 rows, a
    // cancelled one leaves 1.
    addPlanning(2, QStringLiteral("2026-03-11 09:00"), 1);
    // Calls RunCube rather than the helper run, which would wait for the load to end before the
    // test could cancel it.
    window->RunCube();
    db::ConnectionJob* job = window->loadJob();
    job->requestCancel();
    job->waitForFinished();
    EXPECT_EQ(job->status(), job::Job::Status::Cancelled);
    // Lets the window handle the end of the cancelled job; before this the old row count would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window->lbResult->text(), TFAM022B::ResultText + QStringLiteral("1"));
    EXPECT_TRUE(environment->messages.shown.isEmpty());

    // An unknown domain leaves the cube on its rows too.
    window->cbDomaine->addItem(QStringLiteral("Autre"), QStringLiteral("AUTRE"));
    window->cbDomaine->setCurrentIndex(window->cbDomaine->count() - 1);
    // buildQuery gives no statement for this domain, so there is no load to wait for and the cube
    // is checked straight away.
    window->RunCube();
    EXPECT_EQ(rows(), 1);
}

TEST_F(ActivityCubeTest, ALayoutAnotherUserSavesIsListedAtTheNextOpening)
{
    open();
    run();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    EXPECT_EQ(window->schemaLabels(), QStringList{TFAM022B::NoSchema});
    // A second connection plays the other user. The layout's content is left out of the insert,
    // since the test lists the layout and does not load it.
    const auto otherUser = database.connect();
    testdb::execute(*otherUser,
                    QStringLiteral("insert into STAT_CUBE_SCHEMA (NUM_CUBE, ID_DOM_CUBE, LIBELLE_CUBE, NIVEAU_CUBE) "
                                   "values (next value for INC_NUM_CUBE, 'ACT_TPS', 'Le sien', 1)"));
    // The list is checked in a new window, so the test promises nothing about a window that was
    // already open when the layout was saved.
    delete window;
    open();
    run();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    EXPECT_EQ(window->schemaLabels(), (QStringList{TFAM022B::NoSchema, QStringLiteral("Le sien")}));
}

// The report of the "Etats" menu prints the window's grid as "GridCube" and
// its chart as "ChartCube" (CUBE_PNG_FOLDER keeps the page as PNG to look at).
TEST_F(ActivityCubeTest, AReportPrintsTheGridAndTheChartTheWindowPublishes)
{
    addPlanning(1, QStringLiteral("2026-03-10 09:00"), 1);
    addPlanning(2, QStringLiteral("2026-03-11 09:00"), 1);
    addPlanning(3, QStringLiteral("2026-03-12 09:00"), 2);
    // Two elements stay "Visite" and one becomes "Formation", which gives the grid and the chart
    // two different rows to print.
    database.exec(QStringLiteral("UPDATE GEN_PLANNING SET LIBELLE_PLAN = 'Formation' WHERE NUM_PLAN = 3"));
    open();
    QMdiArea* area = environment->main->mdiArea();
    // The report call below is not handed the window. It has to be the active MDI subwindow for
    // its grid and chart to be found, as the end of the test shows by taking it out again.
    area->setActiveSubWindow(area->addSubWindow(window));
    window->loadDomains();
    window->cbDomaine->setCurrentIndex(window->cbDomaine->findData(TFAM022B::DomainTime));
    window->dtDeb->setDate(QDate(2026, 1, 1));
    window->dtFin->setDate(QDate(2026, 12, 31));
    run();
    ASSERT_EQ(rows(), 3);
    cube::Slice& slice = *window->frmCube->CubeSlice;
    slice.setFields(cube::Axis::Rows, {QStringLiteral("LIBELLE_PLAN_TPS")});
    // Counts elements per label: 2 for "Visite" and 1 for "Formation".
    slice.setMeasures({cube::Measure{QStringLiteral("NUM_PLAN_TPS"), cube::Aggregate::Count}});

    // The demonstration's template of the "Etats" menu.
    const QString path = qEnvironmentVariable("TAMRO_SOURCE_DIR")
        + QStringLiteral("/db/demo/Ressources/Etats/Cube/Analyse de l'activité.fr3");
    QTemporaryDir folder;
    TReportRunner runner;
    runner.setDatabase(database.connection.get());
    report::Report* printed = runner.CreateReport3(QStringLiteral("CUBE"), path, QStringLiteral("Activités"), {}, {},
                                                   {}, {}, true, nullptr, false);
    ASSERT_NE(printed, nullptr);
    EXPECT_TRUE(printed->warnings().isEmpty()) << printed->warnings().join(u'\n').toStdString();
    // The loop below reads page 0, so the page count is asserted first.
    ASSERT_EQ(printed->preparedReport().pageCount(), 1);
    int pictures = 0;
    for (const report::PreparedItem& item : printed->preparedReport().pages().at(0).items)
        if (item.kind == report::PreparedItem::Kind::Picture) {
            ++pictures;
            // The pictures must be stored as drawings, so that their words reach the PDF as text
            // that pdftotext can extract.
            EXPECT_TRUE(report::DrawingPicture::isDrawing(item.picture));
        }
    EXPECT_EQ(pictures, 2);

    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("cube.pdf"));
    report::PdfExporter().exportToFile(printed->preparedReport(), pdf);
    QProcess text;
    // The dash sends the text to standard output. The test needs pdftotext on the path; if it
    // cannot start, waitForFinished returns false and the assertion below stops the test.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printedText = QString::fromUtf8(text.readAllStandardOutput());
    // The grid's members and the chart's categories are the cube's rows.
    EXPECT_TRUE(printedText.contains(QStringLiteral("Analyse de l'activité"))) << printedText.toStdString();
    // Two occurrences are expected, one from the grid and one from the chart; a single one would
    // mean that one of the two printed no rows.
    EXPECT_GE(printedText.count(QStringLiteral("Formation")), 2) << printedText.toStdString();
    EXPECT_GE(printedText.count(QStringLiteral("Visite")), 2);
    const QString keep = qEnvironmentVariable("CUBE_PNG_FOLDER");
    if (!keep.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                           QDir(keep).filePath(QStringLiteral("cube-report"))});

    // A window that is not a publisher leaves the objects empty, with the warning.
    area->removeSubWindow(window);
    report::Report* alone = runner.CreateReport3(QStringLiteral("CUBE"), path, QStringLiteral("Activités"), {}, {}, {},
                                                 {}, true, nullptr, false);
    ASSERT_NE(alone, nullptr);
    // One warning for the grid and one for the chart.
    EXPECT_EQ(alone->warnings().size(), 2) << alone->warnings().join(u'\n').toStdString();
}
