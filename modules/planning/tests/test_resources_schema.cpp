// The database side of invitations, resources and reservations on the shipped
// schema: the invited adviser's copy of an element, the invitations' view, the
// reservation numbers, derived columns and history, the reservations' part of a
// reattribution, and the planning's four alert domains alone and through the
// alerts' dispatcher.

#include "core/framework/UCurrentUser.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <QDateTime>

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// GoogleTest calls this when a QString comparison fails, so the message shows readable text. It
// stays in the global namespace, beside QString, because argument-dependent lookup would not find
// it in the unnamed namespace below.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture for each test, so each one works on its own copy of the database
// and can reuse numbers such as 10 or 1 without clashing. Tests write plain rows through the
// helpers, then read back what the triggers, views and procedures made of them.
class ResourcesSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy comes without demo data because several tests count whole tables or read a view
        // with no filter; a row already there would change their results.
        path = EmbeddedTestDatabase::freshCopy(DemoData::Without);
        database = EmbeddedTestDatabase::connect(path);
        // Advisers 2 to 5 get predictable names, so the full names the views build can be written
        // out in the expectations: adviser 2 reads "NOM2 Prénom".
        for (int adviser : {2, 3, 4, 5})
            run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                               "values (?, ?, 'Prénom', 1)"),
                {adviser, QStringLiteral("NOM%1").arg(adviser)});
    }

    // One call yields one value, so expectations over several columns or rows fold them in SQL
    // with || and list(). In SQL a null operand makes the whole concatenation null, hence the
    // coalesce around columns that may be empty.
    QVariant value(const QString& sql, const QVariantList& params = {}) { return firstValue(*database, sql, params); }
    void run(const QString& sql, const QVariantList& params = {}) { execute(*database, sql, params); }

    // The caller chooses the number, which then serves as the key in later statements. The label
    // is fixed to 'Réunion', and the expectations on copies, views and alerts read that text back.
    void addElement(int number, int adviser, const QDateTime& start, const QDateTime& end)
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, DATE_CRE_PLAN) "
                           "values (?, ?, ?, ?, 920001, 'Réunion', current_timestamp)"),
            {number, adviser, start, end});
    }

    // The label is derived from the number, so resource 1 reads "Ressource 1". A responsible of 0
    // is written as a typed null, meaning none. The three flags go to RESERVATION_RES,
    // RESA_RESP_ALERT_RES and RESA_RESP_VALID_RES, in the order of the parameters.
    void addResource(int number, int type, int responsible = 0, int validation = 0, int toResponsibleOnly = 0,
                     int validByResponsibleOnly = 0)
    {
        run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, NUM_RESP_RES, "
                           "RESERVATION_RES, RESA_RESP_ALERT_RES, RESA_RESP_VALID_RES) values (?, ?, ?, ?, ?, ?, ?)"),
            {number, QStringLiteral("Ressource %1").arg(number), type,
             responsible ? QVariant(responsible) : QVariant(QMetaType::fromType<int>()), validation, toResponsibleOnly,
             validByResponsibleOnly});
    }

    // The insert leaves NUM_PLAN_RES out and gets the number the schema gave through the returning
    // clause, which is why it goes through value() and not run(). The requester is also written as
    // the last modifier, and the state is null unless the caller passes one.
    int addReservation(int resource, int requester, const QString& start, const QString& end,
                       const QVariant& state = QVariant(QMetaType::fromType<int>()))
    {
        return value(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_GEN_RES, NUM_CONS_RES, DATE_DEB_PLAN_RES, "
                                    "DATE_FIN_PLAN_RES, NUM_STATUT_RESERVATION_RES, NUM_CONS_MODIF_RES) "
                                    "values (?, ?, ?, ?, ?, ?) returning NUM_PLAN_RES"),
                     {resource, requester, start, end, state, requester})
            .toInt();
    }

    // The alert numbers (line 11) a user gets from one domain, in order.
    QString alerts(const QString& domain, int user)
    {
        // The procedure's name is put in with arg() because SQL cannot take it as a parameter; the
        // user is bound. Sorting in the inner select gives list() its order. With no alert list()
        // is null, which becomes an empty string and equals the QString() the tests expect.
        return value(QStringLiteral("select list(ORIGIN_NUM_FICHE_ALERT, ',') from "
                                    "(select ORIGIN_NUM_FICHE_ALERT from %1(?) order by ORIGIN_NUM_FICHE_ALERT)")
                         .arg(domain),
                     {user})
            .toString();
    }

    // Puts one adviser in a new group that may see FIC_RESSOURCE and, with modify at 1, also
    // change it. The rights are set by an update, so the group's FIC_RESSOURCE row has to exist
    // once the group is inserted; without a match nothing would be granted.
    void grantRight(int group, int adviser, int modify)
    {
        run(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (?, 'Groupe')"), {group});
        run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, ?)"), {adviser, group});
        run(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1, MODIF_GROUP_DR = ? "
                           "where NUM_GROUP_DR = ? and ID_GROUP_DR = 'FIC_RESSOURCE'"),
            {modify, group});
    }

    QString path;
    std::unique_ptr<db::Database> database;
};

} // namespace

