#pragma once
// The text of one exported value in a CSV line and whether the writer quotes
// it: numbers with ".", dates and times as the user's locale writes them,
// NULL empty, line breaks removed; trim and quote rules for character columns
// only.

#include "admintool/common/locale_format.h"
#include "admintool/transfer/csv_options.h"
#include "platform/text/csv_file_writer.h"

#include <QVariant>

namespace wyn {

class CsvFieldText {
public:
    static text::CsvFileWriter::Value FieldToCSV(const QVariant& value, bool isCharacterColumn,
                                                 const CsvOptions& options,
                                                 const LocaleFormat& locale = LocaleFormat::system());
    // The text alone, as FieldToCSV starts from it (also the print preview's cells).
    static QString valueText(const QVariant& value, const LocaleFormat& locale = LocaleFormat::system());
};

} // namespace wyn
