#pragma once
// The separators and patterns with which numbers and dates are written and
// read, passed explicitly rather than switched globally. fromLocale() takes
// them from a Qt locale; the default is the user's locale.

#include <QChar>
#include <QLocale>
#include <QString>

namespace wyn {

struct LocaleFormat {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    // Qt date and time patterns ("dd/MM/yyyy", "HH:mm:ss").
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");

    static LocaleFormat fromLocale(const QLocale& locale);
    static LocaleFormat system();
    // Point for decimals, no thousand grouping: the form that never depends on the user.
    static LocaleFormat invariant();

    QString formatDateTime(const QDateTime& value) const;
};

} // namespace wyn
