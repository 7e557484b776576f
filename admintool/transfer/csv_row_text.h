#pragma once
// The CSV texts of a statement's current row read straight from its row
// buffer, with the rules of CsvFieldText::FieldToCSV: an export writes every
// value of every row, and the variant of each value costs more than the
// fetch. Kinds without a fast path go through FieldToCSV.

#include "admintool/common/locale_format.h"
#include "admintool/sql/date_text_format.h"
#include "admintool/transfer/csv_options.h"
#include "platform/text/csv_file_writer.h"

namespace db {
class Statement;
}

namespace wyn {

class CsvRowText {
public:
    CsvRowText(const db::Statement& statement, const CsvOptions& options, const LocaleFormat& locale);

    // The current row's value of a column that is no BLOB, into value (its text buffer reused).
    void fill(int column, text::CsvFileWriter::Value& value) const;

private:
    void fillText(const char* data, unsigned length, text::CsvFileWriter::Value& value) const;
    void appendScaled(QString& target, qint64 number, int scale) const;
    void appendDateTime(QString& target, int julianDay, unsigned milliseconds, bool withTime) const;

    const db::Statement& m_statement;
    CsvOptions m_options;
    LocaleFormat m_locale;
    DateTextFormat m_date;
    DateTextFormat m_time;
};

} // namespace wyn
