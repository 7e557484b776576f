// The generic import wizard offscreen on a database made from the shipped
// schema and an SQLite source made by the test: its pages and grids, the
// source chosen in the data-source dialog (answered by the test), the run
// off the window's thread with its lines, the confirmation committing or
// rolling back, the error path, and the application lock.

#include "modules/analysis/UAM027D.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/extdb/connection_string.h"
#include "platform/ui/data_source_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

// Drives a TFAM027D window through its own buttons, combo boxes and mapping tables, then checks
// the outcome on a second connection that sees committed data. The fixture writes one contact and
// a three-row SQLite source, and prepare() maps the source columns before a test clicks btImport.
// The run then goes on while wait() pumps the event loop, and its questions take their answers
// from environment.messages.answers in order. QString gets a printer here so that a failed
// comparison shows readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class GenericImportWizardTest : public ::testing::Test {
protected:
    // The contact carries an identifier before a wizard opens, so the tests can see the opening
    // clear it and the import find the same person again without it.
    GenericImportWizardTest()
    {
        formtest::ensureApplication();
        environment.services.allowAll = true;
        Session::current().resourcesFolder = QStringLiteral("/tamro/Ressources-0/");
        Session::current().departmentCode = QStringLiteral("01");
        Session::current().userFullName = QStringLiteral("Paul MARTIN");
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, NOM_INDIV, PNOM_INDIV, "
                            "ID_IMPORT_INDIV) values (10, 'A001', 'MARTIN', 'Claire', '5')"));
        exec(QStringLiteral("ALTER SEQUENCE INC_NUM_INDIV RESTART WITH 100")); // past the contact above
        const QString path = folder.path() + QStringLiteral("/import.db");
        sqlite3* handle = nullptr;
        sqlite3_open(path.toUtf8().constData(), &handle);
        // Row 1 is new, row 2 has a blank name and gives no line in the run, and row 3 matches the
        // contact already stored.
        sqlite3_exec(handle,
                     "create table INDIVIDUS (ID integer, NOM text, PRENOM text, NAISS text);"
                     "insert into INDIVIDUS values (1, 'LEFEVRE', 'Anne', '07/03/1970');"
                     "insert into INDIVIDUS values (2, '  ', 'Rien', null);"
                     "insert into INDIVIDUS values (3, 'MARTIN', 'Claire', null);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(handle);
        connection = extdb::sqliteConnectionString(path);
        // The chooser answers with the connection string at once, so btConnectionString can be
        // clicked with nobody there. It captures this, hence the reset in the destructor.
        ui::DataSourceDialog::setChooser(
            [this](QWidget*, const QString&) -> std::optional<QString> { return connection; });
    }
    // The chooser and the session belong to the whole process. A chooser left behind would call
    // into a destroyed fixture.
    ~GenericImportWizardTest() override
    {
        ui::DataSourceDialog::setChooser(nullptr);
        Session::current().resourcesFolder.clear();
        Session::current().userFullName.clear();
        Session::current().departmentCode = QStringLiteral("00");
    }
    void exec(const QString& sql) { testdb::execute(*database.connection, sql); }
    // Opens a new connection for each question, so the answer holds what was committed and not
    // what a transaction still keeps to itself.
    QString stored(const QString& sql)
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }
    // Finds the mapping row by its Destination and writes the source column beside it, as a user
    // does in the grid. An unknown destination changes nothing and raises no error, so a typing
    // mistake shows only in the import's result. An empty source takes the mapping away.
    static void map(db::MemTable* table, const char* destination, const char* source)
    {
        for (table->first(); !table->eof(); table->next())
            if (table->fieldByName(QStringLiteral("Destination"))->asString() == QLatin1String(destination)) {
                table->edit();
                table->fieldByName(QStringLiteral("Source"))->setAsString(QLatin1String(source));
                table->post();
            }
    }
    // Pumps events in slices of at most 10 ms until the run ends. The window must stay served
    // meanwhile, since the run shows its lines and asks its questions there. After 60 seconds it
    // returns without a failure of its own and leaves that to the checks after it.
    static void wait(TFAM027D& wizard)
    {
        QElapsedTimer waited;
        waited.start();
        while (wizard.importRunning() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The order counts: the click brings the connection string and the list of tables, then a
    // table is chosen, and only then do the source columns mean something.
    void prepare(TFAM027D& wizard)
    {
        wizard.btConnectionString->click();
        wizard.cbADOIndiv->setCurrentText(QStringLiteral("INDIVIDUS"));
        // Called explicitly after the choice made by code, so the test does not depend on which
        // signal the combo box is wired to.
        wizard.cbADOIndivChange();
        map(wizard.memIndiv, "NOM_INDIV", "NOM");
        map(wizard.memIndiv, "PNOM_INDIV", "PRENOM");
        map(wizard.memIndiv, "DAT_NAISS_INDIV", "NAISS");
        map(wizard.memIndiv, "ID_IMPORT_INDIV", "ID");
    }

    // Declared before environment, which takes its connection; destruction in reverse order then
    // ends the environment first.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    QTemporaryDir folder;
    QString connection;
};

} // namespace

