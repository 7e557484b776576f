// The table attributes of a follow-up on a real database: where table tabs
// go among the group tabs, the columns' widths, the statements built for a
// nested table, the nested rows that follow the first grid, and reloads that
// leave no field or query behind.

#include "modules/dossiers/UFrmTableAttr.h"
#include "modules/dossiers/UAttribTableJob.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/db_date_edit.h"

#include <QApplication>
#include <QSplitter>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// Every test starts from follow-up 81 of activity 900001, which has two top-level tables:
// "Parcelles" (502), with "Interventions" (504) nested in it, and "Zones" (511). The order in the
// constructor matters: the items are described first, the job then works from those descriptions,
// and only after that can rows go into the ATTR_900001_C_ tables.
class TableAttributesTest : public ::testing::Test {
protected:
    TableAttributesTest()
    {
        formtest::ensureApplication();
        database.exec(
            QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, NOM_INDIV) values (70, 0, 'Le Gall')"));
        database.exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, "
                                     "900, 'Grandes cultures')"));
        // A null parent makes a top-level table; items whose parent is 502 become its columns,
        // each kind being there to exercise one way of showing a value.
        addItem(502, QVariant(), "Parcelles", "Tableau");
        addItem(503, 502, "Surface", "Flottant");
        addItem(508, 502, "Conseiller", "Conseiller");
        addItem(509, 502, "Irrigué", "Oui/Non");
        addItem(510, 502, "Culture", "Texte");
        // Being a table itself, 504 gives no column in the grid of 502 but a tab of the second
        // grid, with 505 as its column.
        addItem(504, 502, "Interventions", "Tableau");
        addItem(505, 504, "Produit", "Texte");
        addItem(511, QVariant(), "Zones", "Tableau");
        // The label has 32 characters, so 32 * 64 / 12 gives 170, which exceeds the 150 a text
        // column gets otherwise.
        addItem(512, 511, "Nom de la zone qui est très long", "Texte");
        for (const char* choice : {"Blé", "Maïs"})
            testdb::execute(
                *database.connection,
                QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH) values (510, ?)"),
                {QString::fromUtf8(choice)});
        struct Silent : job::Progress {
            void setProgress(qint64, qint64) override {}
            void setText(const QString&) override {}
            bool cancelRequested() const override { return false; }
        } progress;
        // The job gets a connection of its own, apart from the one the frames under test use.
        auto administrator = database.connect();
        TAttribTableJob::run(*administrator, {QStringLiteral("USERPUBLIC"), QString()}, progress);
        database.exec(
            QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV) values (81, current_date, 1, 900001, 70)"));
        // Row 1 fills every column, so the lookup, the check box and the choice list all have a
        // value to show; row 2 leaves all but the surface null.
        database.exec(QStringLiteral("insert into ATTR_900001_C_502 (NUM_SUIV, NUM_DON, C_503, C_508, C_509, C_510) "
                                     "values (81, 1, 2.5, 1, 1, 'Blé')"));
        database.exec(QStringLiteral("insert into ATTR_900001_C_502 (NUM_SUIV, NUM_DON, C_503) values (81, 2, 4)"));
        // Rows 11 and 12 belong to parent row 1 and row 13 to parent row 2, so the two parents
        // differ in their number of nested rows. The first arg() replaces both %1 markers, which
        // makes C_505 'P11', 'P12' and 'P13'.
        for (const auto& [row, parent] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{13, 2}})
            database.exec(
                QStringLiteral("insert into ATTR_900001_C_504 (NUM_SUIV, NUM_DON, NUM_DON_PARENT, C_505) values "
                               "(81, %1, %2, 'P%1')")
                    .arg(row)
                    .arg(parent));
        // Numbers drawn from the sequence now start above those inserted by hand, so they cannot
        // collide with them and a test can recognise a generated one.
        database.exec(QStringLiteral("alter sequence INC_NUM_DON_ATTR restart with 100"));
        trDetail.setDatabase(database.connection.get());
    }

    // Items go in under activity 900001 whatever the caller passes. Labels and kinds are UTF-8
    // literals, hence fromUtf8, since several carry accents.
    void addItem(int number, const QVariant& parent, const char* label, const char* kind)
    {
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                                       "LIB_MOD_DON, TYPE_MOD_DON) values (?, 900001, ?, ?, ?)"),
                        {number, parent, QString::fromUtf8(label), QString::fromUtf8(kind)});
    }

    // Captions come back in column order, so comparing the list checks the order of the columns as
    // well as their labels.
    static QStringList titles(TBMDBGrid* grid)
    {
        QStringList result;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            result << grid->Columns()[i]->Title()->Caption();
        return result;
    }

    // Declaration order counts here: the environment is built from the connection, so the database
    // must come first, and it is then destroyed last.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    db::Transaction trDetail;
};

} // namespace

