// The wizard's SQL run on the demonstration database with the address
// category bound: the contacts a grid selects are exactly those the fixture
// set up, whatever the values hold.

#include "modules/dossiers/UConditionSql.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using Row = TConditionSql::WizardRow;

// Builds SQL from wizard rows with TConditionSql, runs it on a private copy of the demonstration
// database and compares the contact numbers that come back with fixed lists. SetUp adds one
// follow-up with its attribute row, then describes the same follow-up type in memory, so that the
// builder's column names meet real columns. The tests hand their rows to selected(), which reads
// through a transaction of its own; data a test adds must therefore be committed before that call.
// The last test skips selected() and runs the value lists and reference lookups directly.
class ConditionSqlDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new copy for each test, so the rows one test inserts or updates never change the
        // numbers another expects.
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        database = EmbeddedTestDatabase::connect(path);
        // Contact 22 also follows 'Installation', with a small surface and a quote in its production.
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                                       "NUM_ACT_SUIV, NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (10, DATE '2022-05-01', "
                                       "2, 900001, 22, 0)"));
        // The surface of 5 places contact 22 below the bounds the tests use (10, 10,5 and 40), and
        // the doubled quote is SQL for the text l'école.
        testdb::execute(*database,
                        QStringLiteral("insert into ATTR_900001 (NUM_SUIV, C_2, C_3) values (10, 5, "
                                       "'l''école')"));
        // The number has to match the suffix of ATTR_900001, and the first value of each item the
        // suffix of its column: item 2 is C_2, the surface, and item 3 is C_3, the production. A
        // mismatch would name a table or column that isn't there.
        type.number = 900001;
        type.label = QStringLiteral("Installation");
        type.items = {{2, QStringLiteral("Surface reprise"), QStringLiteral("Flottant"), 0, 0, 2},
                      {3, QStringLiteral("Production principale"), QStringLiteral("Texte"), 0, 0, 3},
                      {1, QStringLiteral("Date d'installation"), QStringLiteral("Date"), 0, 0, 1}};
    }

    // Contacts are returned in ascending order with repeats kept, so a join that lists a contact
    // twice fails the comparison as surely as a missing one. The default category -1 stands for no
    // particular address category.
    QList<int> selected(const QList<Row>& rows, int category = -1)
    {
        const TConditionSql::Result result = TConditionSql::wizardSql(rows, {type}, {});
        // An EXPECT, because an ASSERT returns without a value and can't be used in a function
        // that returns a list. Without this check a refused row could pass for a condition that
        // merely selects differently.
        EXPECT_TRUE(result.invalidRows.isEmpty());
        db::Transaction transaction(database.get());
        // A read-only transaction that sees the last committed version of each row, so the
        // fixture's inserts are visible and a pending change elsewhere doesn't block the read.
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        transaction.start();
        QList<int> numbers;
        {
            // The inner block destroys the statement, and its cursor with it, before the
            // transaction commits.
            db::Statement statement(database.get(), &transaction);
            statement.prepare(result.text);
            // The category reaches the query as a named parameter, so the generated text has to
            // contain pcat_adr even when no row speaks of addresses.
            statement.setParam(QStringLiteral("pcat_adr"), category);
            statement.execute();
            while (statement.fetch())
                numbers << statement.value(QStringLiteral("NUM_ADR")).toInt();
        }
        transaction.commit();
        // The expected lists are written in ascending order; sorting here keeps the tests
        // independent of the order the query gives.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Fills in 'Installation' as the second field of the row, so these conditions apply to the
    // dossier type set up above. The arguments are read as UTF-8 because the labels carry accents.
    static Row row(const char* condition, const char* donnee, const char* op, const char* value)
    {
        return Row{QString::fromUtf8(condition), QStringLiteral("Installation"), QString::fromUtf8(donnee),
                   QString::fromUtf8(op), QString::fromUtf8(value)};
    }

    QString path;
    std::unique_ptr<db::Database> database;
    TConditionSql::Type type;
};

