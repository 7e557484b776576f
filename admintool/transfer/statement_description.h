#pragma once
// What the export wizard learns of its statement before it opens: whether it
// is a SELECT, its columns, and the single table they all come from, if any.
// Found by preparing the statement on an attachment of the wizard's own, so
// that nothing runs (a selectable procedure is not called).

#include "admintool/transfer/export_cursor.h"
#include "admintool/transfer/transfer_connection.h"

#include <QString>
#include <QStringList>

namespace wyn {

struct StatementDescription {
    bool isSelect = false;
    QList<ExportColumn> columns;
    QString singleTable;

    QStringList nonBlobColumnNames() const;

    // Raises what failed (the attachment, the statement).
    static StatementDescription describe(const TransferConnection& connection, const QString& statement);
};

} // namespace wyn