// Opening the wizard is itself a write: the count of identifiers falls from 1 to 0 as seen from
// another connection, so the clearing is committed before an import starts.
TEST_F(GenericImportWizardTest, OpensOnItsFourPagesAndClearsTheIdentifiers)
{
    TFAM027D wizard;
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Assistant d'importation générique"));
    EXPECT_EQ(wizard.size(), QSize(687, 499));
    EXPECT_EQ(wizard.pages->count(), 4);
    EXPECT_TRUE(wizard.canImport());
    EXPECT_EQ(stored(QStringLiteral("select count(ID_IMPORT_INDIV) from GEN_INDIV")), QStringLiteral("0"));
    EXPECT_EQ(wizard.EdConnectionString->text(), QStringLiteral("/tamro/Ressources-0/"));
    const QList<GenericImport::Mapping> rows = wizard.mappingRows(wizard.memIndiv);
    ASSERT_EQ(rows.size(), 39);
    EXPECT_EQ(rows.first().destination, QStringLiteral("NUM_PAC_INDIV"));
    EXPECT_EQ(rows.last().destination, QStringLiteral("ID_IMPORT_INDIV"));
    EXPECT_EQ(rows.last().comment, QStringLiteral("Votre identifiant individu"));
    EXPECT_EQ(wizard.gridIndiv->FrozenCols(), 1);
    // Follow-ups stay closed until a type is chosen in cbNumSuivi.
    EXPECT_FALSE(wizard.cbADOSuivi->isEnabled());
    wizard.btSuivant->click();
    EXPECT_EQ(wizard.pages->currentIndex(), 1);
    wizard.btDernier->click();
    EXPECT_EQ(wizard.pages->currentIndex(), 3);
    EXPECT_FALSE(wizard.btSuivant->isEnabled());
    wizard.btPremier->click();
    EXPECT_EQ(wizard.pages->currentIndex(), 0);
}

// The inner block destroys the wizard before the database is read, so what is found there does not
// depend on the open window. The contact's identifier goes from 5 to nothing and then to 3, so the
// update cannot have matched on the identifier.
TEST_F(GenericImportWizardTest, TheRunAsksConfirmsAndCommits)
{
    {
        TFAM027D wizard;
        prepare(wizard);
        EXPECT_EQ(wizard.cbADOIndiv->count(), 2); // the empty choice and the table
        // The duplicate question, then the confirmation.
        environment.messages.answers = {ui::MessageAnswer::No, ui::MessageAnswer::Yes};
        // The click only starts the run, so memInfo is complete only after wait() returns.
        wizard.btImport->click();
        wait(wizard);
        const QStringList lines = wizard.memInfo->toPlainText().split(QLatin1Char('\n'));
        // Three source rows give two row lines: the blank name is passed over, and the numbers go
        // from #1 to #3.
        EXPECT_EQ(lines,
                  (QStringList{QStringLiteral("#1: Importation de LEFEVRE Anne réalisée."),
                               QStringLiteral("#3: Mise à jour de MARTIN Claire réalisée."),
                               GenericImport::NoFollowUpsLine, TFAM027D::SucceededLine}));
        ASSERT_GE(environment.messages.shown.size(), 2);
        EXPECT_EQ(environment.messages.shown.last().text, TFAM027D::ConfirmText);
        EXPECT_TRUE(wizard.btTerminer->isVisible() || !wizard.btTerminer->isHidden());
        EXPECT_FALSE(wizard.btImport->isEnabled());
        wizard.btTerminer->click();
    }
    // The subquery sorts the names before list() joins them, which keeps the text stable. Without
    // coalesce a null identifier would make its whole piece null and drop the name from the list.
    EXPECT_EQ(stored(QStringLiteral("select list(NOM_INDIV || '/' || coalesce(ID_IMPORT_INDIV, '-'), ' ') from "
                                    "(select * from GEN_INDIV order by NOM_INDIV)")),
              QStringLiteral("LEFEVRE/1 MARTIN/3"));
}

