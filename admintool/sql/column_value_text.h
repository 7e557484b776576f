#pragma once
// The text of one value of a result row as the result buffer writes it, read
// straight from the statement's row buffer: a listing writes every value of
// every row, so the common types skip the variant conversion. Numbers use the
// locale's decimal separator and keep a scaled column's decimals, dates and
// times the locale's short date and long time, timestamps add the
// milliseconds with three digits (".005"), Booleans read TRUE and FALSE, text
// BLOBs their whole text.

#include "admintool/common/locale_format.h"
#include "admintool/sql/date_text_format.h"
#include "platform/db/row_layout.h"

#include <QString>

namespace wyn {

class ColumnValueText {
public:
    ColumnValueText(const db::RowLayout& layout, const LocaleFormat& locale);

    bool isNull(const char* row, int column) const;
    // Appends the text of a value that is not NULL; raises when it cannot be read.
    void append(QString& target, const char* row, int column) const;
    QString text(const char* row, int column) const;
    // The value as a number for the column totals (0 when it is none).
    double number(const char* row, int column) const;

private:
    void appendScaled(QString& target, qint64 value, int scale) const;
    void appendFloat(QString& target, double value, int digits) const;
    void appendTimestamp(QString& target, const char* data) const;

    const db::RowLayout& m_layout;
    LocaleFormat m_locale;
    DateTextFormat m_date;
    DateTextFormat m_time;
};

} // namespace wyn
