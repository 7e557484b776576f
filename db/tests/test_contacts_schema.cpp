// The contacts as the lists and the side panel read them: numbers and stamps
// the server keeps, one live row per contact in the contact view and the
// archived ones in the archive view, the titles the card reads the sex from,
// and the communes' memberships that go with what they name.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

namespace {

// Each test works on a fresh copy of the plain template, so the server's numbering starts again
// and queries over all contacts see just the rows that test inserted.
class ContactsSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy()); }

    // A NULL or a missing row becomes empty text here, so it shows up as a mismatch with the
    // expected value.
    QString text(const QString& sql, const QVariantList& params = {})
    {
        return firstValue(*database, sql, params).toString();
    }

    // Empty names are bound as NULL, not as empty text. kind goes to EST_SOC_INDIV. Sequence 0 is
    // the live version of a contact, and higher sequences are its history copies.
    void addContact(int number, int sequence, int kind, const QString& name, const QString& firstName,
                    const QString& company, int archived)
    {
        execute(*database,
                QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                               "PNOM_INDIV, RAISON_INDIV, ARCHIVE_INDIV) values (?, ?, 'A029', ?, ?, ?, ?, ?)"),
                {number, sequence, kind, name.isEmpty() ? QVariant() : name,
                 firstName.isEmpty() ? QVariant() : firstName, company.isEmpty() ? QVariant() : company, archived});
    }

    std::unique_ptr<db::Database> database;
};

TEST_F(ContactsSchemaTest, ANewContactGetsItsNumberDefaultsAndStampsFromTheServer)
{
    // The insert offers a creation stamp from 2000 and leaves out the number, the sequence, the
    // sex and the archive flag.
    execute(*database,
            QStringLiteral("insert into GEN_INDIV (COD_SIT_INDIV, NOM_INDIV, DAT_CRE_INDIV) "
                           "values ('A029', 'Martin', timestamp '2000-01-01 00:00')"));
    // Joining with || gives NULL as soon as one part is NULL, so a single column left unfilled
    // would empty the whole text.
    EXPECT_EQ(text(QStringLiteral("select NUM_INDIV || '/' || SEQ_INDIV || '/' || SEXE_INDIV || '/' || ARCHIVE_INDIV "
                                  "from GEN_INDIV")),
              QStringLiteral("1/0/M/0"));
    // The stamp sent was 2000-01-01, so a creation date after 2000-01-02 shows that the server put
    // its own in its place. The modification stamp may equal it, as both come from the same
    // insert.
    EXPECT_EQ(text(QStringLiteral("select count(*) from GEN_INDIV where DAT_CRE_INDIV > date '2000-01-02' "
                                  "and DAT_MOD_INDIV >= DAT_CRE_INDIV")),
              QStringLiteral("1"));
    const QString created = text(QStringLiteral("select DAT_CRE_INDIV from GEN_INDIV"));
    // The update tries to clear the creation stamp; the value read just before must still be there
    // afterwards.
    execute(*database, QStringLiteral("update GEN_INDIV set NOM_INDIV = 'Martel', DAT_CRE_INDIV = null"));
    EXPECT_EQ(text(QStringLiteral("select DAT_CRE_INDIV from GEN_INDIV")), created);
}

// Sequence 3 makes this row a history copy. Its stamps of 2001 and 2002 stay as sent, unlike the
// creation stamp of the new contact in the test above.
TEST_F(ContactsSchemaTest, AHistoryCopyKeepsTheStampsItWasCopiedWith)
{
    execute(*database,
            QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, DAT_CRE_INDIV, "
                           "DAT_MOD_INDIV) values (4, 3, 'A029', timestamp '2001-02-03 04:05', "
                           "timestamp '2002-02-03 04:05')"));
    EXPECT_EQ(text(QStringLiteral("select cast(DAT_CRE_INDIV as date) || '/' || cast(DAT_MOD_INDIV as date) "
                                  "from GEN_INDIV")),
              QStringLiteral("2001-02-03/2002-02-03"));
}

