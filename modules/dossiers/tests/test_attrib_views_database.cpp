// The attribute views' text run on a real database.

#include "ContactsFixture.h"

#include "modules/dossiers/UAttribViewBuilder.h"

#include "core/framework/UAttribTableGenerator.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

namespace {

using Builder = TAttribViewBuilder;
using testdb::execute;
using testdb::firstValue;

// Each test works on its own fresh copy of the embedded database, so the tables and views it
// creates can't meet those of another test. A test stores its items with addItem, lets the table
// generator build the ATTR_ tables from them, then creates the views; the views select from those
// tables, so this order can't change.
class AttribViewsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
        dossierstest::addContactsFixture(*database);
        // The type itself is a row of REF_SP: its number 900001 names the ATTR_ tables, and its
        // label comes back as LIB_ACT.
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                               "values (900001, 900, 'Bio')"));
        // The row that the reference item C_3 points to; the view must turn 950001 into this
        // label.
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                               "values (950001, 950, 'Label rouge')"));
    }

    // The test passes the same Item values to the builder, so the stored model and the views agree
    // on numbers, parents and codes. An item without a parent is bound as a null.
    void addItem(const Builder::Item& item, const QString& label)
    {
        execute(*database,
                QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                               "LIB_MOD_DON, TYPE_MOD_DON, CODE_DEP_DON, CODE_REG_DON, CODE_NAT_DON) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {item.number, item.activite, item.parent ? QVariant(*item.parent) : QVariant(), label, item.kind,
                 item.codes[0], item.codes[1], item.codes[2]});
    }

    // Runs the view and its grants; the server's refusal is raised.
    void create(const Builder::Outcome& outcome)
    {
        // An ASSERT leaves only this helper, not the test that called it; it keeps the lines below
        // from reading an outcome without a view.
        ASSERT_TRUE(outcome.view.has_value()) << qPrintable(outcome.invalidCode);
        execute(*database, outcome.view->createSql);
        for (const QString& grant : outcome.view->grants)
            execute(*database, grant);
    }

    std::unique_ptr<db::Database> database;
};

