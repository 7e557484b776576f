// The dossier definitions and follow-ups as the windows post them: numbers
// and defaults filled by the server, stamps it keeps, and a deleted type
// that takes nothing of its definitions with it.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "db/tool/admin_account.h"
#include "db/tool/schema_installer.h"
#include "db/tool/schema_scripts.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

#include <tuple>

using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

namespace {

// Each test gets its own copy with type 900001 already in REF_SP, because the items, models and
// follow-ups below are attached to that number.
class DossierSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                               "values (900001, 900, 'Bio')"));
    }

    QString text(const QString& sql) { return firstValue(*database, sql).toString(); }

    std::unique_ptr<db::Database> database;
};

// Covers both ways of leaving a value open: the first insert sends order and visibility as null,
// while the next two do not name their order column at all.
TEST_F(DossierSchemaTest, AnItemPostedWithoutNumberOrderOrVisibilityGetsThem)
{
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON (ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, "
                           "ORDER_MOD_DON, VISIBLE_DON) values (900001, 'Surface', 'Flottant', null, null)"));
    // The parts are number 1, order 0 and visibility 1. If one were NULL, the joined text would be
    // NULL too and the comparison would fail.
    EXPECT_EQ(text(QStringLiteral("select NUM_MOD_DON || '/' || ORDER_MOD_DON || '/' || VISIBLE_DON "
                                  "from REF_MODELE_DON")),
              QStringLiteral("1/0/1"));
    execute(*database,
            QStringLiteral("insert into REF_MODELE_ECH (ACTIVITE_ECH, LIBELLE_ECH) values (900001, 'Visite')"));
    execute(*database,
            QStringLiteral("insert into REF_MODELE_SQL (ACTIVITE_SQL, LIBELLE_SQL, CODE_SQL) "
                           "values (900001, 'Tous', 'select * from GEN_SUIVI_INDIV')"));
    // Both tables start at 1 although an item already took number 1 in REF_MODELE_DON: a number is
    // unique within its own table, not across them.
    EXPECT_EQ(text(QStringLiteral("select NUM_ECH || '/' || ORDER_ECH from REF_MODELE_ECH")), QStringLiteral("1/0"));
    EXPECT_EQ(text(QStringLiteral("select NUM_SQL || '/' || ORDER_SQL from REF_MODELE_SQL")), QStringLiteral("1/0"));
}

TEST_F(DossierSchemaTest, AFollowUpGetsItsNumberAndTheServerKeepsItsStamps)
{
    // A follow-up names an existing contact version.
    execute(*database, QStringLiteral("insert into GEN_INDIV (NUM_INDIV, NOM_INDIV) values (12, 'MARTIN')"));
    // The null sequence is for the server to fill, and the creation stamp from 2000 is for it to
    // replace.
    execute(*database,
            QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV, SEQ_INDIV_SUIV, DATE_CRE_SUIV) "
                           "values (current_date, 1, 900001, 12, null, timestamp '2000-01-01 00:00')"));
    // SYSDBA is the user connect() attaches as when none is named, so CONS_MOD_SUIV has to hold
    // the name of the attached user.
    EXPECT_EQ(text(QStringLiteral("select NUM_SUIV || '/' || SEQ_INDIV_SUIV || '/' || CONS_MOD_SUIV "
                                  "from GEN_SUIVI_INDIV")),
              QStringLiteral("1/0/SYSDBA"));
    // A creation date after 2000-01-02 can't be the one sent, 2000-01-01, so it came from the
    // server.
    EXPECT_EQ(text(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where DATE_CRE_SUIV > date '2000-01-02' "
                                  "and DATE_MOD_SUIV >= DATE_CRE_SUIV")),
              QStringLiteral("1"));
    const QString created = text(QStringLiteral("select DATE_CRE_SUIV from GEN_SUIVI_INDIV"));
    // An ordinary change is posted together with a null creation stamp; the stamp must outlast it.
    execute(*database, QStringLiteral("update GEN_SUIVI_INDIV set NUM_ADM_SUIV = 'A-1', DATE_CRE_SUIV = null"));
    EXPECT_EQ(text(QStringLiteral("select DATE_CRE_SUIV from GEN_SUIVI_INDIV")), created);
}