TEST_F(ContactsSchemaTest, ARowWithoutSiteCodeGetsTheOrganisationsAndTheCodeStaysRequired)
{
    execute(*database, QStringLiteral("insert into GEN_INDIV (NUM_INDIV, NOM_INDIV) values (9, 'Sans site')"));
    // The text is the length of the code followed by its first two characters: a code such as A029
    // gives 4 and A0. The last two characters are left open.
    EXPECT_EQ(text(QStringLiteral("select char_length(COD_SIT_INDIV) || left(COD_SIT_INDIV, 2) from GEN_INDIV")),
              QStringLiteral("4A0"));
    // The server fills a missing code on insert but does not repair one that an update clears: the
    // update is refused.
    EXPECT_THROW(execute(*database, QStringLiteral("update GEN_INDIV set COD_SIT_INDIV = null")), db::DatabaseError);
}

// Contact 1 is there both live and as a history copy, contact 2 is a live company and contact 3 is
// archived. The contact view must list 1 and 2 once each, the archive view 3 alone.
TEST_F(ContactsSchemaTest, TheContactViewShowsLiveNotArchivedRowsAndTheArchiveViewTheArchivedOnes)
{
    // This commune and the status after it are what contact 1 is linked to further down; the view
    // must show their labels.
    execute(*database,
            QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('2A004', 'AJACCIO')"));
    execute(*database,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                           "values (602001, 602, 'Client')"));
    addContact(1, 0, 0, QStringLiteral("MARTIN"), QStringLiteral("Anne"), {}, 0);
    // If the view took in sequences above 0, this copy would make contact 1 appear twice.
    addContact(1, 3, 0, QStringLiteral("MARTIN"), QStringLiteral("Anne"), {}, 0);
    // For kind 1 the company name is the one shown, so "ignored" must not turn up in the list.
    addContact(2, 0, 1, QStringLiteral("ignored"), {}, QStringLiteral("GAEC de Kerlan"), 0);
    addContact(3, 0, 2, QStringLiteral("Groupe bio"), {}, {}, 1);
    // The condition takes both versions of contact 1, so their labels are the same and only
    // SEQ_ADR, checked below, tells which version the view read.
    execute(*database,
            QStringLiteral("update GEN_INDIV set NUM_TITRE_INDIV = 106002, NUM_STAT_ACT_INDIV = 602001, "
                           "COD_POS_INDIV = '20000', NUM_INSEE_COMMUNE_INDIV = '2A004' where NUM_INDIV = 1"));

    // The inner select puts the rows in order, because LIST() has no ordering of its own.
    EXPECT_EQ(text(QStringLiteral("select list(NUM_ADR || ':' || NOM_ADR, ',') from "
                                  "(select NUM_ADR, NOM_ADR from V_GEN_ADRESSE order by NUM_ADR)")),
              QStringLiteral("1:MARTIN Anne,2:GAEC de Kerlan"));
    // The title is read through its number, 106002, and the fourth address line joins the postal
    // code and the commune: 20000 and AJACCIO.
    EXPECT_EQ(text(QStringLiteral("select TITRE_ADR || '/' || LIB_STAT_ACT_ADR || '/' || NUM_STAT_ACT_ADR || '/' || "
                                  "COMMUNE_ADR || '/' || ADRESSE4_ADR || '/' || SEQ_ADR from V_GEN_ADRESSE "
                                  "where NUM_ADR = 1")),
              QStringLiteral("Madame/Client/602001/AJACCIO/20000 AJACCIO/0"));
    // Contact 3 is of kind 2, which shows NOM_INDIV as its name. A second archived row would
    // appear after a comma.
    EXPECT_EQ(text(QStringLiteral("select list(NUM_ADR || ':' || SOCIETE_ADR || ':' || NOM_ADR) from V_ARC_ADRESSE")),
              QStringLiteral("3:2:Groupe bio"));
}

