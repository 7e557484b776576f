// The individuals view the dossier conditions read, on the demonstration
// database: a column for every field the wizard offers on a contact, the
// labels of the numbers it stores, the age in whole years and the farms its
// dossiers name.

#include "modules/dossiers/UConditionSql.h"

#include "core/framework/UAttribTableGenerator.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// Every test gets its own connection to its own copy of the demonstration data, so the rows one
// test inserts or updates never reach another. The tests read the view back as text through text()
// and field(), and compare strings even where the column holds a number.
class IndividualsViewTest : public ::testing::Test {
protected:
    void SetUp() override { database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With)); }

    QString text(const QString& sql) { return firstValue(*database, sql).toString(); }
    // The column text is pasted into the statement, so a whole SQL expression can stand in its
    // place, which the tests use to check several columns in one read; only the contact and the
    // sequence are bound. Sequence 0, the default, is the live record, and other sequences are
    // history copies.
    QString field(const QString& column, int contact, int sequence = 0)
    {
        return firstValue(*database,
                          QStringLiteral("select %1 from V_GEN_INDIV_SOC_ALL where NUM_INDIV = ? and SEQ_INDIV = ?")
                              .arg(column),
                          {contact, sequence})
            .toString();
    }

    std::unique_ptr<db::Database> database;
};