TEST_F(ResourcesSchemaTest, AcceptingCopiesTheOrganisersElementOnceForTheInvitedAdviser)
{
    // The connection acts for adviser 3 through the whole test, including the later calls that
    // name adviser 4 as the one to copy for.
    CurrentUser::attach(*database, 3);
    addElement(10, 2, QDateTime(QDate(2011, 3, 14), QTime(9, 30)), QDateTime(QDate(2011, 3, 14), QTime(11, 15)));
    // Both columns are filled on the organiser's element so that the 0 and the '-' expected on the
    // copy prove they are not carried over.
    run(QStringLiteral("update GEN_PLANNING set VEH_PLAN = 1, LIBELLE_INVIT_PLAN = 'Venez' where NUM_PLAN = 10"));
    run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (10, 3)"));
    // NUM_INVIT_PLAN links a copy to the element it came from. Since list() joins all matching
    // rows, a second copy would lengthen the text, and the same query therefore checks both the
    // content and that there is only one.
    const QString copy = QStringLiteral(
        "select list(NUM_CONS_PLAN || '|' || DATE_TIME_DEB_PLAN || '|' || DATE_TIME_FIN_PLAN || '|' || LIBELLE_PLAN "
        "|| '|' || VEH_PLAN || '|' || coalesce(LIBELLE_INVIT_PLAN, '-')) from GEN_PLANNING where NUM_INVIT_PLAN = 10");
    const QString expected = QStringLiteral("3|2011-03-14 09:30:00.0000|2011-03-14 11:15:00.0000|Réunion|0|-");

    run(QStringLiteral("execute procedure P_PLAN_PAST_INVIT(10, null, 3)"));
    EXPECT_EQ(value(copy).toString(), expected);
    // Accepting again after a refusal calls the copy again: his element stands, no second one.
    run(QStringLiteral("execute procedure P_PLAN_PAST_INVIT(10, null, 3)"));
    EXPECT_EQ(value(copy).toString(), expected);
    // The organiser still has exactly one element, so the copies went to the invited adviser and
    // left nothing extra in the organiser's planning.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_PLANNING where NUM_CONS_PLAN = 2")).toInt(), 1);

    // The copy's number is generated, so the expected text reads it from the table. This has to
    // come before adviser 4 gets a copy, while a single element is linked to number 10.
    EXPECT_EQ(
        value(QStringLiteral("select NUM_PLAN_CONS_INVIT || '|' || DATE_TIME_DEB_PLAN_INVIT || '|' || "
                             "FULL_NOM_CONS_ORGA_INVIT || '|' || LIBELLE_INVIT_PLAN || '|' || FULL_NOM_CONS_INVIT "
                             "from V_GEN_PLANNING_INVIT where NUM_PLAN_INVIT = 10 and NUM_CONS_INVIT = 3"))
            .toString(),
        value(QStringLiteral("select NUM_PLAN from GEN_PLANNING where NUM_INVIT_PLAN = 10")).toString()
            + QStringLiteral("|2011-03-14 09:30:00.0000|NOM2 Prénom|Venez|NOM3 Prénom"));

    // A given date moves the copy, keeping the length; an unknown element copies nothing.
    run(QStringLiteral("execute procedure P_PLAN_PAST_INVIT(10, '2011-03-15 14:00:00', 4)"));
    // The original runs from 9:30 to 11:15, which is 1 h 45; a copy starting at 14:00 therefore
    // ends at 15:45.
    EXPECT_EQ(value(QStringLiteral("select DATE_TIME_FIN_PLAN from GEN_PLANNING where NUM_CONS_PLAN = 4")).toString(),
              QStringLiteral("2011-03-15T15:45:00.000"));
    run(QStringLiteral("execute procedure P_PLAN_PAST_INVIT(999, null, 4)"));
    // Three elements are the organiser's and the copies of advisers 3 and 4. The call for number
    // 999 raised no error and added no row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_PLANNING")).toInt(), 3);
}