TEST_F(AttribViewsDatabaseTest, ViewsOfEveryKindAreCreatedAndShowTheDossierWithItsLabels)
{
    // The three codes stand in the order DEP, REG, NAT. The REG code is left empty, so that view
    // falls back on the type's number and is named V_ATTR_REG_900001, beside V_ATTR_DEP_BIO and
    // V_ATTR_NAT_BIO_NAT.
    const Builder::Type type{900001, {QStringLiteral("BIO"), QString(), QStringLiteral("BIO_NAT")}};
    // Only the first item has a code, and only for DEP: its column is SURF_SUIV there. Items
    // without a code keep their number in the column name, as in LIB_C_2_SUIV.
    const QList<Builder::Item> items{
        {1, 900001, std::nullopt, QStringLiteral("Texte"), {QStringLiteral("SURF"), QString(), QString()}},
        {2, 900001, std::nullopt, QStringLiteral("Individu"), {}},
        {3, 900001, std::nullopt, QString::fromUtf8("Référentiel"), {}},
        {4, 900001, std::nullopt, QStringLiteral("Conseiller"), {}},
    };
    const Builder::Item table{5, 900001, std::nullopt, QStringLiteral("Tableau"), {}};
    // A table inside a table: its parent is item 5, so its rows carry NUM_DON_PARENT besides
    // NUM_DON.
    const Builder::Item nested{6, 900001, 5, QStringLiteral("Tableau"), {}};
    const QList<Builder::Item> tableChildren{{7, 900001, 5, QStringLiteral("Exploitation"), {}}};
    const QList<Builder::Item> nestedChildren{{8, 900001, 6, QStringLiteral("Date"), {}}};
    // The children go in too, since the generator must give C_7 and C_8 their columns before a
    // view can select them.
    for (const Builder::Item& item : items + QList<Builder::Item>{table, nested} + tableChildren + nestedChildren)
        addItem(item, QStringLiteral("Donnée %1").arg(item.number));
    TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});

    // Three views for each of the three kinds, so nine are created side by side and their names
    // must not clash.
    for (const Builder::ViewKind kind : {Builder::vtDEP, Builder::vtREG, Builder::vtNAT}) {
        create(Builder::typeView(kind, type, items, QStringLiteral("USERPUBLIC")));
        create(Builder::tableItemView(kind, type, table, tableChildren, QStringLiteral("USERPUBLIC")));
        create(Builder::tableItemView(kind, type, nested, nestedChildren, QStringLiteral("USERPUBLIC")));
    }

    execute(*database,
            QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, NOM_INDIV, PNOM_INDIV, "
                           "DAT_NAISS_INDIV, RUE_INDIV, COD_POS_INDIV) values "
                           "(12, 0, 'Martin', 'Anne', date '1980-06-15', 'Rue des Lilas', '29000')"));
    execute(*database, QStringLiteral("insert into GEN_EXPLOIT (NUM_EXP, SEQ_EXP, NOM_EXP) values (3, 0, 'GAEC')"));
    execute(*database,
            QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                           "NUM_ACT_SUIV, NUM_INDIV_SUIV) values (40, current_date, 1, 900001, 12)"));
    // C_2 and C_3 hold numbers, not labels: 12 is the contact inserted above and 950001 the
    // reference row.
    execute(*database,
            QStringLiteral("insert into ATTR_900001 (NUM_SUIV, C_1, C_2, C_3) values (40, '12 ha', 12, 950001)"));
    execute(*database, QStringLiteral("insert into ATTR_900001_C_5 (NUM_SUIV, NUM_DON, C_7) values (40, 70, 3)"));
    // Row 71 of the inner table hangs on row 70 of the outer one, inserted just before.
    execute(*database,
            QStringLiteral("insert into ATTR_900001_C_6 (NUM_SUIV, NUM_DON, NUM_DON_PARENT, C_8) "
                           "values (40, 71, 70, date '2024-05-02')"));

    // Joining with || gives null as soon as one part is null, so a single label that is not found
    // fails the whole comparison.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select SURF_SUIV || '/' || LIB_C_2_SUIV || '/' || LIB_C_3_SUIV "
                                        "|| '/' || NOM_INDIV_SUIV || '/' || LIB_ACT from V_ATTR_DEP_BIO"))
                  .toString(),
              QStringLiteral("12 ha/Martin Anne/Label rouge/MARTIN/Bio"));
    // A lower bound rather than an exact age keeps the result independent of the day the test
    // runs.
    EXPECT_EQ(firstValue(*database, QStringLiteral("select count(*) from V_ATTR_REG_900001 where AGE_INDIV_SUIV > 40"))
                  .toInt(),
              1);
    // Only the street and the postal code were inserted; the address columns left null must not
    // make the whole address null.
    EXPECT_EQ(
        firstValue(*database, QStringLiteral("select ADRESSE_POSTAL_INDIV_SUIV from V_ATTR_NAT_BIO_NAT")).toString(),
        QStringLiteral("Rue des Lilas\n29000"));
    EXPECT_EQ(firstValue(*database, QStringLiteral("select NUM_DON || '/' || LIB_C_7_SUIV from V_ATTR_DEP_BIO_C_5"))
                  .toString(),
              QStringLiteral("70/GAEC"));
    EXPECT_EQ(
        firstValue(*database, QStringLiteral("select NUM_DON_PARENT || '/' || C_8_SUIV from V_ATTR_NAT_BIO_NAT_C_6"))
            .toString(),
        QStringLiteral("70/2024-05-02"));
}

TEST_F(AttribViewsDatabaseTest, TwoItemsWithOneCodeRefuseThatKindOnly)
{
    const Builder::Type type{900001, {}};
    // For DEP both codes are SURF, which gives two columns of one name; for REG they differ, and
    // for NAT they are empty, so the item numbers keep the columns apart.
    const QList<Builder::Item> items{
        {1, 900001, std::nullopt, QStringLiteral("Texte"), {QStringLiteral("SURF"), QStringLiteral("S1"), QString()}},
        {2, 900001, std::nullopt, QStringLiteral("Entier"), {QStringLiteral("SURF"), QStringLiteral("S2"), QString()}},
    };
    for (const Builder::Item& item : items)
        addItem(item, QStringLiteral("Surface"));
    TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});

    const Builder::Outcome dep = Builder::typeView(Builder::vtDEP, type, items, QStringLiteral("USERPUBLIC"));
    // The builder does not look for the duplicate: it returns a view all the same, and the refusal
    // comes from the server when the text is run.
    ASSERT_TRUE(dep.view.has_value());
    EXPECT_THROW(execute(*database, dep.view->createSql), db::DatabaseError);
    // The refused statement leaves nothing behind that would hinder the other two kinds, built
    // from the same items.
    create(Builder::typeView(Builder::vtREG, type, items, QStringLiteral("USERPUBLIC")));
    create(Builder::typeView(Builder::vtNAT, type, items, QStringLiteral("USERPUBLIC")));
    // No follow-up was inserted, so zero is right; the point is that the view can be queried.
    EXPECT_EQ(firstValue(*database, QStringLiteral("select count(*) from V_ATTR_REG_900001")).toInt(), 0);
}

} // namespace
