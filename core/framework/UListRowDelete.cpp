/*
 * Deletes through the list's own QDelete and trDelete, and commits before the list reloads.
 */
#include "core/framework/UListRowDelete.h"

#include "core/framework/UMainLstData.h"
#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

void DeleteListRow(TFMainLstData& list, const QString& table, const QString& keyField, const QVariant& key)
{
    list.trDelete->ensureStarted();
    // Names cannot be bound as parameters, so they are quoted into the text, while the key is
    // bound as KEY_VALUE.
    list.QDelete->setSql(QStringLiteral("delete from %1 where %2=:KEY_VALUE")
                             .arg(db::quoteIdentifier(table), db::quoteIdentifier(keyField)));
    list.QDelete->setParam(QStringLiteral("KEY_VALUE"), key);
    try {
        list.QDelete->execSQL();
    } catch (const db::DatabaseError&) {
        list.trDelete->rollback();
        throw;
    }
    list.trDelete->commit();
    list.RefreshData();
}
