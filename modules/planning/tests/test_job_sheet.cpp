// A job sheet on a real database: a new sheet saved without a type, the
// group's candidates and members (kept with the sheet or dropped with it),
// the level tabs of the planned hours and the item chooser, and the
// analysis page's chart and tables.

#include "modules/planning/UAM040B.h"
#include "modules/planning/UAM040C.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "framework_test_support.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/bar_chart.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

// Makes failed QString comparisons legible. It has to stay out of the anonymous namespace below,
// since GoogleTest finds it through the global namespace of QString.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture for each test, so rows, services and windows start afresh. A
// test writes its rows with SQL, opens the form through the factory on the same connection, drives
// its controls and queries, then reads the tables back to see what a save or a close really left
// there.
class JobSheetTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the database and the environment can already
    // be used here.
    JobSheetTest()
    {
        formtest::ensureApplication();
        // The factory is given class names as text, so the forms must be registered before
        // openSheet asks for one.
        TClassRegistry::instance().RegisterWidgetClass<TFAM040B>(QStringLiteral("TFAM040B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM040C>(QStringLiteral("TFAM040C"));
        // User 2 is set both in the session and on the connection. The advisers added below name
        // this user in RESPONSABLE_CONS.
        Session::current().userNumber = 2;
        CurrentUser::attach(*database.connection, 2);
        // These labels name the two level tabs; the first test expects "Financeurs" on the tab at
        // index 1.
        environment.services.params.insert(QStringLiteral("PLAN_LABEL_PRGI"), QStringLiteral("Actions"));
        environment.services.params.insert(QStringLiteral("PLAN_LABEL_PRGII"), QStringLiteral("Financeurs"));
        database.exec(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
        // QString::arg replaces every %1, so adviser 3 becomes "NOM3 P", the name the candidate
        // list is expected to show.
        for (int adviser : {3, 4})
            database.exec(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, "
                                         "RESPONSABLE_CONS) values (%1, 'NOM%1', 'P', 1, 2)")
                              .arg(adviser));
        // 10 > 11 > 12 (archived) on level I, 30 on level II, 50 on both.
        const char* items[] = {"10, 1, 'Elevage', 'PRG', 1, 0",          "11, 10, 'Alimentation', 'ACT', 1, 0",
                               "12, 11, 'Ancienne visite', 'TAC', 1, 1", "13, 11, 'Visite', 'TAC', 1, 0",
                               "30, 1, 'Region', 'PRG', 2, 0",           "50, 1, 'Structure', 'PRG', 0, 0"};
        // Each text holds the first six values in column order: number, parent, label, type, level
        // and archive flag. The labels have no accents because QLatin1String would garble UTF-8
        // ones.
        for (const char* item : items)
            database.exec(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, "
                                         "LIBELLE_PRG, TYPE_PRG, NIVEAU_PRG, ARCHIVE_PRG, NUM_FISCAL_PRG) values "
                                         "(%1, 926001)")
                              .arg(QLatin1String(item)));
    }
    // The session outlives the fixture, so the user number is put back to 0 for whichever test
    // runs next.
    ~JobSheetTest() override { Session::current().userNumber = 0; }

    // Inserts the head of a sheet only; planned hours and group members are added by the tests.
    // Type 970001 is an individual sheet and 970002 a group. A test that names a local variable
    // "sheet" hides this method from there on, so it must insert its sheets first.
    void sheet(int number, int adviser, const char* start, const char* end, int type) const
    {
        // Each arg call fills the lowest markers still open, so the calls must keep the order
        // number, adviser, the two dates, type. Sheet 101 also gets the label F101 from the second
        // %1.
        database.exec(QStringLiteral("insert into GEN_CONS_PREVI (NUM_PREVI, NUM_CONS_PREVI, DATE_DEB_PREVI, "
                                     "DATE_FIN_PREVI, LIBELLE_PREVI, NUM_TYPE_PREVI) values (%1, %2, '%3', '%4', "
                                     "'F%1', %5)")
                          .arg(number)
                          .arg(adviser)
                          .arg(QLatin1String(start), QLatin1String(end))
                          .arg(type));
    }

    // Gives null when the factory returns no TFAM040B, which is why the tests assert on the result
    // before using it.
    TFAM040B* openSheet(const TRecordKey& key)
    {
        auto* window = qobject_cast<TFAM040B*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM040B"), key, nullptr, QStringLiteral("AM040B"), QStringLiteral("AM040-B"), 182));
        // The main window gets a real size and is shown, and the waiting events are handled, so
        // that the form is laid out before a test touches it.
        environment.main->resize(1024, 700);
        environment.main->show();
        QApplication::processEvents();
        return window;
    }
    TFAM040B* openSheet(int number) { return openSheet(TRecordKey(QStringLiteral("NUM_PREVI"), number)); }

    // Lists one field over all records, sorted so that the query's own order does not matter. The
    // sort is by text: 9 would come after 10, so expected values are easiest to read with equal
    // digit counts. An inactive query gives "closed", which differs from the empty text of an open
    // query without records.
    static QString rows(db::Query* query, const char* field)
    {
        QStringList values;
        if (!query->active())
            return QStringLiteral("closed");
        for (query->first(); !query->eof(); query->next())
            values << query->fieldByName(QLatin1String(field))->asString();
        // The walk moves the form's own cursor and leaves it on the first record. A test that acts
        // on another record must locate it after calling this.
        query->first();
        values.sort();
        return values.join(u' ');
    }

    // The order of these two matters: the environment takes the connection, so the database must
    // be built before it and destroyed after it.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(JobSheetTest, ANewSheetSavedWithoutATypeIsIndividualAndKeepsItsType)
{
    TFAM040B* sheet = openSheet(TRecordKey::newRecord(QStringLiteral("NUM_PREVI")));
    ASSERT_NE(sheet, nullptr);
    // The type can be chosen only until the first save; the same box is expected to be disabled
    // further down.
    EXPECT_TRUE(sheet->cbType->isEnabled());
    // Only the adviser and the period are filled in. The type is left unset so that the save has
    // to supply it.
    sheet->QDetail->fieldByName(QStringLiteral("NUM_CONS_PREVI"))->setValue(3);
    sheet->QDetail->fieldByName(QStringLiteral("DATE_DEB_PREVI"))->setValue(QDate(2030, 1, 1));
    sheet->QDetail->fieldByName(QStringLiteral("DATE_FIN_PREVI"))->setValue(QDate(2030, 12, 31));
    sheet->btEnregDetClick();
    // Read from the table, not from the form, to show that the individual type was really stored.
    EXPECT_EQ(database.scalar(QStringLiteral("select NUM_TYPE_PREVI from GEN_CONS_PREVI where NUM_CONS_PREVI = 3")),
              970001);
    EXPECT_FALSE(sheet->cbType->isEnabled());
    // isVisibleTo asks whether the panel would show if the sheet did, so the answer does not
    // depend on the window's own state.
    EXPECT_FALSE(sheet->panRegroup->isVisibleTo(sheet));
    EXPECT_EQ(sheet->lbAffect->text(), TFAM040B::IndividualText);
    EXPECT_EQ(sheet->tabAffect->tabText(1), QStringLiteral("Financeurs"));
}

TEST_F(JobSheetTest, AGroupOffersOnlyItsPeriodsOtherSheetsAndItsMembersGoWithItsSave)
{
    // The group runs from 1 January to 30 June, and the sheets below each test one reason to be
    // offered or not. Sheet 103 starts inside but ends on 31 December, so it is out; 102 ends on
    // the group's last day and is still in.
    sheet(100, 2, "2030-01-01", "2030-06-30", 970002);
    sheet(101, 3, "2030-01-01", "2030-03-31", 970001); // inside
    sheet(102, 4, "2030-02-01", "2030-06-30", 970001); // inside
    sheet(103, 3, "2030-01-01", "2030-12-31", 970001); // reaches beyond
    sheet(104, 3, "2030-04-01", "2030-04-30", 970001); // already a member
    sheet(105, 3, "2030-01-01", "2030-06-30", 970002); // another group
    // The first value is the group's sheet, the second the member's.
    database.exec(QStringLiteral("insert into GEN_CONS_PREVI_REGROUP values (100, 104)"));
    TFAM040B* group = openSheet(100);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->cbType->isEnabled());
    // The page must be the current one first: a tab widget hides its other pages, and isVisibleTo
    // would then be false for a panel on one of them.
    group->pgPrevi->setCurrentWidget(group->tsRegroup);
    EXPECT_TRUE(group->panRegroup->isVisibleTo(group));
    EXPECT_EQ(rows(group->QCandidats, "NUM_PREVI"), QStringLiteral("101 102"));
    EXPECT_EQ(rows(group->QMembres, "NUM_PREVI_POSTE_GRP"), QStringLiteral("104"));
    ASSERT_EQ(group->cbCandidat->count(), 2);
    EXPECT_TRUE(group->cbCandidat->itemText(0).startsWith(QStringLiteral("NOM3 P - ")));

    // The entry at the top of the box belongs to adviser 3 and is sheet 101. Adding it must also
    // take it out of the candidates, leaving 102.
    group->btAjouter->click();
    EXPECT_EQ(rows(group->QMembres, "NUM_PREVI_POSTE_GRP"), QStringLiteral("101 104"));
    EXPECT_EQ(rows(group->QCandidats, "NUM_PREVI"), QStringLiteral("102"));
    group->btAjouterTous->click();
    EXPECT_EQ(rows(group->QMembres, "NUM_PREVI_POSTE_GRP"), QStringLiteral("101 102 104"));
    EXPECT_EQ(group->cbCandidat->count(), 0);
    // The button removes the current member, and the rows call above left the cursor on the first
    // record, so 104 has to be found explicitly.
    ASSERT_TRUE(group->QMembres->locate(QStringLiteral("NUM_PREVI_POSTE_GRP"), 104));
    group->btRetirer->click();
    EXPECT_EQ(rows(group->QMembres, "NUM_PREVI_POSTE_GRP"), QStringLiteral("101 102"));
    // The removed sheet can be chosen again at once, before anything is saved.
    EXPECT_EQ(rows(group->QCandidats, "NUM_PREVI"), QStringLiteral("104"));

    // Closed without saving: the memberships are as they were.
    group->close();
    delete group;
    // Objects handed to deleteLater are not destroyed by a plain processEvents here, so their
    // deletion is forced before the table is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONS_PREVI_REGROUP where "
                                             "NUM_PREVI_MAITRE_GRP = 100 and NUM_PREVI_POSTE_GRP = 104")),
              1);
    // Together with the count above this proves both halves of the undo: 104 is back, and the
    // added 101 and 102 are gone.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONS_PREVI_REGROUP")), 1);

    group = openSheet(100);
    group->pgPrevi->setCurrentWidget(group->tsRegroup);
    group->btAjouterTous->click();
    group->btOkClick();
    QApplication::processEvents();
    // The stored member 104 and the two candidates 101 and 102 make three.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONS_PREVI_REGROUP where "
                                             "NUM_PREVI_MAITRE_GRP = 100")),
              3);
}

