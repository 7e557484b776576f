#pragma once
// Number and date conventions of the run-time library, French by default as a
// French workstation of the old platform gave them. The host may change them.

#include <QString>
#include <QStringList>

namespace script {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString currencyString = QStringLiteral("\u20AC");
    int currencyDecimals = 2;
    QStringList shortMonthNames = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                   "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    QStringList longMonthNames = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    QStringList shortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    QStringList longDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};

    static FormatSettings french() { return FormatSettings(); }

    // The conventions of the whole process (French until the host changes
    // them, as an application's start-up does): what a new engine starts with
    // and what conversions outside any script follow. Set them before scripts run.
    static FormatSettings processDefaults();
    static void setProcessDefaults(const FormatSettings& settings);

    // The settings of the script running on this thread (the process's when none runs):
    // implicit conversions of values to text follow them.
    static const FormatSettings& active();
    static const FormatSettings* setActive(const FormatSettings* settings);
};

} // namespace script
