#pragma once
// The rows an export reads, one after the other: the result of the exported
// statement or the pivot table built from it. Column facts decide what the
// CSV file leaves out (BLOBs) and what it may trim and quote (character
// columns).

#include "admintool/common/locale_format.h"
#include "admintool/transfer/csv_options.h"
#include "platform/text/csv_file_writer.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace wyn {

struct ExportColumn {
    QString name;
    bool isBlob = false;
    bool isCharacter = false;
};

class ExportCursor {
public:
    virtual ~ExportCursor() = default;
    virtual QList<ExportColumn> columns() const = 0;
    // Moves to the next row; false after the last.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The CSV text of a column that is no BLOB (CsvFieldText's rules), into
    // value; a cursor may read it faster than through value().
    virtual void fillCsvValue(int column, const ExportColumn& info, const CsvOptions& options,
                              const LocaleFormat& locale, text::CsvFileWriter::Value& value);
};

} // namespace wyn
