// The query assistant on the demonstration database: the time analyser's
// selection filled from a grid ("22A"), a list filtered by it ("24H"), the
// value lists of its grid, and what it refuses: rows whose value cannot be
// written, and SQL of the box that tries to write.

#include "modules/dossiers/UAM018C.h"
#include "modules/dossiers/UConditionGrid.h"
#include "modules/dossiers/UFollowUpFilterTarget.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/code_editor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// The follow-up list by type as the assistant sees it: its query, opened
// again with the assistant's statement, in a read-only transaction.
class TestFollowUpList : public TFollowUpFilterTarget {
public:
    // The query is built on the address of the transaction, so the transaction must be declared
    // first: members are built in order of declaration and destroyed in reverse, which also lets
    // the query go before the transaction it uses.
    explicit TestFollowUpList(db::Database* database) : transaction(database), query(database, &transaction)
    {
        // With read_committed each opening of the query sees what other connections have committed
        // since, and rec_version makes it read the last committed version of a row instead of
        // stumbling on a pending change.
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    }
    // The dialog gets a reference to this very query, so the test can look at the state the dialog
    // left it in.
    db::Query& followUpListQuery() override { return query; }
    // Needs an open query. It moves the cursor to the end and keeps the order of the rows, so a
    // caller that compares with a fixed list sorts first.
    QList<int> numbers()
    {
        QList<int> result;
        for (query.first(); !query.eof(); query.next())
            result << query.fieldByName(QStringLiteral("NUM_SUIV_ET"))->asInteger();
        return result;
    }
    db::Transaction transaction;
    db::Query query;
};

// Each test works on its own copy of the database and drives the dialog by calling its handlers
// directly: the caller's code is set, the form shown, a type chosen, rows added or SQL typed, then
// the button's handler called. Results are read from the messages the environment collected and
// from the tables, chiefly STAT_TPS_REF.
class QueryAssistantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is built.
        formtest::ensureApplication();
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        database = EmbeddedTestDatabase::connect(path);
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
        environment->services.allowAll = true;
        // A second live contact followed in 'Installation', with a small surface.
        exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                            "NUM_INDIV_SUIV, SEQ_INDIV_SUIV, NUM_ADM_SUIV) values (10, DATE '2022-05-01', 2, 900001, "
                            "22, 0, 'INST-2022-001')"));
        // Contact 22's dossier is made to be told apart: its C_2 of 5 fails "> 10" but passes ">
        // 1.5", and its C_3 holds an apostrophe, doubled here as SQL requires, to exercise the
        // quoting of text values.
        exec(QStringLiteral("insert into ATTR_900001 (NUM_SUIV, C_2, C_3) values (10, 5, 'l''école')"));
    }
    // The environment was given a bare pointer to the database, so it is released while the
    // connection still exists.
    void TearDown() override { environment.reset(); }

    void exec(const QString& sql) { testdb::execute(*database, sql); }
    // Text that is not a single whole number reads as 0. A list() of two contacts, such as "2,22",
    // therefore never equals 2 or 22, so comparing it with one number also proves that nobody else
    // was added.
    int scalar(const QString& sql) { return testdb::firstValue(*database, sql).toInt(); }

    // findData() gives -1 for a type the box does not hold, which leaves nothing selected. The
    // handler is called after the index is set, so it works on the new type.
    static void choose(TFAM018C& dialog, int type)
    {
        dialog.cbSuivi->setCurrentIndex(dialog.cbSuivi->findData(type));
        dialog.cbSuiviChange();
    }
    // Rows go straight into the table behind the grid, with the label, operator and value as a
    // user would see them, not as column names or SQL. Call it after the type is known, since the
    // items belong to that type.
    static void addRow(TFAM018C& dialog, const QString& donnee, const QString& op, const QString& value)
    {
        db::MemTable* table = dialog.conditions->table();
        table->append();
        table->fieldByName(TConditionGrid::DONNEE)->setAsString(donnee);
        table->fieldByName(TConditionGrid::OPERATEUR)->setAsString(op);
        table->fieldByName(TConditionGrid::VALEUR)->setAsString(value);
        table->post();
    }

    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