TEST_F(JobSheetTest, TheLevelTabsChooseTheItemsAndHoursAndAnUsedArchivedItemStaysOffered)
{
    sheet(101, 3, "2030-01-01", "2030-12-31", 970001);
    // The values are sheet, item and hours. Items 12 and 13 lie on level I, 30 on level II, and 50
    // has level 0, which puts it on both tabs.
    for (const char* row : {"101, 12, 5", "101, 13, 7", "101, 30, 9", "101, 50, 2"})
        database.exec(QStringLiteral("insert into GEN_CONS_PREVI_DETAIL (NUM_PREVI_PRD, NUM_ACTION_PRD, "
                                     "TEMPS_ACTION_PRD) values (%1)")
                          .arg(QLatin1String(row)));
    TFAM040B* sheet = openSheet(101);
    ASSERT_NE(sheet, nullptr);
    sheet->pgPrevi->setCurrentWidget(sheet->tsAffect);
    EXPECT_EQ(rows(sheet->QPrevi, "NUM_ACTION_PRD"), QStringLiteral("12 13 50"));
    // The chooser is wider than the hours: 10 and 11 are offered without a planned line, and the
    // archived 12 is offered because this sheet uses it.
    EXPECT_EQ(rows(sheet->QAction, "NUM_ACTION_PRG"), QStringLiteral("10 11 12 13 50"));
    EXPECT_EQ(sheet->QPrevi->fieldByName(QStringLiteral("TEMPS_CUMUL_ACTION_PRD"))->asString().isEmpty(), false);
    sheet->tabAffect->setCurrentIndex(1);
    EXPECT_EQ(rows(sheet->QPrevi, "NUM_ACTION_PRD"), QStringLiteral("30 50"));
    EXPECT_EQ(rows(sheet->QAction, "NUM_ACTION_PRG"), QStringLiteral("30 50"));

    // A new line: its sheet is set, an empty time becomes 0, and it is kept
    // with the sheet.
    sheet->QPrevi->append();
    // Neither the sheet number nor the time is given, so the count after the save can find this
    // line only if posting filled in 101 and 0.
    sheet->QPrevi->fieldByName(QStringLiteral("NUM_ACTION_PRD"))->setValue(10);
    sheet->QPrevi->post();
    // The same item twice: refused in French, the line kept to be mended.
    sheet->QPrevi->append();
    // Item 30 already has a line of 9 hours on this sheet, so this post has to fail.
    sheet->QPrevi->fieldByName(QStringLiteral("NUM_ACTION_PRD"))->setValue(30);
    // Stays empty if post throws nothing, so a missing refusal fails the comparison below as well.
    QString refusal;
    try {
        sheet->QPrevi->post();
    } catch (const db::DatabaseError& error) {
        refusal = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(refusal, TFAM040B::alreadyPlannedText(QStringLiteral("Region")));
    // The refused line is still being edited and must be dropped before the sheet is saved with
    // the line for item 10.
    sheet->QPrevi->cancel();
    sheet->btOkClick();
    QApplication::processEvents();
    // The saved window may be destroyed here, so the old pointer is not used again until it is
    // assigned anew.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONS_PREVI_DETAIL where NUM_PREVI_PRD = 101 "
                                             "and NUM_ACTION_PRD = 10 and TEMPS_ACTION_PRD = 0")),
              1);

    // Unused, the archived item is no longer offered.
    database.exec(QStringLiteral("delete from GEN_CONS_PREVI_DETAIL where NUM_ACTION_PRD = 12"));
    sheet = openSheet(101);
    sheet->pgPrevi->setCurrentWidget(sheet->tsAffect);
    EXPECT_EQ(rows(sheet->QAction, "NUM_ACTION_PRG"), QStringLiteral("10 11 13 50"));
}

