// The individuals view a database installed before it carried every contact
// field gets them at the upgrade, though views of later areas read it: the
// five columns they read stay first and keep their values.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "db/testing/server_test_database.h"
#include "db/tool/admin_account.h"
#include "db/tool/schema_installer.h"
#include "db/tool/schema_scripts.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

namespace {

// The inner select sorts by field position before list() joins the names, so the result shows the
// column order as well as the columns. Firebird pads its system names with blanks, and without
// trim they would not match the plain names the test compares.
QString columns(db::Database& database)
{
    return firstValue(database,
                      QStringLiteral("select list(trim(RDB$FIELD_NAME), ',') from (select RDB$FIELD_NAME "
                                     "from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                     "'V_GEN_INDIV_SOC_ALL' order by RDB$FIELD_POSITION)"))
        .toString();
}

// The test takes a fresh copy back to the older state, reads the view, upgrades, then runs the
// same query again and compares the two answers.
TEST(IndividualsViewUpgrade, AnInstalledDatabaseGetsEveryColumnAndItsReadersKeepWorking)
{
    const QString path = EmbeddedTestDatabase::freshCopy(DemoData::With);
    // One text with two parts around a '#': the names of three contacts read straight from the
    // view, then a row count from V_LIA_APPEL_BCN. A null anywhere in a || chain makes the whole
    // result null.
    const QString readers = QStringLiteral(
        "select (select list(NUM_INDIV || ':' || ADRESSE1_INDIV, '|') from (select * from V_GEN_INDIV_SOC_ALL "
        "where NUM_INDIV in (1, 21, 28) and SEQ_INDIV = 0 order by NUM_INDIV)) || '#' || (select count(*) from "
        "V_LIA_APPEL_BCN where NOM_INDIV_LIA is not null) from RDB$DATABASE");
    // Declared outside the block because it must outlive the attachment, which goes away before
    // upgrade() works on the same file.
    QString before;
    {
        // The view as it was installed, with the knowledge-base view that reads it already there.
        auto database = EmbeddedTestDatabase::connect(path);
        // The view is altered in place, since Firebird refuses to drop a view that another one
        // still reads. ADRESSE1_INDIV is the company name when EST_SOC_INDIV is 1, otherwise
        // title, name and first name. The blank is joined inside each coalesce, so a null title
        // drops its blank too: name and first name alone, with nothing in front.
        execute(*database,
                QStringLiteral(
                    "alter view V_GEN_INDIV_SOC_ALL (NUM_INDIV, SEQ_INDIV, EST_SOC, ADRESSE1_INDIV, "
                    "LIB_STAT_ACT_INDIV) as select I.NUM_INDIV, I.SEQ_INDIV, I.EST_SOC_INDIV, "
                    "cast(iif(I.EST_SOC_INDIV = 1, coalesce(I.RAISON_INDIV, ''), coalesce(T.LIBELLE_REF_SP || ' ', "
                    "'') || coalesce(I.NOM_INDIV, '') || coalesce(' ' || I.PNOM_INDIV, '')) as varchar(132)), "
                    "S.LIBELLE_REF_SP from GEN_INDIV I left join REF_SP T on T.NUM_REF_SP = I.NUM_TITRE_INDIV "
                    "left join REF_SP S on S.NUM_REF_SP = I.NUM_STAT_ACT_INDIV"));
        // Firebird refuses to drop a function that a view still uses, so this has to come after
        // the view has been narrowed.
        execute(*database, QStringLiteral("drop function F_GEN_NB_EXPLOIT_INDIV"));
        // Without its row here the script counts as not yet applied, which is what makes the
        // upgrade run it again.
        execute(*database,
                QStringLiteral("delete from APP_SCHEMA_SCRIPT where NOM_SCH = 'schema/215-individuals-view.sql'"));
        // Stops the test if the older state was not reached, as the upgrade would then prove
        // nothing.
        ASSERT_EQ(columns(*database), QStringLiteral("NUM_INDIV,SEQ_INDIV,EST_SOC,ADRESSE1_INDIV,LIB_STAT_ACT_INDIV"));
        before = firstValue(*database, readers).toString();
    }
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA");
    SchemaInstaller installer(SchemaScripts(SchemaScripts::findRootFolder()), account);
    // The list is compared whole: a second script running again would fail the test as much as
    // this one not running.
    EXPECT_EQ(installer.upgrade(path), QStringList{QStringLiteral("schema/215-individuals-view.sql")});

    auto database = EmbeddedTestDatabase::connect(path);
    const QStringList names = columns(*database).split(u',');
    // The 5 old columns and 53 added ones.
    EXPECT_EQ(names.size(), 58);
    EXPECT_EQ(names.mid(0, 5),
              (QStringList{"NUM_INDIV", "SEQ_INDIV", "EST_SOC", "ADRESSE1_INDIV", "LIB_STAT_ACT_INDIV"}));
    EXPECT_TRUE(names.contains(QStringLiteral("NB_EXPLOIT_INDIV")));
    EXPECT_EQ(firstValue(*database, readers).toString(), before);
    // The names are fixed by the literal, while the count after '#' is taken from the text itself:
    // it may be whatever the demonstration data gives, as long as the upgrade leaves it unchanged.
    // An empty text still fails here, because the literal part remains.
    EXPECT_EQ(before,
              QStringLiteral("1:Madame MARTIN Anne|21:Coopérative de l'Odet|28:Groupe lait bio#")
                  + before.section(u'#', 1));
    // Reads three columns the narrowed view did not have. The farm count must be 0 and not null
    // for a contact without farms, or the joined text would be null.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select COMMUNE_INDIV || '/' || FULL_NOM_INDIV || '/' || NB_EXPLOIT_INDIV "
                                        "from V_GEN_INDIV_SOC_ALL where NUM_INDIV = 22 and SEQ_INDIV = 0"))
                  .toString(),
              QStringLiteral("BREST/GAEC de Kerlan/0"));
}

