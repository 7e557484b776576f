#pragma once
// Writes the rows of a cursor as a CSV file: a header line of the non-BLOB
// column names, then one line per row, each line going to the file as it is
// made, so that a failure leaves the rows written so far and memory does not
// grow with the row count.

#include "admintool/common/locale_format.h"
#include "admintool/transfer/csv_options.h"

#include <QString>

#include <functional>

namespace wyn {

class ExportCursor;

class CsvExport {
public:
    // Told the count after each row (where a caller reports progress or stops the export).
    using RowDone = std::function<void(qint64 rows)>;

    static qint64 ExportCSV(ExportCursor& cursor, const QString& fileName, const CsvOptions& options,
                            const LocaleFormat& locale, const RowDone& rowDone = {});
};

} // namespace wyn