TEST(TableAttributeRules, TableTabsFallAmongTheGroupTabsInOrdinalOrder)
{
    // The last tab takes no part in the sorting: "Zones" sorts after "Toutes les données" too, yet
    // gets index 2 and so stays in front of it.
    const QStringList tabs{QStringLiteral("Cultures"), QStringLiteral("Sols"), QString::fromUtf8("Toutes les données")};
    struct Case {
        const char* label;
        int index;
    } cases[] = {
        {"Parcelles", 1}, // between "Cultures" and "Sols"
        {"Zones", 2}, // after every group: just before the last tab
        {"Analyses", 0},
        {"cultures", 2}, // ordinal: lower case sorts after upper case
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFrmTableAttr::tableTabIndex(tabs, QString::fromUtf8(c.label)), c.index) << c.label;
    // With no group tab at all, the table still goes in front of the closing tab.
    EXPECT_EQ(TFrmTableAttr::tableTabIndex({QString::fromUtf8("Toutes les données")}, QStringLiteral("Parcelles")), 0);
}

TEST(TableAttributeRules, ColumnWidthsByTypeAndLabel)
{
    // A label widens its column only when it needs more than the type's own width: three
    // characters give 3 * 64 / 12 = 16, so 150 stands.
    EXPECT_EQ(TFrmTableAttr::columnWidth(db::FieldType::String, QStringLiteral("Nom")), 150);
    EXPECT_EQ(TFrmTableAttr::columnWidth(db::FieldType::Date, QStringLiteral("Date")), 80);
    EXPECT_EQ(TFrmTableAttr::columnWidth(db::FieldType::Integer, QStringLiteral("N")), 64);
    EXPECT_EQ(TFrmTableAttr::columnWidth(db::FieldType::Float, QStringLiteral("N")), 64);
    EXPECT_EQ(TFrmTableAttr::columnWidth(db::FieldType::SmallInt, QStringLiteral("N")), 50);
    // Thirty characters give 30 * 64 / 12 = 160, more than the 50 of this type, so the label
    // decides.
    EXPECT_EQ(TFrmTableAttr::columnWidth(db::FieldType::SmallInt, QString(30, u'x')), 160);
}

TEST(TableAttributeRules, TheStatementsOfANestedTableCarryTheParentRow)
{
    // The last argument tells a nested table from a first-level one; it is what brings
    // NUM_DON_PARENT into the insert.
    const TFrmTableAttr::Statements built =
        TFrmTableAttr::statements(900001, 504, {QStringLiteral("C_505"), QStringLiteral("C_506")}, true);
    EXPECT_EQ(built.deleteSql, QStringList({"delete from attr_900001_C_504", "where (num_don = :num_don)"}));
    // The first column has no comma and each later one brings its own in front. NUM_DON_PARENT is
    // absent from the update, so editing a nested row cannot move it to another parent.
    EXPECT_EQ(built.modifySql,
              QStringList({"update attr_900001_C_504", "set", "C_505 = :C_505", ",C_506 = :C_506",
                           "where (num_don = :num_don)"}));
    EXPECT_EQ(built.insertSql,
              QStringList({"insert into attr_900001_C_504 (num_suiv,num_don,NUM_DON_PARENT, C_505, C_506)",
                           "values (:num_suiv,:num_don,:NUM_DON_PARENT, :C_505, :C_506)"}));
    // With the flag off the parent column and its parameter both vanish, and the rest of the
    // insert keeps its shape.
    EXPECT_EQ(TFrmTableAttr::statements(900001, 502, {QStringLiteral("C_503")}, false).insertSql,
              QStringList(
                  {"insert into attr_900001_C_502 (num_suiv,num_don, C_503)", "values (:num_suiv,:num_don, :C_503)"}));
}