// A user of the application reads the whole view, the farm count included,
// which reads the generated attribute tables on the user's behalf.
TEST(IndividualsViewUpgrade, AUserOfTheApplicationReadsEveryColumn)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    testdb::ServerTestDatabase server(DemoData::With);
    {
        auto admin = server.connectAdmin();
        // The numbers tie the rows together: activity 900001 gives the table ATTR_900001, and item
        // 40 gives its column C_40.
        execute(*admin,
                QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, "
                               "TYPE_MOD_DON) values (40, 900001, 'Exploitation', 'Exploitation')"));
        // The column the attribute table generator adds for the item.
        execute(*admin, QStringLiteral("alter table ATTR_900001 add C_40 integer"));
        execute(*admin,
                QStringLiteral("insert into GEN_EXPLOIT (NUM_EXP, SEQ_EXP, NOM_EXP) values (103, 0, 'Kerlan')"));
        // Puts farm 103 on the follow-ups of contact 2, the second source of farms for the count
        // checked below.
        execute(*admin,
                QStringLiteral("update ATTR_900001 set C_40 = 103 where NUM_SUIV in (select NUM_SUIV from "
                               "GEN_SUIVI_INDIV where NUM_INDIV_SUIV = 2)"));
    }
    const QString name = testdb::ServerTestDatabase::uniqueName(QStringLiteral("TAMV"));
    server.createUser(name, QStringLiteral("secret"));
    auto user = server.connect(name, QStringLiteral("secret"));
    // Equal counts show that the view's joins neither drop a contact nor return one twice.
    EXPECT_EQ(firstValue(*user, QStringLiteral("select count(*) from (select * from V_GEN_INDIV_SOC_ALL)")).toInt(),
              firstValue(*user, QStringLiteral("select count(*) from GEN_INDIV")).toInt());
    // Contact 2 has two farms and contact 22 has none, so the text is "2:2,22:0". Since list()
    // skips nulls, a null count for contact 22 would shorten it to "2:2".
    EXPECT_EQ(firstValue(*user,
                         QStringLiteral("select list(NUM_INDIV || ':' || NB_EXPLOIT_INDIV) from (select * from "
                                        "V_GEN_INDIV_SOC_ALL where SEQ_INDIV = 0 and NUM_INDIV in (2, 22) "
                                        "order by NUM_INDIV)"))
                  .toString(),
              // Farm 103 beside the one the demonstration's installation dossier names.
              QStringLiteral("2:2,22:0"));
}

} // namespace
