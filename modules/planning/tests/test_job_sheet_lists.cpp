// The job-sheet list, its analysis tables and the expense-note list on a real
// database: which sheets and notes each tab shows, the rights on the buttons
// and tabs, the type picture, the month notes' periods and labels, and the
// delete bound to the row's number.

#include "modules/planning/UAM031A.h"
#include "modules/planning/UAM040A.h"
#include "modules/planning/UAM040C.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

// Stays outside the anonymous namespace on purpose: GoogleTest finds PrintTo by argument-dependent
// lookup, and QString lives in the global namespace. Moved into the one below, it would no longer
// be found, and a failed comparison would not show the text readably.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The tests share this seed but not its rows: GoogleTest builds a new fixture object for each
// test, so the delete in one test cannot be seen by the next.
class JobSheetListsTest : public ::testing::Test {
protected:
    JobSheetListsTest()
    {
        formtest::ensureApplication();
        // The factory creates windows from a class name given as text, so the three names
        // registered here have to match those the tests pass to open().
        TClassRegistry::instance().RegisterWidgetClass<TFAM040A>(QStringLiteral("TFAM040A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM040C>(QStringLiteral("TFAM040C"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM031A>(QStringLiteral("TFAM031A"));
        // Users 3 and 4 answer to user 2; user 5 to nobody and for nobody.
        for (int adviser : {3, 4, 5})
            database.exec(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, "
                                         "RESPONSABLE_CONS) values (%1, 'NOM%1', 'P', 1, %2)")
                              .arg(adviser)
                              .arg(adviser == 5 ? QStringLiteral("null") : QStringLiteral("2")));
        // Programme item 10 is the one the planned hours below refer to, and so the single row
        // that the analysis tables are expected to show.
        database.exec(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, "
                                     "TYPE_PRG, NUM_FISCAL_PRG, NIVEAU_PRG) values (10, 1, 'Elevage', 'PRG', 926001, "
                                     "1)"));
        // Sheet number = adviser * 10 + 1 (individual), 2 (group).
        for (int adviser : {2, 3, 5})
            for (int kind : {1, 2})
                database.exec(QStringLiteral("insert into GEN_CONS_PREVI (NUM_PREVI, NUM_CONS_PREVI, DATE_DEB_PREVI, "
                                             "DATE_FIN_PREVI, NUM_TYPE_PREVI) values (%1, %2, '2030-01-01', "
                                             "'2030-12-31', %3)")
                                  .arg(adviser * 10 + kind)
                                  .arg(adviser)
                                  .arg(970000 + kind));
        // These twelve hours on sheet 31, user 3's individual one, are the only planned hours
        // inserted here. The analysis test reads them as "12,00", and the delete test expects the
        // table to be empty once sheet 31 is gone.
        database.exec(QStringLiteral("insert into GEN_CONS_PREVI_DETAIL (NUM_PREVI_PRD, NUM_ACTION_PRD, "
                                     "TEMPS_ACTION_PRD) values (31, 10, 12)"));
        // Notes: 2 paid, 3 in progress (user 3); 4 in progress (user 5).
        database.exec(QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, NUM_CONS_NFR, DATE_DEBUT_NFR, "
                                     "REGLE_MONTANT_NFR) values (2, 3, '2030-01-01', 10)"));
        // Leaving REGLE_MONTANT_NFR out is what makes this note count as in progress. Note 2, with
        // an amount of 10, drops out of the list when the check button is pressed, and note 3
        // stays.
        database.exec(QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, NUM_CONS_NFR, DATE_DEBUT_NFR) "
                                     "values (3, 3, '2030-02-01')"));
        database.exec(QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, NUM_CONS_NFR, DATE_DEBUT_NFR) "
                                     "values (4, 5, '2030-02-01')"));
    }
    // The session is reached through a static call and outlives the fixture, so the user number is
    // put back to 0; otherwise the next test would begin with this test's user.
    ~JobSheetListsTest() override { Session::current().userNumber = 0; }

    // Sets the user in both places that are consulted: the session for the windows, and the
    // connection for the views, which filter by the attached user. Call it before open(), because
    // a list is already filled when open() returns.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database.connection, user);
    }

    // Creates the window through the factory, with the same text as name and caption. The cast
    // gives null when the factory returns nothing or another class, which is why callers assert on
    // the result. The tests pass several as true where they open more than one window of a class.
    template <class Window>
    Window* open(const char* className, const QString& name, bool several = false)
    {
        auto* window = qobject_cast<Window*>(
            TFormFactory::instance().CreateLstData(QString::fromLatin1(className), name, name, 1, true, true, several));
        environment.main->resize(1024, 700);
        environment.main->show();
        // Handles the events queued by resizing and showing the main window before a test reads
        // tabs, buttons or rows.
        QApplication::processEvents();
        return window;
    }

    // Joins the key values of the list's rows into one string, so a single comparison checks both
    // which rows are there and how many. The order shown in the grid is not tested, since the
    // values are sorted.
    static QString rows(TFMainLstData* list, const char* key)
    {
        QStringList numbers;
        // A data set that is not open gives "closed", which a test can tell from the empty string
        // of an open list without rows.
        if (!list->QData->active())
            return QStringLiteral("closed");
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            numbers << list->QData->fieldByName(QLatin1String(key))->asString();
        // The walk leaves the cursor at the end. Going back to the first row lets the caller read
        // a field straight away, as the analysis test does with TEMPS_ACTION_PRD.
        list->QData->first();
        // This sorts text, not numbers: "10" would come before "9". It reads as numeric order here
        // because the values compared within one list have the same number of digits.
        numbers.sort();
        return numbers.join(u' ');
    }

    // Has to stay above environment: members are built in the order of declaration, and
    // environment takes its connection from this one. Destruction runs the other way, so the
    // connection outlives its user.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(JobSheetListsTest, EachTabShowsItsSheetsAndTheRightsGateButtonsAndTheThirdTab)
{
    login(2);
    // Each entry is a right and a level. With levels 1 and 2 the add button is enabled and the
    // delete button is not; with 1 and 3, further down, it is the reverse. FIC_PREVI_TOUS/1 brings
    // the third tab.
    environment.services.rights = {QStringLiteral("FIC_PREVI/1"), QStringLiteral("FIC_PREVI/2")};
    auto* list = open<TFAM040A>("TFAM040A", QStringLiteral("FAM040A"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rows(list, "NUM_PREVI"), QStringLiteral("21 22"));
    list->tabPrevi->setCurrentIndex(1);
    // The second tab holds the sheets of those who answer to user 2. User 4 does too but has no
    // sheet, and user 5, whose sheets are 51 and 52, answers to nobody.
    EXPECT_EQ(rows(list, "NUM_PREVI"), QStringLiteral("31 32"));
    EXPECT_TRUE(list->btAdd->isEnabled());
    EXPECT_FALSE(list->btDel->isEnabled());
    EXPECT_FALSE(list->tabPrevi->isTabVisible(2));

    environment.services.rights = {QStringLiteral("FIC_PREVI/1"), QStringLiteral("FIC_PREVI/3"),
                                   QStringLiteral("FIC_PREVI_TOUS/1")};
    // The changed rights are checked on a window opened after the change, under a name of its own
    // because the first window still exists.
    list = open<TFAM040A>("TFAM040A", QStringLiteral("FAM040A2"), true);
    EXPECT_TRUE(list->tabPrevi->isTabVisible(2));
    EXPECT_FALSE(list->btAdd->isEnabled());
    EXPECT_TRUE(list->btDel->isEnabled());
    list->tabPrevi->setCurrentIndex(2);
    EXPECT_EQ(rows(list, "NUM_PREVI"), QStringLiteral("21 22 31 32 51 52"));

    // The delete binds the row's number and takes the planned hours along.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_PREVI"), 31));
    // The answers are used in order, one per question. The first click gets No and must leave the
    // row, the second gets Yes and deletes it. Both clicks act on sheet 31, so the refused delete
    // must not move the cursor.
    environment.messages.answers = {ui::MessageAnswer::No, ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONS_PREVI where NUM_PREVI = 31")), 1);
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM040A::DeleteQuestion);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONS_PREVI_DETAIL")), 0);
    // Read from the list without reopening it, so this also checks that the delete refreshes the
    // rows on screen.
    EXPECT_EQ(rows(list, "NUM_PREVI"), QStringLiteral("21 22 32 51 52"));
}

TEST(JobSheetListTypeImage, EachTypeHasItsPicture)
{
    // 970003 stands for a type without a picture and the invalid QVariant for a sheet without a
    // type; both must give -1, not one of the two pictures.
    const std::pair<QVariant, int> cases[] = {{970001, 182}, {970002, 185}, {970003, -1}, {QVariant(), -1}};
    for (const auto& [type, image] : cases)
        EXPECT_EQ(TFAM040A::typeImage(type), image) << type.toString().toStdString();
}

TEST_F(JobSheetListsTest, TwoAnalysisTablesOfOneSheetOpenSideBySide)
{
    login(2);
    // The statement is kept as separate lines because withSheetNumber replaces the parameter
    // within its line and keeps the positions: index 2 is still the where line afterwards, with 31
    // in place of :num_previ.
    const QStringList analysis{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_PREVI_ANALYSE"),
                               QStringLiteral("where NUM_PREVI_PRD=:num_previ"),
                               QStringLiteral("and NIVEAU_PRD in (0,1)"),
                               QStringLiteral("order by FULL_LIBELLE_ACTION_PRD DESC")};
    EXPECT_EQ(TFAM040C::withSheetNumber(analysis, 31)[2], QStringLiteral("where NUM_PREVI_PRD=31"));
    QList<TFAM040C*> tables;
    for (int i = 0; i < 2; ++i) {
        // NewFen supplies the ending that makes each window's name different. The object names are
        // compared below because two windows under one name could not be told apart.
        auto* table = open<TFAM040C>("TFAM040C", QStringLiteral("FAM040C") + TFormFactory::instance().NewFen(), true);
        ASSERT_NE(table, nullptr);
        table->showSheet(analysis, 31);
        tables << table;
    }
    EXPECT_NE(tables[0], tables[1]);
    EXPECT_NE(tables[0]->objectName(), tables[1]->objectName());
    // The checks run only after both tables are open, so they would also catch the second opening
    // disturbing the first one's statement or rows.
    for (TFAM040C* table : tables) {
        // The clause is the where line and the line after it, joined by a space, without the word
        // "where" and without the order by line.
        EXPECT_EQ(table->WhereClause, QStringLiteral("NUM_PREVI_PRD=31 and NIVEAU_PRD in (0,1)"));
        EXPECT_EQ(rows(table, "NUM_ACTION_PRD"), QStringLiteral("10"));
        EXPECT_EQ(table->QData->fieldByName(QStringLiteral("TEMPS_ACTION_PRD"))->displayText(),
                  QStringLiteral("12,00"));
        EXPECT_FALSE(table->isToolVisible(table->btAdd));
        EXPECT_FALSE(table->isToolVisible(table->btDel));
        EXPECT_FALSE(table->isToolVisible(table->btDetail));
    }
}

TEST(ExpenseNoteMonths, AMonthNoteCoversTheWholeMonthAndNamesIt)
{
    struct Case {
        QDate today;
        bool previous;
        QDate start;
        QDate end;
        const char* label;
    };
    // The cases sit on the edges of the calendar. The month before January 2027 is December 2026;
    // from 31 March 2028 the previous month has no 31st and must still run from 1 to 29 February,
    // the leap day included. The expected label writes "aout" without its accent.
    const Case cases[] = {
        {{2027, 1, 15}, true, {2026, 12, 1}, {2026, 12, 31}, "Note de frais du mois de décembre 2026"},
        {{2027, 1, 1}, false, {2027, 1, 1}, {2027, 1, 31}, "Note de frais du mois de janvier 2027"},
        {{2027, 2, 10}, false, {2027, 2, 1}, {2027, 2, 28}, "Note de frais du mois de février 2027"},
        {{2028, 3, 31}, true, {2028, 2, 1}, {2028, 2, 29}, "Note de frais du mois de février 2028"},
        {{2027, 8, 31}, false, {2027, 8, 1}, {2027, 8, 31}, "Note de frais du mois de aout 2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const TFAM031A::MonthNote note = TFAM031A::monthNote(c.today, c.previous);
        EXPECT_EQ(note.start, c.start);
        EXPECT_EQ(note.end, c.end);
        EXPECT_EQ(note.label, QString::fromUtf8(c.label));
    }
}

TEST_F(JobSheetListsTest, TheSecondNoteTabFollowsTheRightAndTheResponsibility)
{
    struct Case {
        int user;
        const char* right;
        bool visible;
        const char* caption;
        const char* secondTab;
    };
    // User 5 appears twice: without a right and with nobody to answer for, the tab is hidden; with
    // the right it appears, has the longer caption and also lists user 5's own note 4. User 2 gets
    // the tab through responsibility alone.
    const Case cases[] = {
        {5, nullptr, false, "Validation", ""},
        {2, nullptr, true, "Validation", "2 3"},
        {5, "FIC_FRAIS_VALID/2", true, "Validation && Paiement", "2 3 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        login(c.user);
        environment.services.rights.clear();
        if (c.right) {
            // The views read the right from the database, the window from the services.
            environment.services.rights.insert(QString::fromLatin1(c.right));
            database.exec(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (9, 'Compta')"));
            // An update adds no row, so this counts on a FIC_FRAIS_VALID row for group 9 being
            // there as soon as the group has been inserted. Without one, user 5 would gain nothing
            // in the views and "2 3 4" would not come out.
            database.exec(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1, MODIF_GROUP_DR = 1 "
                                         "where NUM_GROUP_DR = 9 and ID_GROUP_DR = 'FIC_FRAIS_VALID'"));
            database.exec(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (5, 9)"));
        }
        // The distance from the start of the array is the case's index, which gives the windows
        // FAM031A0 to FAM031A2. The loop variable has to be a reference for this: the address of a
        // copy would lie outside the array.
        auto* list = open<TFAM031A>("TFAM031A", QStringLiteral("FAM031A%1").arg(int(&c - cases)), true);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->tabNotes->isTabVisible(1), c.visible);
        // The tab text comes back as it was set. Qt reads a single ampersand as the mark of a
        // shortcut key, so the caption carries two in order to show one.
        EXPECT_EQ(list->tabNotes->tabText(1), QString::fromLatin1(c.caption));
        EXPECT_EQ(list->tabNotes->tabText(0), QStringLiteral("Mes notes de frais"));
        if (c.visible) {
            list->tabNotes->setCurrentIndex(1);
            // User 2 answers for 3 and 4, not for 5, whose note is 4.
            EXPECT_EQ(rows(list, "NUM_NFR"), QString::fromLatin1(c.secondTab));
        }
    }
}

TEST_F(JobSheetListsTest, PressedTheCheckButtonShowsOnlyTheNotesInProgress)
{
    login(3);
    auto* list = open<TFAM031A>("TFAM031A", QStringLiteral("FAM031A"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->btVoirEnCours->text(), QStringLiteral("Voir uniquement les \"En cours\""));
    EXPECT_EQ(rows(list, "NUM_NFR"), QStringLiteral("2 3"));
    list->btVoirEnCours->click();
    EXPECT_TRUE(list->btVoirEnCours->isChecked());
    EXPECT_EQ(rows(list, "NUM_NFR"), QStringLiteral("3"));
    // The button is a toggle: the second click lifts the filter, and the paid note 2 has to come
    // back without the window being reopened.
    list->btVoirEnCours->click();
    EXPECT_EQ(rows(list, "NUM_NFR"), QStringLiteral("2 3"));
    const QStringList items{list->acMoisEnCours->text(), list->acMoisPrecedent->text(), list->acNouvelle->text()};
    EXPECT_EQ(items.join(u'|'),
              QStringLiteral("Créer une note de frais sur le mois en cours|Créer une note de frais "
                             "sur le mois précédent|Créer une nouvelle note de frais"));
    EXPECT_EQ(list->btAdd->menu(), list->popCreer);
}
