#pragma once
// What the export wizard's first page chose: the statement, the kind of
// export, the file and the CSV and pivot settings.

#include "admintool/common/locale_format.h"
#include "admintool/transfer/csv_options.h"

#include <QString>

namespace wyn {

struct ExportOptions {
    enum class Type { None, CSV, Raw, XML, Printer };

    QString statement;
    Type type = Type::None;
    QString fileName;
    CsvOptions csv;
    bool pivot = false;
    QString horizontalField;
    QString verticalField;
    QString valueField;
    LocaleFormat locale = LocaleFormat::system();

    // All three pivot fields chosen and no two the same.
    bool pivotFieldsValid() const;
};

} // namespace wyn