TEST_F(QueryAssistantTest, AddsTheIndividualsOnceAndCountsThoseAlreadyThere)
{
    TFAM018C dialog;
    // The caller's code must be set before the form is shown: it decides what the button does,
    // here adding individuals, and "24H" further down filtering a list.
    dialog.FromFiche = QStringLiteral("22A");
    dialog.FormShow();
    EXPECT_EQ(dialog.BtCreer->text(), QStringLiteral("Ajouter les individus"));
    EXPECT_FALSE(dialog.conditions->grid()->isEnabled());
    choose(dialog, 900001);
    EXPECT_TRUE(dialog.conditions->grid()->isEnabled());
    EXPECT_EQ(dialog.memoSQL->text(), TConditionSql::assistantStartingSql(900001));
    // The starting query completed by hand, as users do in the box.
    dialog.memoSQL->setText(dialog.memoSQL->text() + QStringLiteral("\nand attr.C_2 > 10"));
    // Only contact 2 passes the added condition; contact 22 has 5 in C_2.
    dialog.BtCreerClick();
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("1 personnes ont été ajoutées à la liste\r\n"));
    EXPECT_EQ(scalar(QStringLiteral("select list(NUM_TPS_REF) from STAT_TPS_REF where NUM_CAT_TPS_REF = 4")), 2);

    // A second dialog with the same selection meets the contact already stored: it must be
    // reported as already there, and the table must still hold one row.
    TFAM018C again;
    again.FromFiche = QStringLiteral("22A");
    again.FormShow();
    choose(again, 900001);
    again.memoSQL->setText(again.memoSQL->text() + QStringLiteral("\nand attr.C_2 > 10"));
    again.BtCreerClick();
    EXPECT_EQ(environment->messages.lastText(),
              QStringLiteral("0 personnes ont été ajoutées à la liste,\r\n1 personnes n'ont pas pu être ajoutées car "
                             "elle étaient déjà dans la liste"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STAT_TPS_REF")), 1);
}

TEST_F(QueryAssistantTest, ARowWhoseValueCannotBeWrittenRefusesTheAction)
{
    TFAM018C dialog;
    dialog.FromFiche = QStringLiteral("22A");
    dialog.FormShow();
    choose(dialog, 900001);
    // The apostrophe is valid input for a text item, so this first row must not be reported.
    addRow(dialog, QStringLiteral("Production principale"), QStringLiteral("="), QStringLiteral("l'école"));
    addRow(dialog, QStringLiteral("Surface reprise"), QStringLiteral(">"), QStringLiteral("12; delete from GEN_INDIV"));
    // Rows are numbered from 1, as in the message shown to the user.
    EXPECT_EQ(dialog.invalidRows(), QList<int>{2});
    dialog.BtCreerClick();
    EXPECT_EQ(environment->messages.lastText(),
              QStringLiteral("La valeur de la condition n°2 n'est pas valide : corrigez-la pour continuer."));
    // One bad row stops the whole action: the valid first row is not used alone, which would
    // select more contacts than the user asked for.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STAT_TPS_REF")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GEN_INDIV")) > 0, true);

    // Corrected, the text finds the contact stored as l'école.
    db::MemTable* table = dialog.conditions->table();
    // The cursor goes to the second row and edit() changes it in place, leaving the first row as
    // it was.
    table->last();
    table->edit();
    table->fieldByName(TConditionGrid::VALEUR)->setAsString(QStringLiteral("1,5"));
    table->post();
    EXPECT_TRUE(dialog.invalidRows().isEmpty());
    // Both sides are put in capitals so that case does not matter, and the apostrophe is doubled.
    // The decimal comma typed as "1,5" must come out as 1.5, because a comma is not a decimal sign
    // in SQL.
    EXPECT_TRUE(dialog.memoSQL->text().contains(QStringLiteral("and UPPER(attr.C_3) = UPPER('l''école') \n")));
    EXPECT_TRUE(dialog.memoSQL->text().contains(QStringLiteral("and attr.C_2 > 1.5\n")));
    // The text as written runs and finds the contact stored as l'école.
    dialog.BtCreerClick();
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("1 personnes ont été ajoutées à la liste\r\n"));
    // Both rows are joined by "and": contact 22 has l'école in C_3 and 5 in C_2, which is above
    // 1.5.
    EXPECT_EQ(scalar(QStringLiteral("select list(NUM_TPS_REF) from STAT_TPS_REF where NUM_CAT_TPS_REF = 4")), 22);
}

