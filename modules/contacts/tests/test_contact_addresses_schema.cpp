// The database side of the contact addresses: the postal text of an address,
// the commune views the lookups read, the secondary addresses a history copy
// takes, and the reattribution of a contact's elements with the right it
// checks inside the database, compared with the application's own check.

#include "core/framework/UGlobalFunction.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <tuple>
#include <gtest/gtest.h>

#include <tuple>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// Failures show the texts compared.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Expected between two lines of a postal text and never after the last one, which is why the
// expected texts are built with join(kCrLf).
const QString kCrLf = QStringLiteral("\r\n");

// Each test works on its own fresh copy of the database, so rows inserted by one test cannot reach
// another. The helpers write plain rows through the fixture's own connection, and the tests then
// read back what the views, procedures and the database's own reactions make of them.
class ContactAddressesSchemaTest : public ::testing::Test {
protected:
    // Without demonstration rows, a test can list a whole view and compare it with exactly the
    // rows it inserted itself, as the commune and contact view tests do.
    void SetUp() override { open(DemoData::Without); }

    // Kept apart from SetUp so that a derived fixture can choose other data without first opening
    // a copy it would throw away.
    void open(DemoData demo)
    {
        // The path is stored before connecting because it outlives this call: the reattribution
        // tests open further connections to the same copy under other accounts.
        path = EmbeddedTestDatabase::freshCopy(demo);
        database = EmbeddedTestDatabase::connect(path);
    }

    // Gives back a single value, so tests that check several rows fold them into one text with
    // list(..., '|') over an ordered subquery.
    QVariant value(const QString& sql, const QVariantList& params = {}) { return firstValue(*database, sql, params); }

    void run(const QString& sql, const QVariantList& params = {}) { execute(*database, sql, params); }

    // Sequence 0 is the live record of a contact and a higher sequence is a history copy of it.
    // EST_SOC_INDIV is fixed at 0, so this adds a person; companies are inserted separately. An
    // empty title or first name is passed as an empty QVariant rather than as a text.
    void addPerson(int number, int sequence, const QVariant& title, const QString& firstName, const QString& name)
    {
        run(QStringLiteral(
                "insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NUM_TITRE_INDIV, "
                "PNOM_INDIV, NOM_INDIV) values (?, ?, 'A035', 0, ?, ?, ?)"),
            {number, sequence, title, firstName.isEmpty() ? QVariant() : firstName, name});
    }