TEST_F(ContactsSchemaTest, TitlesAreNumberedForTheSexRuleAndTheOldFirstNumberIsGone)
{
    // The list covers the whole category 106, so a title left under another number, such as
    // 106000, would show as an extra entry.
    EXPECT_EQ(text(QStringLiteral("select list(NUM_REF_SP || '=' || LIBELLE_REF_SP, ',') from "
                                  "(select * from REF_SP where NUM_CAT_REF_SP = 106 order by NUM_REF_SP)")),
              QStringLiteral("106001=Monsieur,106002=Madame,106003=Mademoiselle"));
}

TEST_F(ContactsSchemaTest, TheDemonstrationUsersKeepTheirTitlesOnTheNewNumbers)
{
    // A second database, with the demonstration data, is opened beside the plain one of the
    // fixture.
    auto demo = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    // The left join keeps a user whose title number matches nothing: it would read "2=-" instead
    // of dropping out of the list.
    EXPECT_EQ(firstValue(*demo,
                         QStringLiteral("select list(NUM_CONS || '=' || coalesce(LIBELLE_REF_SP, '-'), ',') "
                                        "from (select C.NUM_CONS, T.LIBELLE_REF_SP from GEN_CONSEILLER C "
                                        "left join REF_SP T on T.NUM_REF_SP = C.NUM_CIVILITE_CONS "
                                        "where C.NUM_CONS between 2 and 5 order by C.NUM_CONS)"))
                  .toString(),
              QStringLiteral("2=Madame,3=Monsieur,4=Madame,5=Monsieur"));
    EXPECT_EQ(firstValue(*demo, QStringLiteral("select count(*) from REF_SP where NUM_REF_SP = 106000")).toInt(), 0);
    // Lower bounds, not exact counts, so the demonstration data can gain contacts without breaking
    // the test.
    EXPECT_GE(firstValue(*demo, QStringLiteral("select count(*) from V_GEN_ADRESSE")).toInt(), 20);
    EXPECT_GE(firstValue(*demo, QStringLiteral("select count(*) from V_ARC_ADRESSE")).toInt(), 3);
    // Commune numbers are text, since 2A004 is not an integer. At least one such number must find
    // its label through the view.
    EXPECT_EQ(firstValue(*demo,
                         QStringLiteral("select count(*) from V_GEN_ADRESSE where NUM_INSEE_COMMUNE_ADR "
                                        "starting with '2A' and COMMUNE_ADR = 'AJACCIO'"))
                      .toInt()
                  > 0,
              true);
}

