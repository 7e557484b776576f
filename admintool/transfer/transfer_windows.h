#pragma once
// How the tool's windows open the transfer wizards: the SQL editor's "Export
// Data..." and the table data page's Export and Import actions call these
// with what they have. Each wizard is modal and works on attachments of its
// own, made from the connection's target and parameter lines.

#include "admintool/transfer/transfer_connection.h"

#include <QString>

class QWidget;

namespace wyn {

class TEventLog;

class TransferWindows {
public:
    // The rows of statement (a SELECT) to a file or a preview; title names the
    // file when the rows come from no single table. A statement that is no
    // SELECT, or cannot be prepared, gives "Cannot export this statement.".
    static void ShowExportWizard(const TransferConnection& connection, const QString& title, const QString& statement,
                                 QWidget* parent);
    // A CSV or raw file into tableName, keyFields the key columns as comma
    // text; log is the tool's event log, emptied first. A table whose
    // statements cannot be generated gives "Cannot import to this table.".
    static void ShowImportWizard(const TransferConnection& connection, const QString& tableName,
                                 const QString& keyFields, TEventLog& log, QWidget* parent);
};

} // namespace wyn