TEST_F(TableAttributesTest, ATableShowsItsColumnsWithTheirLabelsLookupsChoicesAndCheckBoxes)
{
    TFrmTableAttr frame(nullptr, database.connection.get(), &trDetail);
    frame.setFollowUp(81, 900001);
    const auto items = frame.tableItems();
    // Only 502 and 511 count; 504 is a table as well but has a parent, so it is reached through
    // "Parcelles".
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).second, QStringLiteral("Parcelles"));
    frame.LoadTableAttr(QStringLiteral("Parcelles"));
    EXPECT_EQ(frame.QTabAttr->recordCount(), 2);
    EXPECT_EQ(titles(frame.GridTabAttr),
              QStringList({"Surface", "Conseiller", QString::fromUtf8("Irrigué"), "Culture"}));
    TDBGGridColumns& columns = frame.GridTabAttr->Columns();
    // The column shows the lookup field and not C_508 itself, which holds just the adviser's
    // number: the 1 stored in row 1 reads as a name.
    EXPECT_EQ(columns[1]->FieldName(), QStringLiteral("LIB_C_508"));
    EXPECT_EQ(frame.QTabAttr->fieldByName(QStringLiteral("LIB_C_508"))->asString(), QStringLiteral("MARTIN Paul"));
    EXPECT_TRUE(columns[2]->Checkbox()->Active());
    // The list comes from the two REF_MODELE_DON_CHOIX rows the fixture ties to item 510.
    EXPECT_EQ(columns[3]->PickList(), QStringList({QString::fromUtf8("Blé"), QString::fromUtf8("Maïs")}));
    // The frame is never shown in this test, so isVisible() would be false for any child;
    // isHidden() tells whether the panel itself was hidden.
    EXPECT_FALSE(frame.pnTabAttr2->isHidden());
    EXPECT_EQ(frame.tabAttr2->count(), 1);
    EXPECT_EQ(frame.tabAttr2->tabText(0), QStringLiteral("Interventions"));
}

TEST_F(TableAttributesTest, TheNestedGridFollowsTheFirstGridsRowAndANewRowTakesItsNumber)
{
    TFrmTableAttr frame(nullptr, database.connection.get(), &trDetail);
    frame.setFollowUp(81, 900001);
    frame.LoadTableAttr(QStringLiteral("Parcelles"));
    ASSERT_EQ(frame.QTabAttr->fieldByName(QStringLiteral("NUM_DON"))->asInteger(), 1);
    EXPECT_EQ(frame.QTabAttr2->recordCount(), 2);
    // Moving the first query is all the test does; the nested query has to follow by itself, from
    // rows 11 and 12 to row 13 alone.
    frame.QTabAttr->next();
    EXPECT_EQ(frame.QTabAttr->fieldByName(QStringLiteral("NUM_DON"))->asInteger(), 2);
    EXPECT_EQ(frame.QTabAttr2->recordCount(), 1);
    EXPECT_EQ(frame.QTabAttr2->fieldByName(QStringLiteral("C_505"))->asString(), QStringLiteral("P13"));

    // Only C_505 is given a value. The follow-up, the parent row and the row's own number must be
    // filled in by the frame, which the query below verifies.
    frame.QTabAttr2->append();
    frame.QTabAttr2->fieldByName(QStringLiteral("C_505"))->setValue(QStringLiteral("Fongicide"));
    frame.QTabAttr2->post();
    // Written at once in the detail window's transaction.
    db::Query read(database.connection.get(), &trDetail);
    read.setSql(
        QStringLiteral("select NUM_SUIV, NUM_DON_PARENT, NUM_DON from ATTR_900001_C_504 where C_505 = 'Fongicide'"));
    read.open();
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read.field(0)->asInteger(), 81);
    EXPECT_EQ(read.field(1)->asInteger(), 2);
    // A number of 100 or more can only come from the restarted sequence, since the fixture's rows
    // stop at 13.
    EXPECT_GE(read.field(2)->asInteger(), 100);
    read.close();
    // The appended row is dropped here, after the reading query has been closed.
    trDetail.rollback();
}

TEST_F(TableAttributesTest, ATableWithoutNestedItemsHidesTheSecondGrid)
{
    TFrmTableAttr frame(nullptr, database.connection.get(), &trDetail);
    frame.setFollowUp(81, 900001);
    frame.LoadTableAttr(QStringLiteral("Parcelles"));
    EXPECT_FALSE(frame.pnTabAttr2->isHidden());
    // Loading "Parcelles" first matters: the panel has to go from shown to hidden, not merely
    // start hidden.
    frame.LoadTableAttr(QStringLiteral("Zones"));
    EXPECT_TRUE(frame.pnTabAttr2->isHidden());
    // The fixture puts no row in the table of 511, so the grid has its column but no record.
    EXPECT_EQ(frame.QTabAttr->recordCount(), 0);
    // A 32-character label gets a column wide enough for it.
    EXPECT_EQ(frame.GridTabAttr->Columns()[0]->Width(), 32 * 64 / 12);
    // A caption no table item has loads nothing.
    frame.LoadTableAttr(QStringLiteral("Inconnu"));
    // The one title left is that of "Zones": an unknown caption does not clear what was loaded
    // before.
    EXPECT_EQ(titles(frame.GridTabAttr).size(), 1);
}

