#pragma once
// A CSV text as the value of a table column: numbers with "." whatever the
// locale, or with the locale's decimal separator; dates and times in the
// locale's short format (what the export writes) or in ISO form; TRUE and
// FALSE for BOOLEAN. An empty text is NULL except for character columns.

#include "admintool/common/locale_format.h"

#include <QVariant>

namespace db {
struct ColumnInfo;
}

namespace wyn {

class ImportValueText {
public:
    // Raises WynError with the reason when the text does not read as the column's type.
    static QVariant fromText(const QString& text, const db::ColumnInfo& column,
                             const LocaleFormat& locale = LocaleFormat::system());

    // A value as a message quotes it: cut after kQuotedChars characters with
    // "..." (a value of megabytes would make the log unpaintable).
    static QString quoted(const QString& text);
    static constexpr int kQuotedChars = 200;

private:
    static QVariant number(const QString& text, const db::ColumnInfo& column, const LocaleFormat& locale);
    static QVariant dateTime(const QString& text, int sqlType, const LocaleFormat& locale);
};

} // namespace wyn