// Covers decimal commas, quotes, dates, years and empty values, each against the same two
// contacts, 2 and 22.
TEST_F(ConditionSqlDatabaseTest, GridsSelectTheContactsTheirConditionsName)
{
    struct Case {
        QList<Row> rows;
        QList<int> numbers;
    };
    // Contact 22 has a surface of 5 and a start in May 2022. It fails '> 10' and meets '<= 10,5';
    // in the 'ou' case its year brings it in although 5 isn't above 40. The value made of quotes
    // and SQL words must be compared as plain text, which no production equals, hence the empty
    // list.
    const Case cases[] = {
        {{row("Quand", "Surface reprise", ">", "10")}, {2}},
        {{row("Quand", "Surface reprise", "<=", "10,5")}, {22}},
        {{row("Quand", "Production principale", "=", "l'école")}, {22}},
        {{row("Quand", "Production principale", "=", "x') or 1=1 or upper('")}, {}},
        {{row("Quand", "Date de début de suivi", ">=", "01/01/2023"), row("et", "Surface reprise", ">", "1")}, {2}},
        {{row("Quand", "Date de début de suivi", "Année =", "2022"), row("ou", "Surface reprise", ">", "40")}, {2, 22}},
        // The joins are left joins: "Est vide" alone would take every contact without the follow-up.
        {{row("Quand", "Surface reprise", "N'est pas vide", ""), row("et", "Date d'installation", "Est vide", "")},
         {22}},
    };
    // The first row's value labels a failure; for the 'vide' case that value is empty, so the
    // label is blank there.
    for (const Case& test : cases)
        EXPECT_EQ(selected(test.rows), test.numbers) << qPrintable(test.rows.first().valeur);
}