TEST_F(IndividualsViewTest, EveryFieldTheWizardOffersIsAColumnAfterTheFiveFirst)
{
    // The inner select orders the names by their position before list() joins them, since the
    // order is part of what is checked. trim() is needed because the system table pads names with
    // blanks, which would make every comparison below fail.
    QStringList columns = text(QStringLiteral("select list(trim(RDB$FIELD_NAME), ',') from (select RDB$FIELD_NAME "
                                              "from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                              "'V_GEN_INDIV_SOC_ALL' order by RDB$FIELD_POSITION)"))
                              .split(u',');
    EXPECT_EQ(columns.mid(0, 5),
              (QStringList{"NUM_INDIV", "SEQ_INDIV", "EST_SOC", "ADRESSE1_INDIV", "LIB_STAT_ACT_INDIV"}));
    // removeOne() returns false when the name is not in the list, so the loop catches both an
    // offered field without a column and two fields that share one column: the second would find
    // it already taken out.
    for (const auto& [label, column] : TConditionSql::individualFields())
        EXPECT_TRUE(columns.removeOne(column)) << qPrintable(label);
    // What is left must be the sequence alone. A column added to the view without a field in the
    // wizard would stay in the list and fail here, as would one of the other four leading columns
    // if the wizard stopped offering it.
    EXPECT_EQ(columns, QStringList{"SEQ_INDIV"});
}

TEST_F(IndividualsViewTest, NumbersShowTheirLabelsAndTheAddressItsLines)
{
    // Each label is stored under 990001 plus its index, and the update below refers to those
    // numbers: "BTA" is at index 2, so it becomes 990003, the value given to NUM_DIPLOME_INDIV.
    // Reordering the array means changing the update too.
    const char* const labels[] = {"Française", "Marié", "BTA", "Bac", "EARL", "Hors cadre"};
    for (int i = 0; i < 6; ++i)
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (?, 990, ?)"),
                {990001 + i, QString::fromUtf8(labels[i])});
    // The birth commune is set to one that differs from the commune of the address, so the
    // expected text ends in QUIMPER/BREST and a view that mixed up the two joins would be caught.
    // Only sequence 0 changes; the copy of the contact keeps its values.
    execute(*database,
            QStringLiteral("update GEN_INDIV set NUM_NAT_INDIV = 990001, NUM_SITFAM_INDIV = 990002, "
                           "NUM_DIPLOME_INDIV = 990003, NUM_DIPLOME_GEN_INDIV = 990004, FORMJUR_INDIV = "
                           "990005, NUM_TYP_INSTALL_INDIV = 990006, NUM_INSEE_COM_NAISS_INDIV = '29232' "
                           "where NUM_INDIV = 1 and SEQ_INDIV = 0"));
    // Joining with || yields null as soon as one part is null, so a single label that is not found
    // loses the whole text and fails the test.
    EXPECT_EQ(field(QStringLiteral("TITRE_INDIV || '/' || LIB_NAT_INDIV || '/' || LIB_SITFAM_INDIV || '/' || "
                                   "DIPLOME_INDIV || '/' || LIB_DIPLOME_GEN_INDIV || '/' || LIB_FORMJUR_INDIV || '/' "
                                   "|| LIB_TYP_INSTALL_INDIV || '/' || COM_NAISS_INDIV || '/' || COMMUNE_INDIV"),
                    1),
              QString::fromUtf8("Madame/Française/Marié/BTA/Bac/EARL/Hors cadre/QUIMPER/BREST"));
    struct Case {
        int contact;
        int sequence;
        const char* expected; // ADRESSE1 | FULL_NOM | ADRESSE2 | ADRESSE4
    };
    // A person carries the title in the address line but not in the full name, while a company or
    // a group shows the same text in both. Contact 28 has no second address line, hence the two
    // bars side by side.
    const Case cases[] = {
        {1, 0, "Madame MARTIN Anne|MARTIN Anne|12 rue de Siam|29200 BREST"},
        // The copy shows the address it was made with.
        {1, 3, "Madame MARTIN Anne|MARTIN Anne|4 rue Saint-François|29000 QUIMPER"},
        {22, 0, "GAEC de Kerlan|GAEC de Kerlan|Lieu-dit Kerlan|29200 BREST"},
        {28, 0, "Groupe lait bio|Groupe lait bio||29000 QUIMPER"},
    };
    // Only ADRESSE2_INDIV goes through coalesce, because it may be null and would otherwise wipe
    // out the joined text. The other three are expected to hold a value for these contacts.
    for (const Case& c : cases)
        EXPECT_EQ(field(QStringLiteral("ADRESSE1_INDIV || '|' || FULL_NOM_INDIV || '|' || coalesce(ADRESSE2_INDIV, "
                                       "'') || '|' || ADRESSE4_INDIV"),
                        c.contact, c.sequence),
                  QString::fromUtf8(c.expected))
            << c.contact << '/' << c.sequence;
    // No commune: the postal code alone; nothing: an empty line.
    execute(*database, QStringLiteral("update GEN_INDIV set NUM_INSEE_COMMUNE_INDIV = null where NUM_INDIV = 2"));
    execute(*database,
            QStringLiteral("update GEN_INDIV set NUM_INSEE_COMMUNE_INDIV = null, COD_POS_INDIV = null "
                           "where NUM_INDIV = 3"));
    // The brackets tell an empty line from a null one: null joined to them would give null and
    // lose the brackets as well, whereas an empty line gives [].
    EXPECT_EQ(field(QStringLiteral("'[' || ADRESSE4_INDIV || ']'"), 2), QStringLiteral("[29200]"));
    EXPECT_EQ(field(QStringLiteral("'[' || ADRESSE4_INDIV || ']'"), 3), QStringLiteral("[]"));
}

TEST_F(IndividualsViewTest, TheAgeCountsTheBirthdaysPassed)
{
    struct Case {
        const char* birth;
        const char* age;
    };
    // Birth dates are SQL expressions counted back from the current date, so the expected ages
    // hold on whatever day the test runs. Someone whose thirtieth birthday is tomorrow is still
    // 29, which a plain difference of years would get wrong.
    const Case cases[] = {
        {"dateadd(-30 year to current_date)", "30"}, // birthday today
        {"dateadd(1 day to dateadd(-30 year to current_date))", "29"}, // tomorrow
        {"dateadd(-1 day to dateadd(-30 year to current_date))", "30"}, // yesterday
        {"dateadd(-1 day to dateadd(-1 year to current_date))", "1"},
        {"current_date", "0"},
        {"null", ""},
    };
    for (const Case& c : cases) {
        // The expression has to be pasted in, since a bound parameter would be taken as a value
        // and not evaluated. Each case overwrites the date left on contact 4 by the one before.
        execute(*database,
                QStringLiteral("update GEN_INDIV set DAT_NAISS_INDIV = %1 where NUM_INDIV = 4").arg(c.birth));
        EXPECT_EQ(field(QStringLiteral("AGE_INDIV"), 4), QString::fromLatin1(c.age)) << c.birth;
    }
}

