#pragma once
// The file names the wizards propose: an export's name from a table name or a
// title, with the extension of its type, and the import log's name. Database
// names may hold "/" or "\" (a quoted table name may): those and control
// characters become "_", so that a proposed name stays in its folder.

#include "admintool/transfer/export_options.h"

#include <QString>

namespace wyn {

class TransferFileNames {
public:
    static QString safeName(const QString& name);
    // ".csv", ".raw" or ".xml" in place of the file part's extension; none for Printer.
    static QString withExtension(const QString& fileName, ExportOptions::Type type);
    // "%s_Import.log" with the table name.
    static QString importLogName(const QString& tableName);
};

} // namespace wyn
