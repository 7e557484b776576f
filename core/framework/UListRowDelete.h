#pragma once
// Deleting the current row of a list window by its key.

#include <QString>
#include <QVariant>

class TFMainLstData;

// Deletes the row of `table` whose `keyField` holds `key`, in the list's own
// deletion transaction, then reads the list again. A statement the server
// refuses changes nothing: the transaction is rolled back and the error goes
// on to the application's handler, the list left as it is. Table and key
// names are the window's own and are quoted as identifiers.
void DeleteListRow(TFMainLstData& list, const QString& table, const QString& keyField, const QVariant& key);