// The result 1/0 tells two transactions apart. One contact is left, so the new one was rolled
// back; no identifier is left, so the clearing at the opening was committed on its own and is not
// undone.
TEST_F(GenericImportWizardTest, NonAtTheConfirmationRemovesTheRunAndTheIdentifiersStayCleared)
{
    {
        TFAM027D wizard;
        prepare(wizard);
        environment.messages.answers = {ui::MessageAnswer::No, ui::MessageAnswer::No};
        wizard.btImport->click();
        wait(wizard);
        EXPECT_TRUE(wizard.memInfo->toPlainText().endsWith(TFAM027D::CancelledLine));
    }
    EXPECT_EQ(stored(QStringLiteral("select count(*) || '/' || count(ID_IMPORT_INDIV) from GEN_INDIV")),
              QStringLiteral("1/0"));
}

TEST_F(GenericImportWizardTest, AnErrorGivesTheRedLinesAndLeavesOnlyAnnuler)
{
    TFAM027D wizard;
    prepare(wizard);
    map(wizard.memIndiv, "NOM_INDIV", ""); // the name is required
    wizard.btImport->click();
    wait(wizard);
    const QString text = wizard.memInfo->toPlainText();
    // The error lines are joined with the line break that toPlainText() uses, so the whole block
    // must close the text, whatever comes before it.
    EXPECT_TRUE(text.endsWith(TFAM027D::ErrorLines.join(QLatin1Char('\n')))) << text.toStdString();
    EXPECT_EQ(environment.messages.shown.last().kind, ui::MessageKind::Error);
    // isHidden() asks about the button itself. isVisible() would be false for any child of a
    // window that is not shown.
    for (QPushButton* hidden : {wizard.btPremier, wizard.btSuivant, wizard.btTerminer})
        EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(wizard.btAnnuler->isHidden());
}

// Two connections stand for two workstations. The identifier 8 is written after the first wizard
// has opened, so it would vanish if the refused one cleared identifiers too.
TEST_F(GenericImportWizardTest, ASecondUserIsToldWhoHoldsTheWizardAndNothingIsCleared)
{
    // Set before the wizard is built, because canImport() is already settled when its constructor
    // returns.
    environment.main->setLockDatabase(database.connection.get(), 1);
    TFAM027D first;
    ASSERT_TRUE(first.canImport());
    exec(QStringLiteral("update GEN_INDIV set ID_IMPORT_INDIV = '8'"));
    auto other = database.connect();
    environment.main->setLockDatabase(other.get(), 2);
    {
        TFAM027D second;
        EXPECT_FALSE(second.canImport());
        EXPECT_FALSE(second.btImport->isEnabled());
        EXPECT_EQ(environment.messages.lastText(), TFAM027D::lockHeldText(QStringLiteral("Paul MARTIN")));
    }
    EXPECT_EQ(stored(QStringLiteral("select ID_IMPORT_INDIV from GEN_INDIV")), QStringLiteral("8"));
    // Locals are destroyed in reverse order, so other closes before first is destroyed. The main
    // window must be back on a living connection by then.
    environment.main->setLockDatabase(database.connection.get(), 1);
}