TEST_F(TableAttributesTest, RepeatedReloadsLeaveNoFieldOrQueryBehind)
{
    testdb::execute(*database.connection,
                    QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT, "
                                   "ICON_CAT) values (7001, 0, 'Sols', 2)"));
    // Turning 505 into a reference item gives the nested table a lookup too; otherwise only C_508
    // in the first grid would have one.
    testdb::execute(*database.connection,
                    QStringLiteral("update REF_MODELE_DON set TYPE_MOD_DON = ?, NUM_CAT_REF_MOD_DON = 7001 where "
                                   "NUM_MOD_DON = 505"),
                    {QString::fromUtf8("Référentiel")});
    TFrmTableAttr frame(nullptr, database.connection.get(), &trDetail);
    frame.setFollowUp(81, 900001);
    frame.LoadTableAttr(QStringLiteral("Parcelles"));
    // The baselines are taken after a first load, so the loop measures only what later loads add.
    const int objects = frame.createdObjectCount();
    const int fields = frame.QTabAttr->fieldCount() + frame.QTabAttr2->fieldCount();
    const int children = int(frame.findChildren<QObject*>().size());
    // A lookup field per level, and the nested level's own reference query.
    EXPECT_EQ(objects, 3);
    // The passes load Parcelles, Zones, Parcelles, Zones, Parcelles, so fields are torn down and
    // rebuilt for different tables. The call to next() makes the nested level follow a row change
    // as well.
    for (int i = 0; i < 5; ++i) {
        frame.LoadTableAttr(i % 2 ? QStringLiteral("Zones") : QStringLiteral("Parcelles"));
        frame.QTabAttr->next();
    }
    // The counts can be compared only with the same table loaded as when the baselines were taken.
    frame.LoadTableAttr(QStringLiteral("Parcelles"));
    EXPECT_EQ(frame.createdObjectCount(), objects);
    EXPECT_EQ(frame.QTabAttr->fieldCount() + frame.QTabAttr2->fieldCount(), fields);
    // Counting the QObject descendants also catches objects the frame's own counter would miss.
    EXPECT_EQ(int(frame.findChildren<QObject*>().size()), children);
}

TEST_F(TableAttributesTest, TheDateEditorLiesOnDateCellsOnly)
{
    // The item is added after the fixture's job has run, so the job must run again before C_513
    // can be filled.
    addItem(513, 511, "Date du relevé", "Date");
    struct Silent : job::Progress {
        void setProgress(qint64, qint64) override {}
        void setText(const QString&) override {}
        bool cancelRequested() const override { return false; }
    } progress;
    auto administrator = database.connect();
    TAttribTableJob::run(*administrator, {QStringLiteral("USERPUBLIC"), QString()}, progress);
    database.exec(QStringLiteral("insert into ATTR_900001_C_511 (NUM_SUIV, NUM_DON, C_513) values (81, 30, date "
                                 "'2024-05-02')"));
    TFrmTableAttr frame(nullptr, database.connection.get(), &trDetail);
    frame.setFollowUp(81, 900001);
    frame.LoadTableAttr(QStringLiteral("Zones"));
    ASSERT_EQ(
        titles(frame.GridTabAttr),
        QStringList({QString::fromUtf8("Nom de la zone qui est très long"), QString::fromUtf8("Date du relevé")}));
    // isDateCell() counts grid columns with the indicator column included, so the first data
    // column sits at the offset and the date column one further.
    const int offset = frame.GridTabAttr->IndicatorOffset();
    EXPECT_FALSE(frame.isDateCell(frame.GridTabAttr, offset));
    EXPECT_TRUE(frame.isDateCell(frame.GridTabAttr, offset + 1));
    // A widget reports itself visible only once its ancestors are shown, so the frame is shown and
    // its pending events handled before the editor is looked at.
    frame.resize(600, 400);
    frame.show();
    QApplication::processEvents();
    // SetSelectedIndex() counts data columns without the indicator, so 1 is the date column here,
    // while the same column is offset + 1 for isDateCell().
    frame.GridTabAttr->SetSelectedIndex(1);
    frame.DateOverlayTab->refresh();
    EXPECT_TRUE(frame.DatePickerTab->isVisible());
    frame.GridTabAttr->SetSelectedIndex(0);
    frame.DateOverlayTab->refresh();
    EXPECT_FALSE(frame.DatePickerTab->isVisible());
}
