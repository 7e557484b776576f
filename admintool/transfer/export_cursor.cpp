/*
 * Gives cursors a default way to a CSV value, through the variant from value(); the this-> is
 * needed because the parameter of the same name hides the method.
 */
#include "admintool/transfer/export_cursor.h"

#include "admintool/transfer/csv_field_text.h"

namespace wyn {

void ExportCursor::fillCsvValue(int column, const ExportColumn& info, const CsvOptions& options,
                                const LocaleFormat& locale, text::CsvFileWriter::Value& value)
{
    value = CsvFieldText::FieldToCSV(this->value(column), info.isCharacter, options, locale);
}

} // namespace wyn
