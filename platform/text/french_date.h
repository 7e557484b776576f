#pragma once
// Dates as a French workstation of the old platform wrote and read them: the
// short date "dd/mm/yyyy", and the fixed "dd.mm.yyyy" form that parameters are
// stored in whatever the machine's locale.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace text {

class FrenchDate {
public:
    static QString shortDate(const QDate& date); // 05/03/2026
    static QString shortDateTime(const QDateTime& dateTime); // 05/03/2026 14:07:09
    static QString parameterDate(const QDate& date); // 05.03.2026

    // Day, month and year separated by "/" (or "." for the parameter form);
    // one- or two-digit day and month, two- or four-digit year (two digits
    // read within the fifty years around the current year). Invalid: a null date.
    static QDate parseShortDate(const QString& text);
    static QDate parseParameterDate(const QString& text);

private:
    static QDate parseWithSeparator(const QString& text, QChar separator);
};

} // namespace text
