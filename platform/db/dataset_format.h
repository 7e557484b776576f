#pragma once
// Turns field values into the French texts that forms and grids show, and typed
// texts back into values. Number formats use '0' and '#' placeholders, '.' for the
// decimal point and a blank or ',' between placeholders for thousands groups, with
// up to three ';' sections (positive;negative;zero). Date formats use d, m, y, h,
// n (minutes), s and z letters; anything else, or text in quotes, is literal.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Decimal;

class ValueFormatter {
public:
    // French texts: blank between thousands groups, comma before decimals.
    static QString formatNumber(const QVariant& number, const QString& format);
    static QString formatDateTime(const QDateTime& value, const QString& format);
    static QString formatDate(const QDate& value, const QString& format);
    static QString formatTime(const QTime& value, const QString& format);

    // Plain texts used when no format is set.
    static QString plainNumber(const QVariant& number); // "1234,5", no groups
    static QString plainDate(const QDate& value); // "05/03/2024"
    static QString plainTime(const QTime& value); // "08:30:00"
    static QString plainDateTime(const QDateTime& value); // "05/03/2024 08:30:00"

    // Typed texts; blanks between digits are ignored, ',' and '.' both mark the
    // decimals. Return false when the text is not a value of that kind.
    static bool parseInteger(const QString& text, qint64* value);
    static bool parseDouble(const QString& text, double* value);
    static bool parseDecimal(const QString& text, int scale, Decimal* value);
    // dd/mm/yyyy, dd.mm.yyyy, dd-mm-yyyy, two-digit years, optional time.
    static bool parseDateTime(const QString& text, QDateTime* value);
    static bool parseTime(const QString& text, QTime* value);

private:
    static QString formatDigits(bool negative, const QString& integerDigits, const QString& fractionDigits,
                                const QString& section, bool withSign);
};

} // namespace db