TEST_F(ResourcesSchemaTest, TheInvitationStatusReadsAsTheInvitationGridShowsIt)
{
    addElement(10, 2, QDateTime(QDate(2011, 3, 14), QTime(9, 0)), QDateTime(QDate(2011, 3, 14), QTime(10, 0)));
    // The first pair names its type because the bare braces after it give the compiler nothing to
    // deduce from. Each adviser gets a different answer, and sorting the view by adviser puts the
    // labels in the order 0, 1, 2.
    for (auto [adviser, accept] : {std::pair{3, 0}, {4, 1}, {5, 2}})
        run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT, ACCEPT_INVIT) "
                           "values (10, ?, ?)"),
            {adviser, accept});
    EXPECT_EQ(value(QStringLiteral("select list(LIB_ACCEPT_INVIT, ',') from "
                                   "(select LIB_ACCEPT_INVIT from V_GEN_PLANNING_INVIT order by NUM_CONS_INVIT)"))
                  .toString(),
              QStringLiteral("En cours,Acceptée,Réfusée"));
}

// Fills every source the view draws a name from, then reads all the derived columns in one row.
TEST_F(ResourcesSchemaTest, AReservationWrittenWithoutNumberTakesOneAndItsViewDerivesItsNames)
{
    run(QStringLiteral("insert into APP_ENTREPRISE_ANTENNE (NUM_ANT, NOM_ANT) values (7, 'Site Nord')"));
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                       "PNOM_INDIV) values (500, 0, 'A035', 0, 'DURAND', 'Paul')"));
    // This note sits on the reservation type used below, and the view has to return it as
    // OBS_NUM_TYPE_RES.
    run(QStringLiteral("update REF_SP set OBS_REF_SP = '255' where NUM_REF_SP = 928001"));
    addResource(1, 927001, 4);
    run(QStringLiteral("update GEN_RESSOURCE set NUM_ANTENNE_RES = 7 where NUM_RES = 1"));
    addElement(10, 2, QDateTime(QDate(2011, 3, 14), QTime(9, 0)), QDateTime(QDate(2011, 3, 14), QTime(10, 0)));
    // The slot from 9:00 to 11:30 makes TEMPS_RES 2.5, so the duration is in hours and keeps its
    // fraction.
    const int first =
        addReservation(1, 2, QStringLiteral("2011-03-14 09:00:00"), QStringLiteral("2011-03-14 11:30:00"), 929003);
    const int second =
        addReservation(1, 2, QStringLiteral("2011-03-15 09:00:00"), QStringLiteral("2011-03-15 10:00:00"));
    EXPECT_GT(first, 0);
    // Neither insert gave a number, so consecutive values show that the schema hands them out one
    // by one.
    EXPECT_EQ(second, first + 1);
    // The modifier becomes 3 while the requester is 2 and the responsible is 4. With three
    // different advisers, a view that joined a name on the wrong column would fail the comparison.
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_PLAN_INDIV_RES = 10, NUM_TYPE_RES = 928001, "
                       "NUM_INDIV_RES = 500, SEQ_INDIV_RES = 0, NUM_CONS_MODIF_RES = 3 where NUM_PLAN_RES = ?"),
        {first});
    // A single null column would empty the whole concatenation, so this one comparison also proves
    // that each lookup behind the view found its row.
    EXPECT_EQ(value(QStringLiteral("select LIB_RES || '|' || LIB_TYPE_RES || '|' || NOM_ANTENNE_RES || '|' || "
                                   "FULL_NOM_CONS_RESP_RES || '|' || FULL_NOM_CONS_RES || '|' || FULL_NOM_INDIV_RES || "
                                   "'|' || FULL_NOM_CONS_MODIF_RES || '|' || LIB_NUM_TYPE_RES || '|' || "
                                   "OBS_NUM_TYPE_RES || '|' || LIB_STATUT_RESERVATION_RES || '|' || "
                                   "LIB_PLAN_INDIV_RES || '|' || TEMPS_RES from V_GEN_PLAN_RESSOURCE "
                                   "where NUM_PLAN_RES = ?"),
                    {first})
                  .toString(),
              QStringLiteral("Ressource 1|Véhicule|Site Nord|NOM4 Prénom|NOM2 Prénom|DURAND Paul|NOM3 Prénom|"
                             "Rendez-vous du planning|255|Acceptée|Réunion|2.500000000000000"));
    // The resource was created with type 927001, the one labelled "Véhicule", and this view has to
    // list it.
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_GEN_VEHICULE where NUM_RES = 1")).toInt(), 1);
}

