#pragma once
// The old platform's date texts: TDateTime (days since 30/12/1899 with the
// time as fraction), FormatDateTime's specifiers and the French parsing of
// StrToDate/StrToTime.

#include "platform/script/formatsettings.h"

#include <QDateTime>

namespace script {

class DateTimeFormatter {
public:
    static double fromDateTime(const QDateTime& dateTime);
    static QDateTime toDateTime(double value);
    static double encodeDate(int year, int month, int day); // throws EConvertError when invalid
    static double encodeTime(int hour, int minute, int second, int millisecond);

    static QString format(const QString& pattern, double value, const FormatSettings& settings);
    static QString dateToString(double value, const FormatSettings& settings);
    static QString timeToString(double value, const FormatSettings& settings);
    static QString dateTimeToString(double value, const FormatSettings& settings);

    // Throw EConvertError ("'x' n'est pas une date correcte") on a bad text.
    static double parseDate(const QString& text, const FormatSettings& settings);
    static double parseTime(const QString& text, const FormatSettings& settings);
    static double parseDateTime(const QString& text, const FormatSettings& settings);
};

} // namespace script