TEST_F(JobSheetTest, TheAnalysisPageDrawsOneBarPairPerRowAndOpensItsTables)
{
    sheet(101, 3, "2030-01-01", "2030-12-31", 970001);
    for (const char* row : {"101, 13, 10", "101, 30, 4"})
        database.exec(QStringLiteral("insert into GEN_CONS_PREVI_DETAIL (NUM_PREVI_PRD, NUM_ACTION_PRD, "
                                     "TEMPS_ACTION_PRD) values (%1)")
                          .arg(QLatin1String(row)));
    // The work done: adviser 3 spends 08:00 to 11:00 on item 13 within the sheet's period, which
    // makes three hours.
    database.exec(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                 "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, NUM_ACTION_PRG_PLAN) values "
                                 "(1, 3, '2030-03-04 08:00', '2030-03-04 11:00', 920001, 'Visite', 13)"));
    TFAM040B* sheet = openSheet(101);
    ASSERT_NE(sheet, nullptr);
    sheet->pgPrevi->setCurrentWidget(sheet->tsAnalyse);
    QApplication::processEvents();
    // Item 13 brings its parents 11 and 10 with it, although they have no hours of their own.
    // Items without hours below them, such as 12 and 50, get no row.
    EXPECT_EQ(rows(sheet->QAnalyse, "NUM_ACTION_PRD"), QStringLiteral("10 11 13"));
    ASSERT_EQ(sheet->chart->seriesCount(), 2);
    EXPECT_EQ(sheet->chart->categories().size(), 3);
    // Hours add up towards the top: the 10 planned and 3 done on item 13 appear again on 11 and on
    // 10, hence three equal values in each series.
    EXPECT_EQ(sheet->chart->values(0), (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(sheet->chart->values(1), (std::vector<double>{3, 3, 3}));
    // The two series of the chart widget are two bar sets inside one Qt series. On an empty list
    // value(0) gives null, so the assertion fails instead of the test crashing.
    auto* series = qobject_cast<QHorizontalBarSeries*>(sheet->chart->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->barSets().size(), 2);
    EXPECT_EQ(series->barSets()[0]->label(), QStringLiteral("Prévisionnel"));
    EXPECT_EQ(series->barSets()[0]->color(), QColor(255, 128, 0));
    EXPECT_EQ(series->barSets()[1]->label(), QStringLiteral("Réalisé"));
    EXPECT_EQ(series->barSets()[1]->color(), QColor(0, 128, 192));
    // The picture to look at, once the chart has laid itself out.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Written to the working directory for a person to look at; no check depends on it.
    sheet->grab().save(QStringLiteral("job-sheet-analysis.png"));

    // Two tables of the sheet side by side, each with its own name.
    TFAM040C* first = sheet->btGenererClick();
    // A second click must open a further window and not return the first one, so both pointers and
    // object names are compared.
    TFAM040C* second = sheet->btGenererClick();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->objectName(), second->objectName());
    EXPECT_TRUE(first->objectName().startsWith(QStringLiteral("FAM040C")));
    for (TFAM040C* table : {first, second}) {
        EXPECT_EQ(rows(table->QData, "NUM_ACTION_PRD"), QStringLiteral("10 11 13"));
        // The sheet number stands in the SQL text itself, so each table's query is tied to sheet
        // 101.
        EXPECT_TRUE(table->QData->sqlText().contains(QStringLiteral("NUM_PREVI_PRD=101")));
    }

    // The second level: the programme of level II alone.
    sheet->tabAnalyse->setCurrentIndex(1);
    // Item 30 has none of the test's items above it, so it makes one row and one category, unlike
    // item 13 with its two parents.
    EXPECT_EQ(rows(sheet->QAnalyse, "NUM_ACTION_PRD"), QStringLiteral("30"));
    EXPECT_EQ(sheet->chart->categories().size(), 1);
}