    // Adds a secondary address; the main one lives in the columns of GEN_INDIV itself. An empty
    // addressee is passed as an empty QVariant, which leaves the contact's own name to head the
    // postal text. The values follow the column list, with the category first, not the order of
    // the parameters.
    void addAddress(int number, int sequence, int category, const QString& addressee, const QString& street,
                    const QString& postalCode, const QString& insee)
    {
        run(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, "
                           "IDENTITE_DEST_ADR, NUM_ET_RUE_ADR, COD_POS_ADR, NUM_INSEE_COMMUNE_ADR) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {category, number, sequence, addressee.isEmpty() ? QVariant() : addressee, street, postalCode, insee});
    }

    // The commune itself is updated when its INSEE code already exists, while the postal code is a
    // plain insert, so each call adds one postal code row. The code is an integer here: 01000 has
    // to be given as 1000, since a leading zero in C++ would make the literal octal.
    void addCommune(const QString& insee, const QString& name, int postalCode)
    {
        run(QStringLiteral("update or insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values (?, ?) "
                           "matching (NUM_INSEE_COM)"),
            {insee, name});
        run(QStringLiteral("insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP) values (?, ?)"),
            {insee, postalCode});
    }

    QString postalText(int number, int sequence, int category)
    {
        const QVariant text =
            value(QStringLiteral("select PADRESSE from P_ADRESSE_POSTAL(?, ?, ?)"), {number, sequence, category});
        return text.isValid() ? text.toString() : QStringLiteral("<none>");
    }

    // Location of this test's copy, needed again whenever a second connection is opened on it.
    QString path;
    // The connection the helpers and the checks use, as opposed to the short-lived ones opened
    // under a user's account.
    std::unique_ptr<db::Database> database;
};

// Contact 10 is a person with a main address and two secondary ones, contact 11 a company with
// little more than a street. Together they show which parts make a line and that a part left unset
// makes no blank line.
TEST_F(ContactAddressesSchemaTest, ThePostalTextHasTheAddresseeFirstAndOneLinePerPartThatIsSet)
{
    addCommune(QStringLiteral("35238"), QStringLiteral("RENNES"), 35000);
    addPerson(10, 0, 106001, QStringLiteral("Jean"), QStringLiteral("Martin"));
    // The main address is filled by an update because addPerson sets the name columns only.
    run(QStringLiteral("update GEN_INDIV set IDENTIFICATION_ADR_INDIV = 'Appt 4', RUE_INDIV = '3 rue Haute', "
                       "COD_POS_INDIV = '35000', NUM_INSEE_COMMUNE_INDIV = '35238' where NUM_INDIV = 10"));
    // NOM_INDIV is given the text 'ignored' on purpose: it must not appear, since a company is
    // addressed by RAISON_INDIV. The sequence is left out and the row is still read back as
    // sequence 0.
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, RAISON_INDIV, NOM_INDIV, "
                       "RUE_INDIV) values (11, 'A035', 1, 'SCEA du Pont', 'ignored', 'La Lande')"));
    // With an addressee of its own, this address starts with "Service comptable" and the name
    // Monsieur Jean Martin is left out altogether.
    addAddress(10, 0, 108001, QStringLiteral("Service comptable"), QStringLiteral("BP 12"), QStringLiteral("35000"),
               QStringLiteral("35238"));
    addAddress(10, 0, 108002, {}, QStringLiteral("Hangar"), {}, {});

    // For contact 10 and category -1, title 106001, first name and name give "Monsieur Jean
    // Martin", then come "Appt 4" and "3 rue Haute", and postal code and commune share the last
    // line as "35000 RENNES". The last two cases ask for a category contact 10 lacks and for a
    // contact that does not exist.
    struct Case {
        int number, category;
        QString expected;
    } cases[] = {
        {10, -1, QStringList{"Monsieur Jean Martin", "Appt 4", "3 rue Haute", "35000 RENNES"}.join(kCrLf)},
        {11, -1, QStringList{"SCEA du Pont", "La Lande"}.join(kCrLf)},
        {10, 108001, QStringList{"Service comptable", "BP 12", "35000 RENNES"}.join(kCrLf)},
        // No addressee: the contact itself receives the mail.
        {10, 108002, QStringList{"Monsieur Jean Martin", "Hangar"}.join(kCrLf)},
        {10, 108003, QStringLiteral("<none>")},
        {99, -1, QStringLiteral("<none>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(postalText(c.number, 0, c.category), c.expected) << c.number << " " << c.category;
    // The category defaults to the main address, as the dossier views call it.
    EXPECT_EQ(value(QStringLiteral("select PADRESSE from P_ADRESSE_POSTAL(11, 0)")).toString(), postalText(11, 0, -1));
}

// The last line is the code, a space and the name, 5 + 1 + 45 = 51 characters, so a text variable
// sized for the name alone would be too short for it. Main and secondary addresses are both
// checked.
TEST_F(ContactAddressesSchemaTest, ALongCommuneNameKeepsItsWholePostalLine)
{
    // 45 characters, as long as France's longest commune names.
    const QString commune = QStringLiteral("SAINT-REMY-EN-BOUZEMONT-SAINT-GENEST-ET-ISSON");
    addCommune(QStringLiteral("51513"), commune, 51290);
    addPerson(10, 0, {}, {}, QStringLiteral("Martin"));
    run(QStringLiteral("update GEN_INDIV set COD_POS_INDIV = '51290', NUM_INSEE_COMMUNE_INDIV = '51513' "
                       "where NUM_INDIV = 10"));
    addAddress(10, 0, 108001, {}, QStringLiteral("BP 12"), QStringLiteral("51290"), QStringLiteral("51513"));
    EXPECT_EQ(postalText(10, 0, -1), QStringList({"Martin", "51290 " + commune}).join(kCrLf));
    EXPECT_EQ(postalText(10, 0, 108001), QStringList({"Martin", "BP 12", "51290 " + commune}).join(kCrLf));
    // Two rows are expected, the main address and the one of category 108001.
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_GEN_INDIV_ADRESSE_ALL where NUM_INDIV_ADR = 10")).toInt(),
              2);
}

// The secondary addresses are inserted in reverse, 108002 before 108001, so the expected order has
// to come from ORDER_ADR and not from the order of insertion.
TEST_F(ContactAddressesSchemaTest, TheAddressViewListsTheMainAddressFirstThenTheSecondaryOnesInCategoryOrder)
{
    addPerson(10, 0, {}, {}, QStringLiteral("Martin"));
    addAddress(10, 0, 108002, {}, QStringLiteral("Hangar"), {}, {});
    addAddress(10, 0, 108001, {}, QStringLiteral("BP 12"), {}, {});
    // The inner select sorts before list() joins the rows. The main address appears as category -1
    // even though this contact has no street or postal code set.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_CAT_ADR || ':' || LIB_CAT_ADR, '|') from (select * from "
                                   "V_GEN_INDIV_ADRESSE_ALL where NUM_INDIV_ADR = 10 order by ORDER_ADR)"))
                  .toString(),
              QStringLiteral("-1:Adresse principale|108001:Facturation|108002:Livraison"));
    EXPECT_EQ(
        value(QStringLiteral("select LIB_CAT_ADR from V_GEN_INDIV_ADRESSE where NUM_CAT_ADR = 108002")).toString(),
        QStringLiteral("Livraison"));
}

