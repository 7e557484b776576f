/*
 * Turns alert and appointment rows into lists of texts whose positions carry the meaning, so the
 * order of entries must match what the reader of the list expects. alertItem() puts the picture
 * from alertImage() before the column texts. appointmentItem() joins appointmentTime(), which
 * picks its pattern through bucketOf(), with appointmentImage() and the row's own texts.
 */
#include "shell/UAlertItems.h"

#include <QLocale>
#include <QTime>

namespace alertitems {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
constexpr int kFirstAction = 920001;
constexpr int kLastAction = 920006;

const QLocale& french()
{
    // Fixed to French, so the names of days do not follow the machine's language.
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

} // namespace

QString alertImage(const QDate& dateShow, const QDateTime& now)
{
    if (!dateShow.isValid())
        return QStringLiteral("1");
    // Copying now keeps its time zone, so both moments are measured on the same clock.
    QDateTime shown = now;
    shown.setDate(dateShow);
    shown.setTime(QTime(0, 0));
    // Whole days to the midnight that starts the alert's date, the remainder dropped: at 10:00 on
    // the 15th, the 23rd is 7 days 14 hours away and gives "0", the 24th gives "1".
    const qint64 days = qAbs(now.msecsTo(shown)) / kMsecsPerDay;
    return days <= 7 ? QStringLiteral("0") : QStringLiteral("1");
}

QStringList alertItem(const QDate& dateShow, const QStringList& columnTexts, const QDateTime& now)
{
    QStringList item;
    item.reserve(13);
    item << alertImage(dateShow, now);
    for (int i = 0; i < 12; ++i)
        item << columnTexts.value(i);
    return item;
}

Bucket bucketOf(const QDate& day, const QDate& today)
{
    if (day == today)
        return Bucket::Today;
    // A week straddling the new year is "this week" only on its days of this year.
    if (day.weekNumber() == today.weekNumber() && day.year() == today.year())
        return Bucket::ThisWeek;
    return Bucket::Later;
}

QString appointmentTime(const Appointment& appointment, const QDate& today)
{
    QString pattern;
    switch (bucketOf(appointment.start.date(), today)) {
    case Bucket::Today: pattern = QStringLiteral("hh:mm"); break;
    case Bucket::ThisWeek: pattern = QStringLiteral("dddd hh:mm"); break;
    case Bucket::Later: pattern = QStringLiteral("ddd dd.MM.yy, hh:mm"); break;
    }
    QString text = french().toString(appointment.start, pattern) + QLatin1Char('-')
        + french().toString(appointment.end, QStringLiteral("hh:mm"));
    if (appointment.rdvExt.toInt() == 1)
        text += QStringLiteral(" (") + appointment.lieu + QLatin1Char(')');
    return text;
}

QString appointmentImage(const QVariant& numAction)
{
    bool ok = false;
    const int action = numAction.toInt(&ok);
    if (!ok || action < kFirstAction || action > kLastAction)
        return QStringLiteral("3");
    // Only 920001 to 920006 get here: 920003 gives "2". A null or non-numeric value has already
    // left with "3", the picture 920004 has too.
    return QString::number(action - kFirstAction);
}

QStringList appointmentItem(const Appointment& appointment, const QDate& today)
{
    return {appointmentTime(appointment, today),
            appointment.numPlan.toString(),
            appointmentImage(appointment.numAction),
            appointment.nom + QLatin1Char(' ') + appointment.prenom,
            appointment.libelle,
            appointment.startDateText};
}

} // namespace alertitems
