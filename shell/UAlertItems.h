#pragma once
// The items the main window's alert pass builds from the rows it reads: the
// thirteen-line alert item the alert manager shows, the six-line appointment
// item of the calendar side panel, and the rule sharing the appointments out
// between today, the rest of this week and later. Pure: the present moment
// is given, so that the rules are tested with a fixed "now".

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace alertitems {

// "0" when the whole number of days between now and the alert's date is at
// most 7, in the past or the future alike; "1" otherwise.
QString alertImage(const QDate& dateShow, const QDateTime& now);

// The alert item: the image, then the twelve columns DATE_SHOW_ALERT to
// NUM_CONS_ALERT as text, in that order.
QStringList alertItem(const QDate& dateShow, const QStringList& columnTexts, const QDateTime& now);

enum class Bucket { Today, ThisWeek, Later };
// Today; else the same ISO week of the same calendar year; else later.
Bucket bucketOf(const QDate& day, const QDate& today);

struct Appointment {
    QVariant numPlan;
    QDateTime start;
    QDateTime end;
    QVariant numAction;
    QString libelle;
    QString nom;
    QString prenom;
    QVariant rdvExt;
    QString lieu;
    QString startDateText; // DATE_DEB_PLAN as the database layer writes it
};

// The time text: the start ("hh:mm" today, the day's name this week, the
// short day and date later), "-", the end, and the place of an outside one.
QString appointmentTime(const Appointment& appointment, const QDate& today);
// The picture of the kind of appointment: 920001..920006 give "0".."5", any other "3".
QString appointmentImage(const QVariant& numAction);
QStringList appointmentItem(const Appointment& appointment, const QDate& today);

} // namespace alertitems
