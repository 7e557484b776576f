// The sales documents' reminders as alerts of their adviser: a reminder due
// today on an unpaid document gives one row, with the document's number
// where the alert manager reads the record; a paid document, a reminder
// planned for tomorrow or another adviser's document give none.

#include "SalesFixture.h"

#include "db/testing/committed_statement.h"

#include <QDate>

namespace {

class SalesAlertTest : public SalesDatabaseTest {
protected:
    // The document numbers of the alerts of the user, among the fixture's.
    QList<int> alertedDocuments(int user)
    {
        // Every row of the fixture's is a "FAC" alert of the user, dated today.
        EXPECT_EQ(value(QStringLiteral("select count(*) from P_ALERT_FAC(?) where ORIGIN_NUM_FICHE_ALERT >= 900 and "
                                       "(ORIGIN_DOMAINE_ALERT <> 'FAC' or NUM_CONS_ALERT <> ? or DATE_SHOW_ALERT <> "
                                       "current_date or MESSAGE_ALERT not containing ('T' || "
                                       "ORIGIN_NUM_FICHE_ALERT))"),
                        {user, user})
                      .toInt(),
                  0);
        const QString listed =
            value(QStringLiteral("select list(N, ',') from (select ORIGIN_NUM_FICHE_ALERT N from P_ALERT_FAC(?) "
                                 "where ORIGIN_NUM_FICHE_ALERT >= 900 order by 1)"),
                  {user})
                .toString();
        QList<int> numbers;
        for (const QString& number : listed.split(u',', Qt::SkipEmptyParts))
            numbers << number.toInt();
        return numbers;
    }
    void document(int number, int adviser, bool paid, int reminderInDays)
    {
        run(QStringLiteral("insert into FAC_COMMANDE (NUM_COM, NUM_ADM_COM, TYPE_COM, LIBELLE_COM, NUM_CONS_COM, "
                           "DATE_EMI_COM, DATE_REGL_COM) values (?, ?, 1, 'Conseil <annuel> & suivi', ?, current_date "
                           "- 40, ?)"),
            {number, QStringLiteral("T%1").arg(number), adviser,
             paid ? QVariant(QDate::currentDate()) : QVariant(QMetaType::fromType<QDate>())});
        // An older reminder too: the alert is dated by the latest one due.
        run(QStringLiteral("insert into FAC_COM_RELANC (NUM_COM_REL, DATE_REL) values (?, current_date - 10)"),
            {number});
        run(QStringLiteral("insert into FAC_COM_RELANC (NUM_COM_REL, DATE_REL, OBS_REL) values (?, ?, 'Appeler')"),
            {number, QDate::currentDate().addDays(reminderInDays)});
    }
};

TEST_F(SalesAlertTest, AnUnpaidDocumentWithAReminderDueTodayAlertsItsAdviserOnce)
{
    document(901, 1, false, 0);
    document(902, 1, true, 0); // paid
    document(903, 2, false, 0); // another adviser's
    EXPECT_EQ(alertedDocuments(1), QList<int>{901});
    EXPECT_EQ(alertedDocuments(2), QList<int>{903});
    const QString html = value(QStringLiteral("select FULL_HTML_MESSAGE_ALERT from P_ALERT_FAC(1) where "
                                              "ORIGIN_NUM_FICHE_ALERT = 901"))
                             .toString();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;annuel&gt; &amp; suivi"))) << html.toStdString();
}

TEST_F(SalesAlertTest, AReminderPlannedForTomorrowGivesNoAlertYet)
{
    document(911, 1, false, 1);
    // Its reminder of ten days ago is due: the alert shows that one.
    EXPECT_EQ(
        value(QStringLiteral("select DATE_SHOW_ALERT from P_ALERT_FAC(1) where ORIGIN_NUM_FICHE_ALERT = 911")).toDate(),
        QDate::currentDate().addDays(-10));
    run(QStringLiteral("delete from FAC_COM_RELANC where NUM_COM_REL = 911 and DATE_REL < current_date"));
    EXPECT_TRUE(alertedDocuments(1).isEmpty());
}

} // namespace