// Shows the second page and, when TAMRO_BINARY_DIR is set, saves a picture of it to look at.
// Without the variable only the page index is checked.
TEST_F(GenericImportWizardTest, TheIndividualsPageWithItsBoldRequiredCells)
{
    TFAM027D wizard;
    wizard.showPage(1);
    wizard.show();
    QCoreApplication::processEvents();
    const QString folderName = qEnvironmentVariable("TAMRO_BINARY_DIR");
    if (!folderName.isEmpty())
        wizard.grab().save(folderName + QStringLiteral("/generic-import-individus.png"));
    EXPECT_EQ(wizard.pages->currentIndex(), 1);
}

// Twenty thousand more rows, 10 to 20009, make the run outlast forty ticks of 5 ms, about 200 ms.
// The timer fires only while the event loop is free, so reaching 40 shows that the window kept
// responding.
TEST_F(GenericImportWizardTest, ALongRunKeepsTheWindowResponsiveAndACancelRollsEverythingBack)
{
    {
        const QString path = folder.path() + QStringLiteral("/import.db");
        sqlite3* handle = nullptr;
        sqlite3_open(path.toUtf8().constData(), &handle);
        sqlite3_exec(handle,
                     "with recursive n(i) as (select 10 union all select i + 1 from n where i < 20009) "
                     "insert into INDIVIDUS select i, 'NOM' || i, 'Prénom', null from n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
    TFAM027D wizard;
    prepare(wizard);
    // Only the duplicate question has an answer queued, as the run is meant to stop before the
    // confirmation.
    environment.messages.answers = {ui::MessageAnswer::No};
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The equality makes the click happen once; a later one would fall on a window with no run
        // to stop.
        if (++ticks == 40)
            wizard.btAnnuler->click(); // during the run: stops it between rows
    });
    tick.start(5);
    wizard.btImport->click();
    wait(wizard);
    tick.stop();
    EXPECT_GE(ticks, 40);
    const QStringList lines = wizard.memInfo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 1);
    EXPECT_LT(lines.size(), 20000);
    EXPECT_EQ(lines.last(), TFAM027D::CancelledLine) << environment.messages.lastText().toStdString();
    EXPECT_TRUE(wizard.isVisible() || !wizard.result()); // still open: the cancel stopped the run only
    // The fixture's contact alone remains, so the rows imported before the cancel are gone as
    // well.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_INDIV")), QStringLiteral("1"));
}

// The follow-up page opens in steps: the type enables cbADOSuivi and cbConseiller, and the adviser
// then chosen is written into the mapping rows as a fixed value.
TEST_F(GenericImportWizardTest, ChoosingATypeAndAnAdviserFillsTheFollowUpRows)
{
    exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900050, 900, "
                        "'Import')"));
    // The type above is stored first, because cbNumSuivi is already filled when the constructor
    // returns.
    TFAM027D wizard;
    ASSERT_EQ(wizard.cbNumSuivi->count(), 2); // the empty choice and the type
    EXPECT_FALSE(wizard.cbConseiller->isEnabled());
    wizard.cbNumSuivi->setCurrentIndex(1);
    wizard.cbNumSuiviChange();
    EXPECT_TRUE(wizard.cbADOSuivi->isEnabled());
    EXPECT_TRUE(wizard.cbConseiller->isEnabled());
    ASSERT_GE(wizard.cbConseiller->count(), 2);
    wizard.cbConseiller->setCurrentIndex(1);
    wizard.cbConseillerChange();
    const QList<GenericImport::Mapping> rows = wizard.mappingRows(wizard.memSuivi);
    ASSERT_EQ(rows.size(), 7); // a type without items has no attribute row
    // Rows 2 and 3 carry constants in value, not source columns: the adviser's number from the
    // combo box's data, and the type 900050.
    EXPECT_EQ(rows[2].destination, QStringLiteral("NUM_CONS_SUIV"));
    EXPECT_EQ(rows[2].value, wizard.cbConseiller->currentData().toString());
    EXPECT_EQ(rows[3].value, QStringLiteral("900050"));
    EXPECT_EQ(rows[4].comment, QStringLiteral("Votre Identifiant individus"));
}