// Three communes in three departments are added. The first view must show them all, the second one
// just those of the department of the firm's own postal code.
TEST_F(ContactAddressesSchemaTest, TheCommuneViewsGiveTheFiveCharacterCodeAndTheDepartmentViewKeepsItsOwnCodes)
{
    // Sets the department the second view filters on; with 35000 here, 35238 is kept while 01053
    // and 29019 drop out.
    run(QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '35000'"));
    addCommune(QStringLiteral("35238"), QStringLiteral("RENNES"), 35000);
    addCommune(QStringLiteral("01053"), QStringLiteral("BOURG-EN-BRESSE"), 1000);
    addCommune(QStringLiteral("29019"), QStringLiteral("BREST"), 29200);
    // CODE_POSTAL_CHAR restores the leading zero lost in the integer column, so 1000 reads
    // "01000". Sorting by CODE_POSTAL then puts Bourg-en-Bresse first.
    EXPECT_EQ(value(QStringLiteral("select list(CODE_POSTAL_CHAR || ' ' || LIBELLE, '|') from (select * from "
                                   "V_REF_COMMUNE_CODPOST_ALL order by CODE_POSTAL)"))
                  .toString(),
              QStringLiteral("01000 BOURG-EN-BRESSE|29200 BREST|35000 RENNES"));
    EXPECT_EQ(value(QStringLiteral("select list(NUM_INSEE) from V_REF_COMMUNE_CODPOST")).toString(),
              QStringLiteral("35238"));
}

// The order of the calls matters: both addresses must exist on sequence 0 before sequence 12 is
// inserted, because inserting the copy is what makes the database duplicate them. The test itself
// writes no address for sequence 12.
TEST_F(ContactAddressesSchemaTest, AHistoryCopyTakesTheSecondaryAddressesOfTheLiveRecord)
{
    addPerson(10, 0, {}, {}, QStringLiteral("Martin"));
    addAddress(10, 0, 108001, QStringLiteral("Compta"), QStringLiteral("BP 12"), {}, {});
    addAddress(10, 0, 108002, {}, QStringLiteral("Hangar"), {}, {});
    addPerson(10, 12, {}, {}, QStringLiteral("Martin"));
    EXPECT_EQ(value(QStringLiteral("select list(NUM_CAT_ADR || ' ' || NUM_ET_RUE_ADR, '|') from (select * from "
                                   "GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 10 and SEQ_INDIV_ADR = 12 "
                                   "order by NUM_CAT_ADR)"))
                  .toString(),
              QStringLiteral("108001 BP 12|108002 Hangar"));
    // The copy keeps its addresses when the live record changes.
    run(QStringLiteral("update GEN_INDIV_ADRESSE set NUM_ET_RUE_ADR = 'Neuf' where SEQ_INDIV_ADR = 0"));
    // The update touched the rows of sequence 0, so a count of 0 shows that the copy holds rows of
    // its own rather than reading those of the live record.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_INDIV_ADRESSE where SEQ_INDIV_ADR = 12 "
                                   "and NUM_ET_RUE_ADR = 'Neuf'"))
                  .toInt(),
              0);
}

// This view puts the name before the first name, "Madame Le Goff Anne", whereas the postal text
// has the first name first. A person with neither title nor first name gives the bare name,
// without stray spaces.
TEST_F(ContactAddressesSchemaTest, TheContactViewDescribesEachKindInOneLine)
{
    addPerson(10, 0, 106002, QStringLiteral("Anne"), QStringLiteral("Le Goff"));
    addPerson(12, 0, {}, {}, QStringLiteral("Seul"));
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, RAISON_INDIV) "
                       "values (11, 'A035', 1, 'SCEA du Pont')"));
    EXPECT_EQ(value(QStringLiteral("select list(ADRESSE1_INDIV, '|') from (select * from V_GEN_INDIV_SOC_ALL "
                                   "order by NUM_INDIV)"))
                  .toString(),
              QStringLiteral("Madame Le Goff Anne|SCEA du Pont|Seul"));
}

// ---------------------------------------------------------------- reattribution

class ReattributionTest : public ContactAddressesSchemaTest {
protected:
    // The source exists as live record 0 and as history copy 3, the target as a live record alone.
    // The tests rely on this: rows on 9001/0 must end on 9002/0 and rows on 9001/3 must stay.
    static constexpr int Source = 9001;
    static constexpr int Target = 9002;