TEST_F(ResourcesSchemaTest, EveryActionOnAReservationIsInTheResourcesHistoryButAnAcknowledgement)
{
    addResource(1, 927002);
    // Adviser 3 is attached although the reservation is written with 2 as its modifier. The first
    // history line is expected to name NOM2, so the name comes from the reservation's own column
    // and not from the connection.
    CurrentUser::attach(*database, 3);
    const int number =
        addReservation(1, 2, QStringLiteral("2011-03-14 09:00:00"), QStringLiteral("2011-03-14 10:00:00"));
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_STATUT_RESERVATION_RES = 929004, NUM_CONS_MODIF_RES = 3 "
                       "where NUM_PLAN_RES = ?"),
        {number});
    // This update touches the acknowledgement flag alone. It must leave no trace, which is why
    // three history lines are expected after four statements.
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set SHOW_INFO_RESERVATION_RES = 0 where NUM_PLAN_RES = ?"), {number});
    run(QStringLiteral("delete from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = ?"), {number});
    // The history is read by resource because the reservation is gone by now, and its lines must
    // outlive it. The '-' stands for the null state at creation; the deletion line keeps the last
    // state and modifier.
    EXPECT_EQ(
        value(QStringLiteral("select list(LIB_HISTO || ':' || coalesce(LIB_STATUT_RESERVATION_HISTO, '-') || ':' "
                             "|| FULL_NOM_CONS_RES_HISTO || ':' || FULL_NOM_CONS_MODIF_HISTO, ',') from "
                             "(select * from V_GEN_PLAN_RESSOURCE_HISTO where NUM_RES_HISTO = 1 order by NUM_HISTO)"))
            .toString(),
        QStringLiteral("Création:-:NOM2 Prénom:NOM2 Prénom,Modification:Refusée:NOM2 Prénom:NOM3 Prénom,"
                       "Suppression:Refusée:NOM2 Prénom:NOM3 Prénom"));
}

TEST_F(ResourcesSchemaTest, AReattributionMovesTheReservationsAboutTheLiveRecord)
{
    // Contact 500 has a live record, sequence 0, and a version, sequence 1. Contact 501 has only
    // its live record, so a reservation moved to 501 with sequence 1 would point at nothing.
    for (auto [contact, sequence] : {std::pair{500, 0}, {500, 1}, {501, 0}})
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                           "values (?, ?, 'A035', 0, 'NOM')"),
            {contact, sequence});
    addResource(1, 927002);
    const int live = addReservation(1, 2, QStringLiteral("2011-03-14 09:00:00"), QStringLiteral("2011-03-14 10:00:00"));
    const int version =
        addReservation(1, 2, QStringLiteral("2011-03-15 09:00:00"), QStringLiteral("2011-03-15 10:00:00"));
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_INDIV_RES = 500, SEQ_INDIV_RES = 0 where NUM_PLAN_RES = ?"),
        {live});
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_INDIV_RES = 500, SEQ_INDIV_RES = 1 where NUM_PLAN_RES = ?"),
        {version});
    // The contacts' dispatcher runs it (it checks the caller's right, which the contacts' tests cover).
    EXPECT_EQ(value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'P_GEN_REATTRIB_INDIV' "
                                   "and RDB$RELATION_NAME = 'P_REATTRIB_INDIV_RESERVATIONS' and RDB$PRIVILEGE = 'X'"))
                  .toInt(),
              1);
    // Called directly, with the contact to leave first and the one to join second.
    run(QStringLiteral("execute procedure P_REATTRIB_INDIV_RESERVATIONS(500, 501)"));
    // Rows come in order of reservation number, the live one first. It moves to 501.0, while the
    // reservation about the version stays on 500.1.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_INDIV_RES || '.' || SEQ_INDIV_RES) from "
                                   "(select * from GEN_PLAN_RESSOURCE order by NUM_PLAN_RES)"))
                  .toString(),
              QStringLiteral("501.0,500.1"));
}