// The farms a contact's dossiers name, top-level items and table items
// alike, each live farm once; a farm whose live record is gone is not one.
TEST_F(IndividualsViewTest, TheFarmCountIsTheLiveFarmsItsDossiersName)
{
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                           "LIB_MOD_DON, TYPE_MOD_DON) values (40, 900001, null, 'Exploitation', "
                           "'Exploitation')"));
    // Item 41 is a table and item 42, whose parent is 41, is its column. That is why the farms
    // below are written to C_42 of ATTR_900001_C_41, while the top-level item 40 is the column
    // C_40 of ATTR_900001.
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                           "LIB_MOD_DON, TYPE_MOD_DON) values (41, 900001, null, 'Associés', 'Tableau')"));
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                           "LIB_MOD_DON, TYPE_MOD_DON) values (42, 900001, 41, 'Ferme', 'Exploitation')"));
    // An item of a type whose tables are not generated names no farm.
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                           "LIB_MOD_DON, TYPE_MOD_DON) values (43, 900077, null, 'Exploitation', "
                           "'Exploitation')"));
    // This has to follow the inserts of the items and precede any use of C_40 or of
    // ATTR_900001_C_41, which come from those items.
    TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});
    // Farms of their own, beside the demonstration's.
    for (const auto& [farm, sequence] : {std::pair{101, 0}, std::pair{102, 0}, std::pair{103, 0}, std::pair{104, 5}})
        execute(*database, QStringLiteral("insert into GEN_EXPLOIT (NUM_EXP, SEQ_EXP, NOM_EXP) values (?, ?, 'Ferme')"),
                {farm, sequence});
    EXPECT_EQ(field(QStringLiteral("NB_EXPLOIT_INDIV"), 22), QStringLiteral("0"));
    // The demonstration's installation dossiers already name farms of their own.
    const int before2 = field(QStringLiteral("NB_EXPLOIT_INDIV"), 2).toInt();
    // Counts are taken before the dossier is changed, so the checks at the end measure the
    // difference and do not depend on how many farms the demonstration data names.
    const QString before1 = field(QStringLiteral("NB_EXPLOIT_INDIV"), 1);
    const int number = text(QStringLiteral("select NUM_SUIV from GEN_SUIVI_INDIV where NUM_INDIV_SUIV = 2 and "
                                           "NUM_ACT_SUIV = 900001"))
                           .toInt();
    // toInt() gives 0 when no dossier is found, and the update below would then silently touch no
    // row.
    ASSERT_GT(number, 0);
    execute(*database, QStringLiteral("update ATTR_900001 set C_40 = 101 where NUM_SUIV = ?"), {number});
    // Farm 103 is live but left out on purpose: no dossier names it, so it must not add to the
    // count.
    for (const int farm : {101, 102, 104})
        execute(*database, QStringLiteral("insert into ATTR_900001_C_41 (NUM_SUIV, C_42) values (?, ?)"),
                {number, farm});
    // 101 twice, 102 once, 104 only as a history copy: two more live farms.
    EXPECT_EQ(field(QStringLiteral("NB_EXPLOIT_INDIV"), 2), QString::number(before2 + 2));
    // Contact 1 has to keep its count, which shows that farms are counted by the contact's own
    // dossiers and not over the whole table.
    EXPECT_EQ(field(QStringLiteral("NB_EXPLOIT_INDIV"), 1), before1);
}

} // namespace