    // Replaces the base SetUp without calling it, so the database is opened once, with the
    // demonstration data the rights rows below belong to.
    void SetUp() override
    {
        // The demonstration users and groups.
        open(DemoData::With);
        // The supervisor, a user with the right through one of his two groups
        // (the administrators), one whose group gives it at level 1 only, one
        // whose group gives it not at all, one in no group.
        run(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1, MODIF_GROUP_DR = 0 "
                           "where NUM_GROUP_DR = 4 and ID_GROUP_DR = 'ADMIN_INDIV'"));
        // Leaves user 5 without any group, the case where the rights check finds no row at all.
        run(QStringLiteral("delete from LIA_CONS_GRP where NUM_CONS_LIA = 5"));
        // Server accounts are compared without regard to case.
        run(QStringLiteral("update GEN_CONSEILLER set NICKNAME_CONS = 'tam_0_2' where NUM_CONS = 2"));
        // reattribute() connects with the role USERRUO, so each account must hold it first.
        // Otherwise a refusal could come from the missing role and say nothing about the
        // ADMIN_INDIV right.
        for (int user = 1; user <= 5; ++user)
            run(QStringLiteral("grant USERRUO to TAM_0_%1").arg(user));
        // Sequence 3 needs its own contact row, which the dossiers, requests and tasks tied to a
        // history copy refer to.
        addPerson(Source, 0, {}, {}, QStringLiteral("Source"));
        addPerson(Source, 3, {}, {}, QStringLiteral("Source"));
        addPerson(Target, 0, {}, {}, QStringLiteral("Cible"));
    }

    // The date, the user and the activity are the same for every dossier, so two dossiers differ
    // just in their number and in the contact record they point at.
    void addDossier(int number, int contact, int sequence)
    {
        run(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (?, current_date, 1, 900001, ?, ?)"),
            {number, contact, sequence});
    }

    // A table of this database only, with a reattribution procedure of its
    // own, as an area of a later range writes one.
    void addTestArea()
    {
        // The primary key over user and contact is the point of this table: a user who holds both
        // source and target would break it if the source row were simply renumbered.
        run(QStringLiteral("create table ZT_FAVORI (NUM_CONS integer not null, NUM_INDIV integer not null, "
                           "constraint PK_ZT_FAVORI primary key (NUM_CONS, NUM_INDIV))"));
        // The delete has to come first. User 2 holds 9001 and 9002, so his 9001 row is removed;
        // then the update turns user 1's 9001 into 9002. Nothing registers the procedure here
        // beyond its name and the grants below, and the general procedure is still expected to run
        // it.
        run(QStringLiteral(
            "create procedure P_REATTRIB_INDIV_ZTEST (PNUM_INDIV_FROM integer, PNUM_INDIV_TO integer) as begin "
            "delete from ZT_FAVORI F where F.NUM_INDIV = :PNUM_INDIV_FROM and exists (select 1 from ZT_FAVORI T "
            "where T.NUM_CONS = F.NUM_CONS and T.NUM_INDIV = :PNUM_INDIV_TO); "
            "update ZT_FAVORI set NUM_INDIV = :PNUM_INDIV_TO where NUM_INDIV = :PNUM_INDIV_FROM; end"));
        // The rights on the table go to the procedure itself, so the user who starts the
        // reattribution needs no right to change ZT_FAVORI.
        run(QStringLiteral("grant select, update, delete on ZT_FAVORI to procedure P_REATTRIB_INDIV_ZTEST"));
        // The general procedure is the one granted execution here, not the role, which keeps the
        // area procedure from being a way round the rights check.
        run(QStringLiteral("grant execute on procedure P_REATTRIB_INDIV_ZTEST to procedure P_GEN_REATTRIB_INDIV"));
        run(QStringLiteral("grant select on ZT_FAVORI to role USERRUO"));
    }

    // The name goes into both NOM_INDIV and RAISON_INDIV, so one helper serves the three kinds
    // used below: 0 for a person, 1 for a company and 2 for a group.
    void addContact(int number, int sequence, int kind, const QString& name)
    {
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                           "RAISON_INDIV) values (?, ?, 'A035', ?, ?, ?)"),
            {number, sequence, kind, name, name});
    }

    // One sequence is used for both ends, so a link in a history copy joins copy 3 of the member
    // to copy 3 of the company.
    void linkToCompany(int member, int company, int sequence, int type)
    {
        run(QStringLiteral("insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, SEQ_INDIV_LIA, SEQ_SOC_LIA, "
                           "TYP_LIA) values (?, ?, ?, ?, ?)"),
            {member, company, sequence, sequence, type});
    }

    // As with companies, both ends share the sequence. The group is bound first, following the
    // column list, although it is the second parameter.
    void linkToGroup(int member, int group, int sequence)
    {
        run(QStringLiteral("insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA, SEQ_GRP_LIA, SEQ_INDIV_LIA) "
                           "values (?, ?, ?, ?)"),
            {group, member, sequence, sequence});
    }

    // The source as a member of a company (twice, once with a role the
    // target also has there, once in a copy), as the company of a member and
    // of the target, as a group member and as the group of a member.
    void addLinks()
    {
        addContact(8010, 0, 1, QStringLiteral("SCEA du Pont"));
        // Company copy 3 exists to be the other end of the source's link in sequence 3.
        addContact(8010, 3, 1, QStringLiteral("SCEA du Pont"));
        addContact(8011, 0, 2, QStringLiteral("CUMA"));
        addContact(8012, 0, 0, QStringLiteral("Membre"));
        addContact(8013, 0, 0, QStringLiteral("Autre"));
        // Of these two roles, 101001 is new to the target and moves, while 101002 would duplicate
        // the link the target gets on the next line and must go.
        linkToCompany(Source, 8010, 0, 101001);
        linkToCompany(Source, 8010, 0, 101002);
        linkToCompany(Target, 8010, 0, 101002);
        linkToCompany(Source, 8010, 3, 101001);
        linkToCompany(8012, Source, 0, 101001);
        // Once the source becomes the target, this link would tie 9002 to itself, so it is
        // expected to vanish instead of moving.
        linkToCompany(Target, Source, 0, 101003);
        linkToGroup(Source, 8011, 0);
        linkToGroup(8013, 8011, 0);
        linkToGroup(8012, Source, 0);
    }

    // Letters concerning the source: one it shares with the target on the
    // same dossier (its link goes), one with another dossier (it moves), one
    // of its own it also sent, and one sent by a history copy (it stays).
    void addLetters()
    {
        // The dossier comes first because the link of letter 9202 below refers to it. Its number
        // must stay clear of those the calling test adds, 9100 to 9102.
        addDossier(9103, Source, 0);
        // Number, type and the sequence of the source as sender, with nullptr for a letter the
        // source did not send. Texts are used so that "no sender" stays distinct from sequence 0,
        // the live record.
        const char* letters[][3] = {
            {"9201", "S", nullptr}, {"9202", "E", nullptr}, {"9203", "S", "0"}, {"9204", "E", "3"}};
        for (const auto& letter : letters)
            run(QStringLiteral("insert into GEN_COURRIER (NUM_COU, TYPE_COU, NUM_EXPEDITEUR_COU, SEQ_EXPEDITEUR_COU) "
                               "values (?, ?, ?, ?)"),
                {QString::fromLatin1(letter[0]).toInt(), QString::fromLatin1(letter[1]),
                 letter[2] ? QVariant(Source) : QVariant(),
                 letter[2] ? QVariant(QString::fromLatin1(letter[2]).toInt()) : QVariant(0)});
        // The third number is the dossier, with 0 passed as an empty value. On letter 9201 both
        // links lack a dossier and count as the same, so one remains. On 9202 the source has
        // dossier 9103 and the target none, so both remain after the move.
        const int links[][3] = {
            {9201, Source, 0}, {9201, Target, 0}, {9202, Source, 9103}, {9202, Target, 0}, {9203, Source, 0}};
        for (const auto& link : links)
            run(QStringLiteral("insert into LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU, SEQ_INDIV_COU, NUM_SUIV_COU) "
                               "values (?, ?, 0, ?)"),
                {link[0], link[1], link[2] ? QVariant(link[2]) : QVariant()});
    }

    // Runs the reattribution on an attachment of the user's own account, as
    // the card does, and commits it.
    void reattribute(const QString& account, int from, int to)
    {
        // A separate connection is needed because the right is checked against the account that is
        // connected, and the fixture's own connection is not one of the users. It closes when the
        // function returns.
        auto asUser = EmbeddedTestDatabase::connect(path, account, QStringLiteral("USERRUO"));
        execute(*asUser, QStringLiteral("execute procedure P_GEN_REATTRIB_INDIV(?, ?)"), {from, to});
    }

    // The database's message when it refuses, empty when the run went through.
    QString refusalOf(const QString& account)
    {
        // The message is returned rather than a plain yes or no, so callers can look for
        // ADMIN_INDIV in it and tell a refusal for lack of the right from another database error.
        // Other exceptions pass through and fail the test.
        try {
            reattribute(account, Source, Target);
        } catch (const db::DatabaseError& error) {
            return error.message();
        }
        return {};
    }

    // Converts whatever the query yields to text, so numbers, counts and joined lists can sit in
    // one table of expected strings.
    QString contactOf(const QString& sql) { return value(sql).toString(); }
};

