/*
 * Prepares a statement inside a connection job and copies what the server reports about it into a
 * plain struct, which outlives the attachment. Failures inside the job reach the caller as
 * exceptions.
 */
#include "admintool/transfer/statement_description.h"

#include "admintool/transfer/statement_cursor.h"
#include "platform/db/connection_job.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <memory>

namespace wyn {

QStringList StatementDescription::nonBlobColumnNames() const
{
    QStringList names;
    for (const ExportColumn& column : columns) {
        if (!column.isBlob)
            names.append(column.name);
    }
    return names;
}

StatementDescription StatementDescription::describe(const TransferConnection& connection, const QString& statement)
{
    // Shared because the lambda captures by value: the job fills the same object that is read here
    // after exec().
    auto description = std::make_shared<StatementDescription>();
    db::ConnectionJob job(connection.databaseName, connection.params,
                          [statement, description](db::Database& database, job::Progress&) {
                              db::Transaction transaction(&database);
                              transaction.setParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                                                     QStringLiteral("rec_version"), QStringLiteral("nowait")});
                              transaction.start();
                              db::Statement prepared(&database, &transaction);
                              prepared.prepare(statement);
                              description->isSelect = prepared.isSelect();
                              description->columns = StatementCursor::columnsOf(prepared);
                              // One relation name per column, then without repeats: T, T gives T
                              // and sets singleTable, while T, U leaves it empty, as does a
                              // statement without columns.
                              QStringList tables;
                              for (int index = 0; index < prepared.columnCount(); ++index)
                                  tables.append(prepared.column(index).relation);
                              tables.removeDuplicates();
                              if (tables.size() == 1)
                                  description->singleTable = tables.first();
                              transaction.commit();
                          });
    // Without the rethrow a failed prepare would come back as a description with default values,
    // looking like a statement that is no SELECT.
    if (!job.exec())
        job.rethrowError();
    return *description;
}

} // namespace wyn