// The type's row in REF_SUIVI goes with it, but the item, its choice and the model stay. Their
// activity columns can therefore hold a number that REF_SP no longer has, and readers must allow
// for that.
TEST_F(DossierSchemaTest, ADeletedTypeKeepsItsItemsChoicesAndModels)
{
    execute(*database, QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900001, 'BIO')"));
    // The item is given number 5 explicitly because the choice below refers to it by that number.
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, "
                           "TYPE_MOD_DON) values (5, 900001, 'Label', 'Texte')"));
    execute(*database,
            QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH) "
                           "values (5, 'AB')"));
    execute(*database,
            QStringLiteral("insert into REF_MODELE_ECH (ACTIVITE_ECH, LIBELLE_ECH) values (900001, 'Visite')"));
    execute(*database, QStringLiteral("delete from REF_SP where NUM_REF_SP = 900001"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from REF_SUIVI")), QStringLiteral("0"));
    // RDB$DATABASE has exactly one row, so this select returns the three counts as one line.
    EXPECT_EQ(text(QStringLiteral("select (select count(*) from REF_MODELE_DON) || '/' || "
                                  "(select count(*) from REF_MODELE_DON_CHOIX) || '/' || "
                                  "(select count(*) from REF_MODELE_ECH) from RDB$DATABASE")),
              QStringLiteral("1/1/1"));
}

TEST_F(DossierSchemaTest, TheFarmsViewHoldsTheLiveRecordsOnly)
{
    execute(*database,
            QStringLiteral("insert into GEN_EXPLOIT (NUM_EXP, SEQ_EXP, NOM_EXP) values (3, 0, 'GAEC du Pré')"));
    // The same farm under sequence 1 is a history copy. If the view let it in, its name would
    // follow after a comma.
    execute(*database,
            QStringLiteral("insert into GEN_EXPLOIT (NUM_EXP, SEQ_EXP, NOM_EXP) values (3, 1, 'Ancien nom')"));
    EXPECT_EQ(text(QStringLiteral("select list(NOM_EXP) from V_GEN_EXPLOIT_ALL")), QString::fromUtf8("GAEC du Pré"));
}

} // namespace

namespace {

// The expressions change no data, so the shared database will do and no fresh copy is made.
TEST(DossierViewFunctions, AgeInWholeYearsFromDaysBetweenAndDiv)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath());
    // Days are counted between dates, not in hours: 23:00 to 01:00 the next day is 1. div() cuts
    // toward zero, so -7 / 2 gives -3 and not -4. From 1980-06-15 to 2024-06-14 there are 16070
    // days, and 16070 / 365 is 44.03, so 44: the leap days bring the result to 44 one day before
    // the birthday. A NULL argument gives NULL.
    const struct {
        const char* expression;
        const char* expected; // null: NULL
    } cases[] = {
        {"daysbetween(date '2024-03-01', date '2024-03-05')", "4"},
        {"daysbetween(date '2024-03-05', date '2024-03-01')", "-4"},
        {"daysbetween(timestamp '2024-03-01 23:00', timestamp '2024-03-02 01:00')", "1"},
        {"daysbetween(cast(null as date), current_date)", nullptr},
        {"div(7, 2)", "3"},
        {"div(-7, 2)", "-3"},
        {"div(daysbetween(date '1980-06-15', date '2024-06-14'), 365)", "44"},
        {"div(cast(null as integer), 365)", nullptr},
    };
    for (const auto& c : cases) {
        // The cast turns each result into text, so one comparison serves for all the cases. The
        // expression is put into the SQL text because it is code, not a value that could be bound.
        const QVariant value = firstValue(
            *database,
            QStringLiteral("select cast(%1 as varchar(40)) from RDB$DATABASE").arg(QLatin1String(c.expression)));
        // A NULL would read as empty text, so it is tested with isNull() to tell it from an empty
        // result.
        if (c.expected)
            EXPECT_EQ(value.toString(), QString::fromLatin1(c.expected)) << c.expression;
        else
            EXPECT_TRUE(value.isNull()) << c.expression;
    }
    // Dividing by zero raises an error, unlike a NULL argument, which passes through.
    EXPECT_ANY_THROW(firstValue(*database, QStringLiteral("select div(1, 0) from RDB$DATABASE")));
}

} // namespace

