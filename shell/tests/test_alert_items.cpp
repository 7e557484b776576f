/*
 * Checks the alert item helpers as pure functions: each test passes in its own "today" or "now",
 * so no result depends on the clock, a database or a window. Most tests walk a table of cases
 * through one helper and print the case's input when it fails. The first ones cover the line lists
 * that stand for one alert, with the image index at the head. The later ones cover the day buckets
 * of appointments, their time text, their image and their six-line item.
 */
#include "shell/UAlertItems.h"

#include <gtest/gtest.h>

using namespace alertitems;

namespace {

// A Wednesday morning.
const QDate Today(2026, 6, 10);
// The hour matters: at 10:00 a date 7 days back is 7 days 10 hours away, while one 7 days ahead is
// only 6 days 14 hours away.
const QDateTime Now(Today, QTime(10, 0));

} // namespace

TEST(AlertItems, ImageCountsWholeDaysEitherWay)
{
    struct Case {
        QDateTime now;
        QDate shown;
        const char* image;
    };
    const QDateTime midnight(Today, QTime(0, 0));
    // The image turns to "1" once more than 7 whole days separate the two moments. Eight days
    // ahead is 7 days 14 hours from 10:00, so it gives "0", but exactly 8 days from midnight, so
    // it gives "1". A null date gives "1" as well.
    const Case cases[] = {
        {Now, Today, "0"},
        {Now, Today.addDays(-7), "0"}, // 7 days 10 hours: 7 whole days
        {Now, Today.addDays(-8), "1"},
        {Now, Today.addDays(7), "0"}, // 6 days 14 hours
        {Now, Today.addDays(8), "0"}, // 7 days 14 hours: still 7 whole days
        {Now, Today.addDays(9), "1"},
        {midnight, Today.addDays(7), "0"},
        {midnight, Today.addDays(8), "1"},
        {Now, QDate(), "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alertImage(c.shown, c.now), c.image) << c.shown.toString().toStdString();
}

TEST(AlertItems, AlertItemIsTheImageThenTheTwelveColumns)
{
    const QStringList columns = {"2026-06-01",
                                 "2026-06-20",
                                 "Yann LE BRETON",
                                 "Claire MARTIN",
                                 "EARL DU BOIS",
                                 "Relance",
                                 "FAC",
                                 "12",
                                 "<b>Relance</b>",
                                 "12",
                                 "345",
                                 "2"};
    // From 1 June to 10 June at 10:00 is 9 whole days, which is why the leading image is "1".
    const QStringList item = alertItem(QDate(2026, 6, 1), columns, Now);
    ASSERT_EQ(item.size(), 13);
    EXPECT_EQ(item.first(), "1");
    EXPECT_EQ(item.mid(1), columns);
    // Missing columns are empty lines: the manager reads lines 7, 11 and 12 by position.
    EXPECT_EQ(alertItem(Today, {"x"}, Now).size(), 13);
}

TEST(AlertItems, BucketsTodayThisIsoWeekOfThisYearThenLater)
{
    struct Case {
        QDate today;
        QDate day;
        Bucket bucket;
    };
    // ThisWeek needs both the same ISO week number and the same calendar year. The cases around
    // the new year each break one of the two conditions.
    const Case cases[] = {
        {Today, Today, Bucket::Today},
        {Today, QDate(2026, 6, 14), Bucket::ThisWeek}, // Sunday of the same week
        {Today, QDate(2026, 6, 15), Bucket::Later}, // Monday after
        {QDate(2026, 6, 14), QDate(2026, 6, 15), Bucket::Later}, // tomorrow, next ISO week
        // Sunday 29 December 2024, week 52; Tuesday 31 December is in week 1 of 2025.
        {QDate(2024, 12, 29), QDate(2024, 12, 31), Bucket::Later},
        // Monday 29 December 2025 opens week 1 of 2026: 1 January shares the week, not the year.
        {QDate(2025, 12, 29), QDate(2026, 1, 1), Bucket::Later},
        {QDate(2025, 12, 29), QDate(2025, 12, 31), Bucket::ThisWeek},
        // The same week number a year later.
        {Today, QDate(2027, 6, 9), Bucket::Later},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bucketOf(c.day, c.today), c.bucket)
            << c.today.toString(Qt::ISODate).toStdString() << " " << c.day.toString(Qt::ISODate).toStdString();
}

TEST(AlertItems, AppointmentTimeByDayWithItsPlace)
{
    struct Case {
        QDateTime start;
        QDateTime end;
        int outside;
        const char* text;
    };
    // The day prefix follows the bucket: none for today, the weekday name within the week (Friday
    // 12 June), and a short dated form beyond it (Tuesday 16 June).
    const Case cases[] = {
        {QDateTime(Today, QTime(14, 0)), QDateTime(Today, QTime(15, 30)), 0, "14:00-15:30"},
        {QDateTime(Today, QTime(14, 0)), QDateTime(Today, QTime(15, 30)), 1, "14:00-15:30 (Ferme du Bois)"},
        {QDateTime(QDate(2026, 6, 12), QTime(9, 5)), QDateTime(QDate(2026, 6, 12), QTime(10, 0)), 0,
         "vendredi 09:05-10:00"},
        {QDateTime(QDate(2026, 6, 16), QTime(9, 0)), QDateTime(QDate(2026, 6, 16), QTime(12, 0)), 1,
         "mar. 16.06.26, 09:00-12:00 (Ferme du Bois)"},
    };
    for (const Case& c : cases) {
        Appointment appointment;
        appointment.start = c.start;
        appointment.end = c.end;
        appointment.rdvExt = c.outside;
        // Every case has a place, so its absence from a text shows that rdvExt alone decides
        // whether it is printed.
        appointment.lieu = "Ferme du Bois";
        EXPECT_EQ(appointmentTime(appointment, Today), c.text);
    }
}

TEST(AlertItems, AppointmentImageOfItsKind)
{
    // The kinds 920001 to 920006 map to "0" to "5". Zero, a null value and the numbers just
    // outside that range fall back to "3".
    const std::pair<QVariant, const char*> cases[] = {
        {920001, "0"}, {920002, "1"}, {920003, "2"}, {920004, "3"}, {920005, "4"},
        {920006, "5"}, {0, "3"},      {920007, "3"}, {920000, "3"}, {QVariant(), "3"},
    };
    for (const auto& [action, image] : cases)
        EXPECT_EQ(appointmentImage(action), image) << action.toString().toStdString();
}

TEST(AlertItems, AppointmentItemHasItsSixLines)
{
    Appointment appointment;
    appointment.numPlan = 4012;
    appointment.start = QDateTime(Today, QTime(8, 30));
    appointment.end = QDateTime(Today, QTime(9, 0));
    appointment.numAction = 920002;
    appointment.libelle = "Visite d'élevage";
    appointment.nom = "DUPONT";
    appointment.prenom = "Jean";
    appointment.rdvExt = 0;
    appointment.startDateText = "10/06/2026";
    EXPECT_EQ(appointmentItem(appointment, Today),
              (QStringList{"08:30-09:00", "4012", "1", "DUPONT Jean", "Visite d'élevage", "10/06/2026"}));
}