// The individuals' items of the grid read the contact and its commune: the
// text the rows write runs as it stands and adds the contacts it names.
TEST_F(QueryAssistantTest, TheIndividualsItemsSelectByTheContactAndItsCommune)
{
    // Contact 2 turns exactly 40 on the day of the run, so "= 40" finds it and "< 40" must not.
    // Contact 22 has no birth date: only "Est vide" selects it.
    exec(QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = dateadd(-40 year to current_date) "
                        "where NUM_INDIV = 2 and SEQ_INDIV = 0"));
    struct Case {
        const char* donnee;
        const char* op;
        const char* value;
        int added; // the contact added, 0 for none
    };
    // Values in small letters, such as "brest" or "finist", check that case is ignored for
    // equality and for beginnings. The code 2A004 checks that an INSEE code is accepted as text,
    // since it cannot be read as a number.
    const Case cases[] = {
        {"Commune", "=", "brest", -1}, // both: 2 and 22 live in Brest
        {"Age", "=", "40", 2},
        {"Age", "<", "40", 0},
        {"Age", "Est vide", "", 22},
        {"Nom individu/société", "Commence par", "le g", 2},
        {"Code postal", "=", "29200", -1},
        {"N° INSEE commune", "=", "2A004", 0},
        {"N° INSEE commune", "=", "29019", -1}, // a code of digits beside the Corsican one
        {"Canton", "=", "Brest-1", -1},
        {"Département", "Commence par", "finist", -1},
        {"Commune", "=", "Quimper", 0},
    };
    for (const Case& c : cases) {
        // Contacts added by the case before would otherwise still be listed and spoil the
        // comparison.
        exec(QStringLiteral("delete from STAT_TPS_REF"));
        TFAM018C dialog;
        dialog.FromFiche = QStringLiteral("22A");
        dialog.FormShow();
        choose(dialog, 900001);
        addRow(dialog, QString::fromUtf8(c.donnee), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        // An invalid row would make the button add nobody, and the cases that expect no contact
        // would then pass for the wrong reason.
        ASSERT_TRUE(dialog.invalidRows().isEmpty()) << c.donnee;
        dialog.BtCreerClick();
        // The inner select sorts the numbers so that two contacts read "2,22" and not "22,2".
        const QString added = testdb::firstValue(*database,
                                                 QStringLiteral("select list(NUM_TPS_REF) from (select "
                                                                "NUM_TPS_REF from STAT_TPS_REF where "
                                                                "NUM_CAT_TPS_REF = 4 order by 1)"))
                                  .toString();
        EXPECT_EQ(added,
                  c.added < 0        ? QStringLiteral("2,22")
                      : c.added == 0 ? QString()
                                     : QString::number(c.added))
            << c.donnee << ' ' << c.op << ' ' << c.value;
    }
}