TEST_F(ContactsSchemaTest, AMembershipGoesWithItsCommuneOrItsIntercommunality)
{
    execute(*database,
            QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM) "
                           "values ('01053', 'BOURG-EN-BRESSE', '01')"));
    execute(*database,
            QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('01004', 'AMBERIEU')"));
    execute(*database,
            QStringLiteral("insert into REF_COM_INTER (NUM_ADM_ICOM, LIBELLE_ICOM) values ('200071751', 'CA')"));
    // Neither insert sends NUM_ICOM. The server gives 1 and 2, and the memberships below rely on
    // these numbers.
    execute(*database, QStringLiteral("insert into REF_COM_INTER (NUM_ADM_ICOM, LIBELLE_ICOM) values ('1', 'SIVOM')"));
    EXPECT_EQ(text(QStringLiteral("select list(NUM_ICOM) from REF_COM_INTER")), QStringLiteral("1,2"));
    // Commune 01053 belongs to 1, and commune 01004 to both 1 and 2: three memberships in all.
    execute(*database, QStringLiteral("insert into LIA_COM_INTER values ('01053', 1)"));
    execute(*database, QStringLiteral("insert into LIA_COM_INTER values ('01004', 1)"));
    execute(*database, QStringLiteral("insert into LIA_COM_INTER values ('01004', 2)"));

    // Takes the single membership of 01053 with it, which leaves 3 - 1 = 2.
    execute(*database, QStringLiteral("delete from REF_COMMUNE where NUM_INSEE_COM = '01053'"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from LIA_COM_INTER")), QStringLiteral("2"));
    // Takes one of the two memberships of 01004 and must leave the one with number 1.
    execute(*database, QStringLiteral("delete from REF_COM_INTER where NUM_ICOM = 2"));
    EXPECT_EQ(text(QStringLiteral("select NUM_INSEE_COM_LIA || '/' || NUM_ICOM_LIA from LIA_COM_INTER")),
              QStringLiteral("01004/1"));
}

TEST_F(ContactsSchemaTest, TheActivityViewLinksLiveContactsToTheirFollowUpTypes)
{
    // Sequence 0 carries the archive flag here and the history copy does not. The activity view
    // must still list the contact, so the flag alone does not exclude it.
    addContact(5, 0, 1, {}, {}, QStringLiteral("EARL"), 1);
    addContact(5, 2, 1, {}, {}, QStringLiteral("EARL ancienne"), 0);
    execute(*database,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                           "values (900001, 900, 'Bio')"));
    // This follow-up ended in 2020 and names sequence 2, the older version of the contact.
    execute(*database,
            QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_CONS_SUIV, "
                           "NUM_ACT_SUIV, NUM_INDIV_SUIV, SEQ_INDIV_SUIV) "
                           "values (date '2020-01-01', date '2020-12-31', 1, 900001, 5, 2)"));
    // No end date, so this one is current. No sequence is given either, and it must lead to the
    // live version, sequence 0.
    execute(*database,
            QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV) values (current_date, 1, 900001, 5)"));
    // One row is expected although the contact has two versions and two follow-ups: contact 5,
    // kind 1, type 900001.
    EXPECT_EQ(text(QStringLiteral("select list(NUM_ADR_LIA || ':' || SOCIETE_ADR_LIA || ':' || NUM_ACTIVITE) "
                                  "from V_LIA_ADR_ACTIVITE")),
              QStringLiteral("5:1:900001"));
    // The past follow-up shows the name of the version it was made for, not today's name.
    EXPECT_EQ(text(QStringLiteral("select NOM_INDIV_SUIV || '/' || LIB_ACT_SUIV from V_GEN_SUIV_PASSE")),
              QStringLiteral("EARL ancienne/Bio"));
    EXPECT_EQ(text(QStringLiteral("select NOM_INDIV_SUIV from V_GEN_SUIV_EN_COURS")), QStringLiteral("EARL"));
    // The view of all follow-ups holds the past one and the current one: 1 + 1 = 2.
    EXPECT_EQ(text(QStringLiteral("select count(*) from V_GEN_SUIV_ALL")), QStringLiteral("2"));
}

TEST_F(ContactsSchemaTest, FollowUpsOfNamesFillingTheirColumnsAreListedCut)
{
    const QString name = QStringLiteral("DE LA TOUR D'AUVERGNE-LAURAGUAIS DU BOIS-GUILLAUME");
    const QString firstName = QStringLiteral("Marie-Anne-Françoise-Josèphe-A");
    // The lengths are 50 + 1 + 30 = 81, one more than the 80 characters shown. If an edit
    // shortened a name the cut would no longer be tested, so the test stops here.
    ASSERT_EQ(name.size() + 1 + firstName.size(), 81);
    addContact(7, 0, 0, name, firstName, {}, 0);
    // The same long name is stored a second time in GEN_CONSEILLER, so the follow-up has two
    // joined names to cut.
    execute(*database, QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (9, ?, ?)"),
            {name, firstName});
    execute(*database,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                           "values (900001, 900, 'Bio')"));
    execute(*database,
            QStringLiteral("insert into GEN_SUIVI_INDIV (DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, NUM_INDIV_SUIV) "
                           "values (current_date, 9, 900001, 7)"));
    // The cut removes the final "A" and keeps the hyphen before it.
    const QString shown = (name + u' ' + firstName).left(80);
    // Reading must give the cut name and not raise a truncation error; one view is checked with
    // the contact's name, the other with the name from GEN_CONSEILLER.
    EXPECT_EQ(text(QStringLiteral("select NOM_INDIV_SUIV from V_GEN_SUIV_EN_COURS")), shown);
    EXPECT_EQ(text(QStringLiteral("select NOM_CONS_SUIV from V_GEN_SUIV_ALL")), shown);
}

} // namespace