TEST_F(ResourcesSchemaTest, AnElementIsInAlertFromItsStartMinusTheLeadTimeUntilAcknowledged)
{
    // The time is read once so that all offsets share one base. Each start lies at least ten
    // minutes from the edge of its lead time, which leaves room for a slow run.
    const QDateTime now = QDateTime::currentDateTime();
    // One day's lead time: due within the day, not yet the day before.
    addElement(10, 2, now.addSecs(23 * 3600), now.addSecs(24 * 3600));
    addElement(11, 2, now.addSecs(25 * 3600), now.addSecs(26 * 3600));
    // Half an hour's: due once the start is 30 minutes (0.021 day) ahead.
    addElement(12, 2, now.addSecs(20 * 60), now.addSecs(50 * 60));
    addElement(13, 2, now.addSecs(60 * 60), now.addSecs(90 * 60));
    // Due just like number 10 but in adviser 3's planning, so it must not appear in adviser 2's
    // alerts.
    addElement(14, 3, now.addSecs(3600), now.addSecs(7200));
    run(QStringLiteral("update GEN_PLANNING set ALERTE_PLAN = 1, TIME_ALERTE_PLAN = 1 where NUM_PLAN in (10, 11, 14)"));
    // The lead time is counted in days: 0.021 day is about 30 minutes, so a start 20 minutes ahead
    // is due and one 60 minutes ahead is not.
    run(QStringLiteral("update GEN_PLANNING set ALERTE_PLAN = 1, TIME_ALERTE_PLAN = 0.021 where NUM_PLAN in (12, 13)"));
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_PLAN"), 2), QStringLiteral("10,12"));
    // The due date is the day the element starts, not the moment the alert begins. It is computed
    // from the same offset because 23 hours ahead usually falls on the next day.
    EXPECT_EQ(value(QStringLiteral("select ORIGIN_DOMAINE_ALERT || '|' || LIBELLE_DOMAINE_ALERT || '|' || "
                                   "DATE_ECHEANCE_ALERT || '|' || NUM_CONS_ALERT from P_ALERT_PLAN(2) "
                                   "where ORIGIN_NUM_FICHE_ALERT = 10"))
                  .toString(),
              QStringLiteral("PLAN|Planning en alerte|%1|2").arg(now.addSecs(23 * 3600).date().toString(Qt::ISODate)));
    // "Valider" takes it out.
    run(QStringLiteral("update gen_planning set alerte_plan = 0 where num_plan = ?"), {10});
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_PLAN"), 2), QStringLiteral("12"));
}

TEST_F(ResourcesSchemaTest, AnInvitationIsInTheInvitedAdvisersAlertsOnlyUntilHeTakesItOut)
{
    addElement(10, 2, QDateTime(QDate(2011, 3, 14), QTime(9, 0)), QDateTime(QDate(2011, 3, 14), QTime(10, 0)));
    run(QStringLiteral("update GEN_PLANNING set LIBELLE_INVIT_PLAN = 'Apportez <vos> notes' where NUM_PLAN = 10"));
    run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (10, 3)"));
    // Neither the organiser nor an adviser who was not invited sees the invitation. The element's
    // date in 2011 does not keep it out of adviser 3's alerts below.
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_INV"), 2), QString());
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_INV"), 4), QString());
    // In this domain FULL_NOM_CONS_ALERT carries the element's label, while the origin column
    // names the organiser.
    EXPECT_EQ(value(QStringLiteral("select ORIGIN_NUM_FICHE_ALERT || '|' || NUM_CONS_ALERT || '|' || "
                                   "FULL_NOM_CONS_ALERT || '|' || FULL_NOM_CONS_ORIGIN_ALERT from P_ALERT_INV(3)"))
                  .toString(),
              QStringLiteral("10|3|Réunion|NOM2 Prénom"));
    // The organiser's message is text, never markup.
    EXPECT_TRUE(value(QStringLiteral("select FULL_HTML_MESSAGE_ALERT from P_ALERT_INV(3)"))
                    .toString()
                    .contains(QStringLiteral("Apportez &lt;vos&gt; notes")));
    // Answering keeps it; "Valider" takes it out.
    run(QStringLiteral("update gen_planning_invit set accept_invit = ?, reponse_invit = ? "
                       "where num_plan_invit = ? and num_cons_invit = ?"),
        {1, QStringLiteral("d'accord"), 10, 3});
    // Accepting with a reply leaves the alert in place; only no_alerte_invit, set further down,
    // ends it.
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_INV"), 3), QStringLiteral("10"));
    EXPECT_EQ(value(QStringLiteral("select REPONSE_INVIT from V_GEN_PLANNING_INVIT")).toString(),
              QStringLiteral("d'accord"));
    run(QStringLiteral("update gen_planning_invit set no_alerte_invit = 1 where num_plan_invit = ? and "
                       "num_cons_invit = ?"),
        {10, 3});
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_INV"), 3), QString());
}

