#pragma once
// Small text routines shared by the tool's windows: Boolean texts, padding,
// name=value parts, tolerant parsing of numbers and dates written in the
// user's locale, the "smart" comparison of property lists, text search and
// elapsed-time texts. Locale-dependent routines take the separators they use.

#include "admintool/common/locale_format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace wyn {

class StringHelpers {
public:
    static QString BoolToText(bool value, bool asWord);
    static QString JoinStrings(const QStringList& items, const QString& separator);
    // Empty parts included, the remainder last; an empty separator gives the text whole.
    static QStringList SplitStrings(const QString& text, const QString& separator);
    static QString PadRight(const QString& text, int length, QChar fill = u' ');
    static QString PadLeft(const QString& text, int length, QChar fill = u' ');
    static QString DequoteText(const QString& text, QChar quote = u'"');
    static QString ExtractNamePart(const QString& text, const QString& separator = QStringLiteral("="));
    static QString ExtractValuePart(const QString& text, const QString& separator = QStringLiteral("="));
    static bool IsEmptyStr(const QString& text);
    // Blanks and control characters removed from both ends, as the platform's Trim does.
    static QString TrimControls(const QString& text);

    static bool TryParseFloat(const QString& text, double& value, const LocaleFormat& locale = LocaleFormat::system());
    static bool TryParseDateTime(const QString& text, QDateTime& value,
                                 const LocaleFormat& locale = LocaleFormat::system());
    static int SmartCompare(const QString& first, const QString& second, int minimumLength,
                            const LocaleFormat& locale = LocaleFormat::system());
    // 1-based position of the first occurrence, 0 when absent.
    static int SearchText(const QString& find, const QString& text, bool matchCase, bool wholeWord);
    static QString CollapseBlanks(const QString& text);
    static QByteArray WideToAnsiStrict(const QString& text);
    static QString FormatDuration(bool wholeSeconds, bool withYears, bool clockStyle, double seconds,
                                  const LocaleFormat& locale = LocaleFormat::system());

    // Ignoring case, as the platform's text comparison does.
    static int CompareText(const QString& first, const QString& second);
};

} // namespace wyn