namespace {

// A database installed before follow-ups named their contact by a key may
// hold follow-ups of deleted contacts: the upgrade keeps them, under an
// archived stand-in contact, and lays the key on.
TEST(DossierSchemaUpgrade, FollowUpsOfContactsDeletedBeforeTheKeyKeepTheirRows)
{
    // The path is kept because the same file is opened twice, before and after the upgrade.
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    {
        // The connection ends with this block, so the installer does not work beside an attachment
        // still open here.
        auto database = testdb::EmbeddedTestDatabase::connect(path);
        // Takes the copy back to its state before script 206: first the key goes, then the record
        // that the script has run. With that record in place, upgrade() would not run the script
        // again.
        execute(*database, QStringLiteral("alter table GEN_SUIVI_INDIV drop constraint FK_GEN_SUIVI_INDIV_INDIV"));
        execute(
            *database,
            QStringLiteral("delete from APP_SCHEMA_SCRIPT where NOM_SCH = 'schema/206-dossier-contact-reference.sql'"));
        execute(*database, QStringLiteral("insert into GEN_INDIV (NUM_INDIV, NOM_INDIV) values (12, 'MARTIN')"));
        // Follow-up 1 names contact 12, which exists. Follow-ups 2 and 3 name 7/0 and 7/2, which
        // have no contact row; such rows can be inserted only while the key is absent.
        for (const auto& [number, contact, sequence] : {std::tuple{1, 12, 0}, std::tuple{2, 7, 0}, std::tuple{3, 7, 2}})
            execute(*database,
                    QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                                   "NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (?, current_date, 1, 900001, ?, ?)"),
                    {number, contact, sequence});
    }
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA");
    SchemaInstaller installer(SchemaScripts(SchemaScripts::findRootFolder()), account);
    // upgrade() returns the scripts it ran. Just one record was removed, so exactly one name is
    // expected.
    EXPECT_EQ(installer.upgrade(path), QStringList{QStringLiteral("schema/206-dossier-contact-reference.sql")});

    auto database = testdb::EmbeddedTestDatabase::connect(path);
    // None of the three follow-ups may be lost, including the two without a contact.
    EXPECT_EQ(firstValue(*database, QStringLiteral("select count(*) from GEN_SUIVI_INDIV")).toInt(), 3);
    // One archived contact is made for each missing pair of number and sequence, not one per
    // number: 7/0 and 7/2 both appear.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select list(NUM_INDIV || '/' || SEQ_INDIV || '/' || NOM_INDIV || '/' || "
                                        "ARCHIVE_INDIV, ' ') from (select * from GEN_INDIV where NUM_INDIV = 7 "
                                        "order by SEQ_INDIV)"))
                  .toString(),
              QStringLiteral("7/0/Fiche supprimée/1 7/2/Fiche supprimée/1"));
    // Shows that the key is back: follow-up 2 still names 7/0, so the server must refuse to delete
    // that contact.
    EXPECT_THROW(execute(*database, QStringLiteral("delete from GEN_INDIV where NUM_INDIV = 7 and SEQ_INDIV = 0")),
                 db::DatabaseError);
}

} // namespace