TEST_F(ResourcesSchemaTest, AStateChangedByAnotherIsInTheRequestersAlertsUntilAcknowledged)
{
    addResource(1, 927002);
    const int byOther =
        addReservation(1, 2, QStringLiteral("2011-03-14 09:00:00"), QStringLiteral("2011-03-14 10:00:00"));
    const int byHimself =
        addReservation(1, 2, QStringLiteral("2011-03-15 09:00:00"), QStringLiteral("2011-03-15 10:00:00"));
    // Both reservations were last written by their requester and have no state yet, so there is
    // nothing to announce.
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_RES"), 2), QString());
    // The attached adviser and NUM_CONS_MODIF_RES are switched together, so the first change is
    // adviser 4's in both respects and the second is the requester's own.
    CurrentUser::attach(*database, 4);
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_STATUT_RESERVATION_RES = 929003, NUM_CONS_MODIF_RES = 4 "
                       "where NUM_PLAN_RES = ?"),
        {byOther});
    CurrentUser::attach(*database, 2);
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_STATUT_RESERVATION_RES = 929001, NUM_CONS_MODIF_RES = 2 "
                       "where NUM_PLAN_RES = ?"),
        {byHimself});
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_RES"), 2), QString::number(byOther));
    // The adviser who made the change is not told of it.
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_RES"), 4), QString());
    EXPECT_TRUE(value(QStringLiteral("select FULL_HTML_MESSAGE_ALERT from P_ALERT_RES(2)"))
                    .toString()
                    .contains(QStringLiteral("Acceptée")));
    run(QStringLiteral("update gen_plan_ressource set show_info_reservation_res = 0 where num_plan_res = ?"),
        {byOther});
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_RES"), 2), QString());
}