TEST_F(QueryAssistantTest, TheAgeAndCommuneListsHoldTheContactsValues)
{
    exec(QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = dateadd(-40 year to current_date) "
                        "where NUM_INDIV = 2 and SEQ_INDIV = 0"));
    // Contact 5 had its sixty-second birthday yesterday, so its entry in the list is 62.
    exec(QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = dateadd(-1 day to dateadd(-62 year to "
                        "current_date)) where NUM_INDIV = 5"));
    TFAM018C dialog;
    dialog.FromFiche = QStringLiteral("22A");
    dialog.show();
    choose(dialog, 900001);
    TBMDBGrid* grid = dialog.conditions->grid();
    db::MemTable* table = dialog.conditions->table();
    // Entering the value column fills its list from the item of the current row, so the item must
    // be set before colEnter(). The list is copied before cancel() drops the pending row, which
    // leaves the table clean for the next call.
    const auto values = [&](const QString& donnee) {
        table->append();
        table->fieldByName(TConditionGrid::DONNEE)->setAsString(donnee);
        grid->SetSelectedIndex(2);
        dialog.conditions->colEnter();
        QStringList list = grid->Columns()[2]->PickList();
        table->cancel();
        list.sort();
        return list;
    };
    // A contact without a birth date or a commune gives an empty entry.
    QStringList ages = values(QStringLiteral("Age"));
    ages.removeAll(QString());
    EXPECT_EQ(ages, (QStringList{"40", "62"}));
    QStringList communes = values(QStringLiteral("Commune"));
    communes.removeAll(QString());
    // Contacts 2 and 22 both live in Brest, yet the name appears once: the list holds distinct
    // values.
    EXPECT_EQ(communes, (QStringList{"AJACCIO", "BOURG-EN-BRESSE", "BREST", "QUIMPER"}));
    dialog.reject();
}

TEST_F(QueryAssistantTest, SqlOfTheBoxThatWritesIsRefusedAndWritesNothing)
{
    // A selectable procedure that inserts a row before returning one: the statement typed in the
    // box is a plain select, so its wording does not show that it writes.
    exec(QStringLiteral("create procedure P_TEST_SELECT_WRITES returns (NUM_INDIV integer) as begin "
                        "insert into STAT_TPS_REF (NUM_CAT_TPS_REF, NUM_TPS_REF) values (9, 1); "
                        "NUM_INDIV = 2; suspend; end"));
    TFAM018C dialog;
    dialog.FromFiche = QStringLiteral("22A");
    dialog.FormShow();
    choose(dialog, 900001);
    dialog.memoSQL->setText(QStringLiteral("select NUM_INDIV from P_TEST_SELECT_WRITES"));
    // The refusal arrives as a database error that leaves the handler, not as a message of the
    // dialog.
    EXPECT_THROW(dialog.BtCreerClick(), db::DatabaseError);
    dialog.reject();
    // Neither the procedure's own row nor contact 2, which it returns, may have been stored.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STAT_TPS_REF")), 0);
}

TEST_F(QueryAssistantTest, FiltersTheCallingListByItsGrid)
{
    // The list by type reads a header view of the follow-ups; this one stands in for it.
    exec(QStringLiteral("create view V_TEST_SUIV_ENTETE (NUM_SUIV_ET, DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_ADM_SUIV, "
                        "NOM_INDIV_SUIV, NUM_ACT_SUIV) as select NUM_SUIV, DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_ADM_SUIV, "
                        "NOM_INDIV_SUIV, NUM_ACT_SUIV from V_GEN_SUIV_ALL"));
    // The list lives outside the loop because each dialog holds a pointer to it, and so that the
    // second pass filters a query the first one already opened.
    TestFollowUpList list(database.get());
    for (const bool withRow : {false, true}) {
        TFAM018C dialog;
        dialog.FromFiche = QStringLiteral("24H");
        dialog.mCurrentview = QStringLiteral("V_TEST_SUIV_ENTETE");
        // The caller fixes the type here, so the box of types is disabled and choose() is not
        // needed. All these fields are set before FormShow().
        dialog.SUIVI = 900001;
        dialog.Fiche = &list;
        dialog.FormShow();
        EXPECT_FALSE(dialog.cbSuivi->isEnabled());
        EXPECT_EQ(dialog.cbSuivi->currentText(), QStringLiteral("Installation"));
        EXPECT_EQ(dialog.BtCreer->text(), QStringLiteral("Filtrer la liste"));
        if (withRow) {
            addRow(dialog, QStringLiteral("Date de début de suivi"), QStringLiteral(">="),
                   QStringLiteral("01/01/2022"));
            // For this caller the box holds only a WHERE clause on the caller's view, not a full
            // select, and the date typed as 01/01/2022 is written with dots.
            EXPECT_EQ(dialog.memoSQL->text(),
                      QStringLiteral("WHERE   V_TEST_SUIV_ENTETE.DATE_DEB_SUIV >= '01.01.2022'"));
        }
        dialog.BtCreerClick();
        ASSERT_TRUE(list.query.active());
        QList<int> numbers = list.numbers();
        std::sort(numbers.begin(), numbers.end());
        // Without a row the whole list of the type comes back; with the date condition dossier 2
        // drops out, while dossier 10, begun on 1 May 2022, stays.
        EXPECT_EQ(numbers, withRow ? (QList<int>{1, 10}) : (QList<int>{1, 2, 10}));
    }
}