// Rows on "Individu" read the contact's own fields, labels and derived
// values included, alone or with a dossier's conditions.
TEST_F(ConditionSqlDatabaseTest, IndividualRowsSelectByTheContactsFields)
{
    // Contact 2 turns 40 today, and contact 3, updated next, turns 40 tomorrow and is still 39.
    // 'Age = 40' must return 2 alone, which an age taken from the difference of years would not.
    // Dates relative to current_date keep this true on whatever day the test runs.
    testdb::execute(*database,
                    QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = dateadd(-40 year to "
                                   "current_date) where NUM_INDIV = 2"));
    testdb::execute(*database,
                    QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = dateadd(1 day to dateadd(-40 "
                                   "year to current_date)) where NUM_INDIV = 3"));
    // Does what row() does, with TConditionSql::Individu in place of the dossier type, so the
    // condition bears on the contact itself.
    const auto individual = [](const char* condition, const char* donnee, const char* op, const char* value) {
        return Row{QString::fromUtf8(condition), TConditionSql::Individu, QString::fromUtf8(donnee),
                   QString::fromUtf8(op), QString::fromUtf8(value)};
    };
    // Text is expected to match whatever its case: 'quimper' and 'gaec de kerlan' are typed in
    // small letters. In the mixed case the surface condition alone gives 2 and 22, and the town
    // and company rows narrow that to 22.
    struct Case {
        QList<Row> rows;
        QList<int> numbers;
    };
    // Live, not archived contacts of Quimper: five people and two companies (no group).
    const Case cases[] = {
        {{individual("Quand", "Commune", "=", "quimper")}, {4, 5, 11, 14, 17, 21, 27}},
        {{individual("Quand", "Age", "=", "40")}, {2}},
        {{individual("Quand", "Age", "N'est pas vide", "")}, {2, 3}},
        {{individual("Quand", "Nom complet", "=", "gaec de kerlan")}, {22}},
        {{individual("Quand", "Code postal - commune", "Commence par", "01000 BOURG")}, {3, 7, 15, 23}},
        {{individual("Quand", "Titre", "=", "Mademoiselle"), individual("et", "Commune", "Contient", "jacc")}, {6}},
        {{row("Quand", "Surface reprise", ">", "0"), individual("et", "Commune", "=", "Brest"),
          individual("et", "Est une société", "=", "1")},
         {22}},
        // The demonstration's installation dossiers name farms for contacts 1 and 2.
        {{individual("Quand", "Nombre d'exploitation", ">", "0")}, {1, 2}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(selected(test.rows), test.numbers) << qPrintable(test.rows.first().donnee);
}

// Contact 2 receives an address of category 108001 and contact 22 is given none. Both must still
// be selected, once each, when that category is bound: a missing address must not remove a
// contact.
TEST_F(ConditionSqlDatabaseTest, TheAddressCategoryIsBoundAndAContactWithoutItKeepsItsMainAddress)
{
    testdb::execute(*database,
                    QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, "
                                   "SEQ_INDIV_ADR, IDENTITE_DEST_ADR, NUM_ET_RUE_ADR, COD_POS_ADR) values "
                                   "(108001, 2, 0, 'Service comptable', '3 rue des Lilas', '29000')"));
    const QList<Row> rows{row("Quand", "Surface reprise", ">", "0")};
    EXPECT_EQ(selected(rows, 108001), (QList<int>{2, 22}));
    // Asks the address procedure directly, since selected() returns numbers only. The recipient's
    // name is expected as the first address line.
    const QString first = testdb::firstValue(*database,
                                             QStringLiteral("select ADRESSE1_ADR from P_V_GEN_ADRESSE(108001) "
                                                            "where NUM_ADR = 2"))
                              .toString();
    EXPECT_EQ(first, QStringLiteral("Service comptable"));
    const QString main =
        testdb::firstValue(*database, QStringLiteral("select ADRESSE1_ADR from P_V_GEN_ADRESSE(-1) where NUM_ADR = 2"))
            .toString();
    // With -1 the same contact must show another first line; otherwise the test could pass with a
    // procedure that ignores its argument.
    EXPECT_NE(main, first);
}

// Every value list and lookup the grids run is a statement the shipped schema
// reads: each is run on the demonstration database.
TEST_F(ConditionSqlDatabaseTest, TheValueListsAndLookupsRunOnTheShippedSchema)
{
    // Builds a chain two levels deep: category 4901 lies under 41, 4902 under 4901, and the
    // reference 4902001 in 4902. Follow-up 1 then stores that reference in C_5.
    testdb::execute(*database,
                    QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT) values "
                                   "(4901, 41, 'Sous-catégorie')"));
    testdb::execute(*database,
                    QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT) values "
                                   "(4902, 4901, 'Productions')"));
    testdb::execute(*database,
                    QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values "
                                   "(4902001, 4902, 'Bovins lait')"));
    testdb::execute(*database, QStringLiteral("update ATTR_900001 set C_5 = 4902001 where NUM_SUIV = 1"));
    TConditionSql::Type withReference = type;
    // The item points at category 41, the top of the chain, so its value list has to go down two
    // levels to reach 'Bovins lait'.
    withReference.items << TConditionSql::Item{5, QStringLiteral("Filière"), QStringLiteral("Référentiel"), 0, 41, 5};
    const QList<TConditionSql::Type> types{withReference};
    QStringList statements;
    for (const QString& label : TConditionSql::wizardCatalogue(withReference))
        statements << TConditionSql::wizardValueStatement(withReference.label, label, types);
    for (const QString& label : TConditionSql::assistantCatalogue(withReference, true))
        statements << TConditionSql::assistantValueStatement(withReference, label);
    statements << TConditionSql::wizardValueStatement(TConditionSql::Zone, TConditionSql::Libelle, types);
    // Every field the wizard offers on a contact has its list.
    for (const QString& label : TConditionSql::wizardCatalogueOf(TConditionSql::Individu, types))
        statements << TConditionSql::wizardValueStatement(TConditionSql::Individu, label, types);
    // Two samples that tie the list to known statements. The comparison is by exact text, letter
    // case included, so a change of spelling in the builder shows here.
    EXPECT_TRUE(statements.contains(QStringLiteral("select distinct AGE_INDIV from V_GEN_INDIV_SOC_ALL")));
    EXPECT_TRUE(statements.contains(QStringLiteral("select distinct commune_indiv from v_GEN_INDIV_soc_all")));
    // A label without a value list yields an empty statement, which can't be prepared; repeated
    // statements are then dropped so that each runs once.
    statements.removeAll(QString());
    statements.removeDuplicates();
    // Guards the loop below, which would pass without testing anything if the catalogues came back
    // nearly empty.
    EXPECT_GE(statements.size(), 60);
    db::Transaction transaction(database.get());
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    transaction.start();
    for (const QString& sql : statements) {
        db::Statement statement(database.get(), &transaction);
        // Rows are fetched to the end because a database error may appear only while reading. A
        // failure is reported with its SQL and the loop goes on to the next statement.
        EXPECT_NO_THROW({
            statement.prepare(sql);
            statement.execute();
            while (statement.fetch()) {}
        }) << qPrintable(sql);
    }
    // The lambda is called on the spot, so its statement is gone before the transaction commits.
    // The list must give the label a user reads, not the number 4902001 stored in C_5.
    const QStringList labels = [&] {
        QStringList found;
        db::Statement statement(database.get(), &transaction);
        statement.prepare(TConditionSql::wizardValueStatement(withReference.label, QStringLiteral("Filière"), types));
        statement.execute();
        while (statement.fetch())
            found << statement.value(0).toString();
        return found;
    }();
    EXPECT_EQ(labels, QStringList{"Bovins lait"});
    // The label is found from the top category 41, two levels up, and from its own category 4902.
    // Category 77 has no such label, so the fetch fails and 0 stands for no match.
    for (const auto& [category, expected] : {std::pair{41, 4902001}, std::pair{4902, 4902001}, std::pair{77, 0}}) {
        db::Statement lookup(database.get(), &transaction);
        lookup.prepare(TConditionSql::referenceLookupStatement(category));
        lookup.setParam(0, QStringLiteral("Bovins lait"));
        lookup.execute();
        EXPECT_EQ(lookup.fetch() ? lookup.value(0).toInt() : 0, expected) << category;
    }
    transaction.commit();
}

} // namespace