TEST_F(ResourcesSchemaTest, ARequestWaitingForValidationGoesToThoseWhoMayValidateIt)
{
    // Adviser 4 holds FIC_RESSOURCE at level 2, adviser 5 at level 1; group 21 is excluded from
    // validation on resource 1 and holds adviser 3.
    grantRight(20, 4, 1);
    grantRight(22, 5, 0);
    run(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (21, 'Exclus')"));
    run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (3, 21)"));
    addResource(1, 927002, 2, 1); // validated by the group or its responsible (2)
    // The exclusion is stored per resource and group, so it holds for members of group 21 on
    // resource 1 only.
    run(QStringLiteral("insert into GEN_RESSOURCE_NORESA (NUM_RES_NRS, NUM_GRP_NRS) values (1, 21)"));
    addResource(2, 927002, 2, 1, 1); // alert to its responsible only
    addResource(3, 927002, 2, 1, 0, 1); // validated by its responsible only
    addResource(4, 927002, 2, 0); // no validation
    const int waiting =
        addReservation(1, 5, QStringLiteral("2011-03-14 09:00:00"), QStringLiteral("2011-03-14 10:00:00"));
    const int formulated =
        addReservation(1, 5, QStringLiteral("2011-03-14 11:00:00"), QStringLiteral("2011-03-14 12:00:00"), 929001);
    // Already accepted, so it waits for nobody; its number is not kept because it must appear in
    // no list.
    addReservation(1, 5, QStringLiteral("2011-03-14 13:00:00"), QStringLiteral("2011-03-14 14:00:00"), 929003);
    // Adviser 3 belongs to the excluded group, so this request needs no validation and alerts
    // nobody, although its state is null like that of the waiting one.
    addReservation(1, 3, QStringLiteral("2011-03-14 15:00:00"), QStringLiteral("2011-03-14 16:00:00"));
    const int responsibleAlerted =
        addReservation(2, 5, QStringLiteral("2011-03-15 09:00:00"), QStringLiteral("2011-03-15 10:00:00"));
    const int responsibleValidates =
        addReservation(3, 5, QStringLiteral("2011-03-16 09:00:00"), QStringLiteral("2011-03-16 10:00:00"));
    addReservation(4, 5, QStringLiteral("2011-03-17 09:00:00"), QStringLiteral("2011-03-17 10:00:00"));

    // Joins the numbers as given, while alerts() sorts them. Arguments must therefore be in
    // ascending order, which is the order the reservations were created in.
    const auto list = [](std::initializer_list<int> numbers) {
        QStringList texts;
        for (int n : numbers)
            texts << QString::number(n);
        return texts.join(QLatin1Char(','));
    };
    // Adviser 2 was never granted FIC_RESSOURCE; being the responsible is enough to get the
    // requests on resources 1 to 3. Resource 4 asks for no validation and adds nothing.
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_DEM"), 2),
              list({waiting, formulated, responsibleAlerted, responsibleValidates}));
    // The group right covers resource 1 alone: resource 2 alerts only its responsible, and
    // resource 3 can be validated only by its responsible.
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_DEM"), 4), list({waiting, formulated}));
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_DEM"), 5), QString());
    EXPECT_EQ(alerts(QStringLiteral("P_ALERT_DEM"), 3), QString());
    EXPECT_EQ(value(QStringLiteral("select NUM_CONS_ALERT || '|' || FULL_NOM_CONS_ORIGIN_ALERT from P_ALERT_DEM(4) "
                                   "where ORIGIN_NUM_FICHE_ALERT = ?"),
                    {waiting})
                  .toString(),
              QStringLiteral("4|NOM5 Prénom"));
}

// Prepares exactly one alert for adviser 2 in each of the four domains, then asks the dispatcher
// for all of them at once.
TEST_F(ResourcesSchemaTest, TheAlertsDispatcherCallsThePlanningsFourDomains)
{
    const QDateTime now = QDateTime::currentDateTime();
    addElement(10, 2, now.addSecs(3600), now.addSecs(7200));
    run(QStringLiteral("update GEN_PLANNING set ALERTE_PLAN = 1, TIME_ALERTE_PLAN = 1 where NUM_PLAN = 10"));
    // Adviser 3's element has no alert of its own and counts only through the invitation sent to
    // adviser 2.
    addElement(11, 3, now.addDays(3), now.addDays(3).addSecs(3600));
    run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (11, 2)"));
    addResource(1, 927002, 2, 1);
    // The update below does not write NUM_CONS_MODIF_RES, so the attached adviser 4 is all that
    // marks the change of state as made by someone other than the requester.
    CurrentUser::attach(*database, 4);
    const int answered =
        addReservation(1, 2, QStringLiteral("2011-03-14 09:00:00"), QStringLiteral("2011-03-14 10:00:00"));
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_STATUT_RESERVATION_RES = 929004 where NUM_PLAN_RES = ?"),
        {answered});
    // Adviser 2 is responsible for the resource, so this open request reaches him under DEM, while
    // the refused one shows only under RES.
    const int request =
        addReservation(1, 3, QStringLiteral("2011-03-15 09:00:00"), QStringLiteral("2011-03-15 10:00:00"));
    EXPECT_EQ(value(QStringLiteral("select list(ORIGIN_DOMAINE_ALERT || ':' || ORIGIN_NUM_FICHE_ALERT, ',') from "
                                   "(select * from P_VIEW_APP_MSG_ALERT_EC(2) order by ORIGIN_DOMAINE_ALERT)"))
                  .toString(),
              QStringLiteral("DEM:%1,INV:11,PLAN:10,RES:%2").arg(request).arg(answered));
    // USER_SESSION variables belong to the connection, so this has to be read on the one that
    // called the dispatcher. Null means no failed domain was noted.
    EXPECT_TRUE(value(QStringLiteral("select rdb$get_context('USER_SESSION', 'ALERT_DOMAINS_FAILED') "
                                     "from rdb$database"))
                    .isNull());
}