TEST_F(QueryAssistantTest, TheGridsListsComeFromTheRowsItem)
{
    TFAM018C dialog;
    dialog.FromFiche = QStringLiteral("22A");
    // isVisible() is true only when the parents are shown as well, so the checks on the date
    // picker need a dialog that is really shown.
    dialog.show();
    choose(dialog, 900001);
    TBMDBGrid* grid = dialog.conditions->grid();
    db::MemTable* table = dialog.conditions->table();
    table->append();
    grid->SetSelectedIndex(0);
    // colEnter() works on the selected column: items in column 0, operators in 1, values in 2. The
    // row stays pending throughout, and changing its item changes what the next call offers.
    dialog.conditions->colEnter();
    const QStringList items = grid->Columns()[0]->PickList();
    EXPECT_TRUE(items.contains(QStringLiteral("Conseiller")));
    EXPECT_TRUE(items.contains(QStringLiteral("Production principale")));
    table->fieldByName(TConditionGrid::DONNEE)->setAsString(QStringLiteral("Production principale"));
    grid->SetSelectedIndex(1);
    dialog.conditions->colEnter();
    EXPECT_EQ(grid->Columns()[1]->PickList().size(), 7);
    grid->SetSelectedIndex(2);
    dialog.conditions->colEnter();
    QStringList values = grid->Columns()[2]->PickList();
    values.sort();
    // sort() goes by character code, which puts small letters after capitals, hence l'école last.
    // It appears as stored, with a single apostrophe.
    EXPECT_EQ(values, (QStringList{"Lait", "Maraîchage", "l'école"}));
    EXPECT_FALSE(dialog.conditions->datePicker()->isVisible());
    // A date item takes the date picker instead of a list.
    table->fieldByName(TConditionGrid::DONNEE)->setAsString(QStringLiteral("Date d'installation"));
    table->fieldByName(TConditionGrid::OPERATEUR)->setAsString(QStringLiteral("="));
    grid->SetSelectedIndex(2);
    dialog.conditions->colEnter();
    dialog.conditions->dateOverlay()->refresh();
    EXPECT_TRUE(grid->Columns()[2]->PickList().isEmpty());
    EXPECT_TRUE(dialog.conditions->datePicker()->isVisible());
    dialog.conditions->datePicker()->setText(QStringLiteral("01/04/2025"));
    // setText() does not emit textEdited, which Qt reserves for typing, so the signal is sent by
    // hand. postPending() then completes the row, and the day comes first in the SQL: 01/04/2025
    // gives 01.04.2025.
    emit dialog.conditions->datePicker()->textEdited(dialog.conditions->datePicker()->text());
    dialog.conditions->postPending();
    EXPECT_TRUE(dialog.memoSQL->text().contains(QStringLiteral("and attr.C_1 = '01.04.2025'")));
    // The picture is written beside the test program, so the test also fails when that folder
    // cannot be written to.
    EXPECT_TRUE(dialog.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("query-assistant.png"))));
    dialog.reject();
}

TEST_F(QueryAssistantTest, OpensWithoutCallerOnAnEmptyGrid)
{
    // With no caller's code set, the dialog must still open without any message, but with no type
    // selected and the button disabled, so nothing can be started.
    TFAM018C dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Assistant requête"));
    EXPECT_FALSE(dialog.BtCreer->isEnabled());
    EXPECT_EQ(dialog.cbSuivi->currentIndex(), -1);
    EXPECT_TRUE(dialog.conditions->table()->isEmpty());
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    dialog.reject();
}

} // namespace