// The rows for each table are prepared first, then a single reattribution moves them, and the
// cases read every table afterwards. Where a table records the sequence, one row usually belongs
// to the live source and another to its copy 3, to show that only the former moves.
TEST_F(ReattributionTest, EveryTableThatPointsAtContactsMovesTheRowsOfTheLiveSource)
{
    addTestArea();
    addDossier(9100, Source, 0);
    addDossier(9101, Source, 3);
    addDossier(9102, Target, 0);
    // User 1 holds the source alone and user 2 holds both contacts, which gives the area procedure
    // one row to move and one to delete. The result is "1>9002|2>9002".
    run(QStringLiteral("insert into ZT_FAVORI (NUM_CONS, NUM_INDIV) values (1, ?)"), {Source});
    run(QStringLiteral("insert into ZT_FAVORI (NUM_CONS, NUM_INDIV) values (2, ?)"), {Source});
    run(QStringLiteral("insert into ZT_FAVORI (NUM_CONS, NUM_INDIV) values (2, ?)"), {Target});
    addLinks();
    // Requests and documents of the live source, of a history copy and of the target.
    for (const auto& [request, contact, sequence] : {std::tuple{9200, Source, 0}, {9201, Source, 3}, {9202, Target, 0}})
        run(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, MOTIF_TEL, NUM_INDIV_TEL, SEQ_INDIV_TEL) "
                           "values (?, 'Demande', ?, ?)"),
            {request, contact, sequence});
    run(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_INDIV_DOC, LIBELLE_DOC) values (9300, ?, 'a.pdf')"),
        {Source});
    // This document hangs on request 9200 and names no contact. The request moves to the target,
    // and the document must follow through it without being given a contact number.
    run(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_APPEL_DOC, LIBELLE_DOC) values (9301, 9200, 'b.pdf')"));
    for (const auto& [document, sequence] : {std::pair{9200, 0}, std::pair{9201, 3}})
        run(QStringLiteral("insert into FAC_COMMANDE (NUM_COM, TYPE_COM, NUM_INDIV_COM, SEQ_INDIV_COM, DATE_CRE_COM, "
                           "DATE_MOD_COM) values (?, 4, ?, ?, current_timestamp, current_timestamp)"),
            {document, Source, sequence});
    // Adds dossier 9103 as well as the letters, so it must run before the reattribution like the
    // other preparation.
    addLetters();
    for (const auto& [task, contact, sequence] :
         {std::tuple{9200, int(Source), 0}, std::tuple{9201, int(Source), 3}, std::tuple{9202, int(Target), 0}})
        run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                           "NUM_INDIV_TAC, SEQ_INDIV_TAC) values (?, 'Appeler', 2, 1, ?, ?)"),
            {task, contact, sequence});

    reattribute(QStringLiteral("TAM_0_1"), Source, Target);

    // The queries on numbered rows filter by number to leave demonstration rows out. Those on
    // company links, group links and ZT_FAVORI read the whole table, so any link added to the
    // fixture changes their expected text.
    struct Case {
        const char* what;
        QString query;
        QString expected;
    } cases[] = {
        {"a dossier of the live record moves",
         QStringLiteral("select NUM_INDIV_SUIV || '/' || SEQ_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9100"),
         QStringLiteral("9002/0")},
        {"a dossier tied to a history copy stays",
         QStringLiteral("select NUM_INDIV_SUIV || '/' || SEQ_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9101"),
         QStringLiteral("9001/3")},
        {"the target's own dossier stays",
         QStringLiteral("select NUM_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9102"), QStringLiteral("9002")},
        {"the test area's procedure ran",
         QStringLiteral("select list(NUM_CONS || '>' || NUM_INDIV, '|') from (select * from ZT_FAVORI "
                        "order by NUM_CONS, NUM_INDIV)"),
         QStringLiteral("1>9002|2>9002")},
        {"the live source's company links move; one the target has, or one to itself, goes",
         QStringLiteral("select list(NUM_INDIV_LIA || '>' || NUM_SOC_LIA || '/' || SEQ_INDIV_LIA || '/' || "
                        "SEQ_SOC_LIA || ':' || TYP_LIA, '|') from (select * from LIA_INDIV_SOC "
                        "order by NUM_INDIV_LIA, NUM_SOC_LIA, SEQ_INDIV_LIA, SEQ_SOC_LIA, TYP_LIA)"),
         QStringLiteral("8012>9002/0/0:101001|9001>8010/3/3:101001|9002>8010/0/0:101001|9002>8010/0/0:101002")},
        {"the live source's group links move, as member and as group",
         QStringLiteral("select list(NUM_GRP_LIA || '>' || NUM_INDIV_LIA || '/' || SEQ_INDIV_LIA, '|') from "
                        "(select * from LIA_INDIV_GROUP order by NUM_GRP_LIA, NUM_INDIV_LIA, SEQ_INDIV_LIA)"),
         QStringLiteral("8011>8013/0|8011>9002/0|9002>8012/0")},
        {"the live source's requests move, one of a history copy stays",
         QStringLiteral("select list(NUM_APPEL_TEL || '>' || NUM_INDIV_TEL || '/' || SEQ_INDIV_TEL, '|') from "
                        "(select * from GEN_APPEL_TEL where NUM_APPEL_TEL >= 9200 order by NUM_APPEL_TEL)"),
         QStringLiteral("9200>9002/0|9201>9001/3|9202>9002/0")},
        {"the live source's documents move, a request's document stays on its request",
         QStringLiteral(
             "select list(NUM_DOC || '>' || coalesce(NUM_INDIV_DOC || '/' || SEQ_INDIV_DOC, 'T' || "
             "NUM_APPEL_DOC), '|') from (select * from GEN_SUIVI_DOC where NUM_DOC >= 9300 order by NUM_DOC)"),
         QStringLiteral("9300>9002/0|9301>T9200")},
        {"the live source's sales documents move, one saved with a history copy stays",
         QStringLiteral("select list(NUM_COM || '>' || NUM_INDIV_COM || '/' || SEQ_INDIV_COM, '|') from "
                        "(select * from FAC_COMMANDE where NUM_COM >= 9200 order by NUM_COM)"),
         QStringLiteral("9200>9002/0|9201>9001/3")},
        {"the live source's letters move; a link the target has to the same letter and dossier goes",
         QStringLiteral(
             "select list(NUM_COU || '>' || NUM_INDIV_COU || '/' || coalesce(NUM_SUIV_COU, 0), '|') from "
             "(select * from LIA_INDIV_COURRIER where NUM_COU > 9200 order by NUM_COU, NUM_INDIV_COU, NUM_SUIV_COU)"),
         QStringLiteral("9201>9002/0|9202>9002/0|9202>9002/9103|9203>9002/0")},
        {"the live source's letters as sender move, a history copy's stay",
         QStringLiteral("select list(NUM_COU || '>' || coalesce(NUM_EXPEDITEUR_COU, 0), '|') from "
                        "(select * from GEN_COURRIER where NUM_COU > 9200 order by NUM_COU)"),
         QStringLiteral("9201>0|9202>0|9203>9002|9204>9001")},
        {"the tasks about the live source move, one about a history copy stays",
         QStringLiteral("select list(NUM_TAC || '>' || NUM_INDIV_TAC || '/' || SEQ_INDIV_TAC, '|') from "
                        "(select * from GEN_TACHE where NUM_TAC > 9000 order by NUM_TAC)"),
         QStringLiteral("9200>9002/0|9201>9001/3|9202>9002/0")},
        {"the contacts themselves stay",
         QStringLiteral("select list(NUM_INDIV || '/' || SEQ_INDIV, '|') from (select * from GEN_INDIV "
                        "where NUM_INDIV > 9000 order by NUM_INDIV, SEQ_INDIV)"),
         QStringLiteral("9001/0|9001/3|9002/0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contactOf(c.query), c.expected) << c.what;
}

// The dossier tables share one layout, differing in the table name and the suffix of the columns,
// so the same three rows and the same check serve all seven.
TEST_F(ReattributionTest, TheDossierOfEachKindOfTheLiveSourceMoves)
{
    // The suffix completes the column names: JA gives NUM_DOSSIER_JA, NUM_INDIV_JA and
    // SEQ_INDIV_JA. It does not always follow from the table name, as PPP_DOSSIER with 3P shows.
    const struct {
        const char* table;
        const char* suffix;
    } kinds[] = {{"JA_DOSSIER", "JA"},   {"CAD_DOSSIER", "CAD"}, {"RDI_DOSSIER_CED", "CED"}, {"RDI_DOSSIER_CDT", "CDT"},
                 {"ENT_DOSSIER", "ENT"}, {"MAE_DOSSIER", "MAE"}, {"PPP_DOSSIER", "3P"}};
    for (const auto& kind : kinds) {
        const QString table = QLatin1String(kind.table);
        const QString s = QLatin1String(kind.suffix);
        // The live source's dossier, one of a history copy, and the target's own.
        for (const auto& [number, contact, sequence] :
             {std::tuple{9101, int(Source), 0}, {9102, int(Source), 3}, {9103, int(Target), 0}})
            run(QStringLiteral("insert into %1 (NUM_DOSSIER_%2, NUM_INDIV_%2, SEQ_INDIV_%2) values (?, ?, ?)")
                    .arg(table, s),
                {number, contact, sequence});
    }
    // Called once, after all the tables are filled, so one run has to reach every kind.
    reattribute(QStringLiteral("TAM_0_1"), Source, Target);
    for (const auto& kind : kinds) {
        const QString table = QLatin1String(kind.table);
        const QString s = QLatin1String(kind.suffix);
        // 9101 was on the live source and moves, 9102 stays on copy 3, and 9103 was the target's
        // from the start. The table name is printed on failure because the expected text is the
        // same for each kind.
        EXPECT_EQ(
            contactOf(QStringLiteral("select list(NUM_DOSSIER_%2 || '>' || NUM_INDIV_%2 || '/' || SEQ_INDIV_%2, "
                                     "'|') from (select * from %1 where NUM_DOSSIER_%2 > 9100 order by NUM_DOSSIER_%2)")
                          .arg(table, s)),
            QStringLiteral("9101>9002/0|9102>9001/3|9103>9002/0"))
            << kind.table;
    }
}

// On list 9500 source and target are both members, so moving the source's row would enter the
// target twice. On 9501 the live membership moves and that of copy 3 stays.
TEST_F(ReattributionTest, TheSourcesMailingListMembershipsMoveAndOneTheTargetAlreadyHasGoes)
{
    for (int list : {9500, 9501})
        run(QStringLiteral(
                "insert into GEN_PUB_CAT (NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB) values (?, 1, 'L', 2)"),
            {list});
    for (const auto& [list, contact, sequence] :
         {std::tuple{9500, Source, 0}, {9500, Target, 0}, {9501, Source, 0}, {9501, Source, 3}})
        run(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET) values (?, ?, ?)"),
            {list, contact, sequence});
    reattribute(QStringLiteral("TAM_0_1"), Source, Target);
    EXPECT_EQ(contactOf(QStringLiteral("select list(NUM_PUB_PDET || '>' || NUM_ADR_PDET || '/' || SEQ_ADR_PDET, '|') "
                                       "from (select * from GEN_PUB_DETAIL where NUM_PUB_PDET >= 9500 "
                                       "order by NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET)")),
              QStringLiteral("9500>9002/0|9501>9001/3|9501>9002/0"));
}

// Source and target are the same contact, and the run must end without an error and without
// touching a row.
TEST_F(ReattributionTest, EqualNumbersChangeNothing)
{
    addTestArea();
    addDossier(9100, Source, 0);
    run(QStringLiteral("insert into ZT_FAVORI (NUM_CONS, NUM_INDIV) values (1, ?)"), {Source});
    reattribute(QStringLiteral("TAM_0_1"), Source, Source);
    EXPECT_EQ(contactOf(QStringLiteral("select NUM_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9100")),
              QStringLiteral("9001"));
    // This count is the sharper check. With equal numbers, the delete in the test area's procedure
    // would find each row to be its own duplicate and remove it, so the 1 shows that the area
    // procedures are not run at all.
    EXPECT_EQ(contactOf(QStringLiteral("select count(*) from ZT_FAVORI")), QStringLiteral("1"));
}

// Account TAM_0_1 is the supervisor, whom the general procedure admits. The refusal therefore
// concerns the direct call and not a missing ADMIN_INDIV right.
TEST_F(ReattributionTest, AnAreaProcedureCalledDirectlyByAUserIsRefused)
{
    addDossier(9100, Source, 0);
    EXPECT_THROW(execute(*EmbeddedTestDatabase::connect(path, QStringLiteral("TAM_0_1"), QStringLiteral("USERRUO")),
                         QStringLiteral("execute procedure P_REATTRIB_INDIV_DOSSIERS(9001, 9002)")),
                 db::DatabaseError);
    // The dossier must still be on the source, so the call was stopped before it changed anything.
    EXPECT_EQ(contactOf(QStringLiteral("select NUM_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 9100")),
              QStringLiteral("9001"));
}

// The same users are put to the application's AllowAccess and to the database procedure, and both
// must give the expected answer. A change to the rule on one side alone makes this test fail.
TEST_F(ReattributionTest, TheDatabaseAdmitsExactlyTheUsersTheApplicationsRightsCheckAdmits)
{
    // The application object opens its own connection to the same copy, so it reads the rights
    // rows that SetUp changed.
    TGlobalFunction functions;
    functions.DBBrelac->setDatabaseName(path);
    // An assertion that ends the test, since without this connection the AllowAccess results below
    // would mean nothing.
    ASSERT_TRUE(functions.ConnectDataBase(QStringLiteral("SYSDBA"), QString()));

    struct Case {
        int user;
        const char* holds;
        bool admitted;
    } cases[] = {
        {1, "the supervisor", true}, {2, "level 2 through one of two groups", true},
        {4, "level 1 only", false},  {3, "a row with the flags 0", false},
        {5, "no row", false},
    };
    // Raised before each use, so the five users get dossiers 9201 to 9205. Each needs a new one on
    // the source, because an admitted run has moved the previous one to the target.
    int dossier = 9200;
    for (const Case& c : cases) {
        // Level 2 is the level the reattribution demands, so user 4, who has level 1, must be
        // turned down here just as by the procedure.
        EXPECT_EQ(functions.AllowAccess(QStringLiteral("ADMIN_INDIV"), 2, c.user), c.admitted) << c.holds;
        addDossier(++dossier, Source, 0);
        const QString account = QStringLiteral("TAM_0_%1").arg(c.user);
        const QString refusal = refusalOf(account);
        if (c.admitted)
            EXPECT_EQ(refusal, QString()) << c.holds;
        else
            EXPECT_TRUE(refusal.contains(QStringLiteral("ADMIN_INDIV"))) << c.holds << ": " << refusal.toStdString();
        // The message alone is not enough: an admitted user must really have moved the dossier to
        // 9002, and a refused one must have left it on 9001.
        EXPECT_EQ(
            value(QStringLiteral("select NUM_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = ?"), {dossier}).toInt(),
            c.admitted ? Target : Source)
            << c.holds;
    }
    // An account that is no user's is refused as well.
    run(QStringLiteral("grant USERRUO to NOBODY"));
    // NOBODY is given the role so that the connection itself is not what fails. The refusal must
    // name ADMIN_INDIV, as it does for a known user without the right.
    EXPECT_TRUE(refusalOf(QStringLiteral("NOBODY")).contains(QStringLiteral("ADMIN_INDIV")));
}

} // namespace
