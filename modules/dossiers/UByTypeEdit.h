#pragma once
// The edit mode of the follow-up list by type, apart from its window: the
// record lock of every listed follow-up taken all or none, the in-memory copy
// the grid edits (every value as text) and the copy written back row by row.
// The window runs lockAll and saveCopy as jobs; the bench runs them bare.

#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class TMainWindowInterface;

namespace db {
class Database;
class DataSet;
class MemTable;
} // namespace db

namespace bytype {

// Told after each row (locked or saved) with the rows done so far; false stops.
using KeepGoing = std::function<bool(int done)>;

// The lock identifier of a follow-up: the one its own window takes, so a
// follow-up open for writing elsewhere blocks the edit mode.
QString lockId(int numSuiv);
QString lockRefusedText(int numSuiv, const QString& holder);

struct LockOutcome {
    QList<int> taken; // empty unless every lock was obtained
    int refusedNumber = -1;
    QString holder;
    bool cancelled = false;
    bool ok() const { return refusedNumber < 0 && !cancelled; }
};
// Takes the locks in order, without the main window's own message; on a
// refusal or a stop every lock taken so far is released again.
LockOutcome lockAll(TMainWindowInterface& main, const QList<int>& numbers, const KeepGoing& keepGoing = {});
void unlockAll(TMainWindowInterface& main, const QList<int>& numbers);

// The text a value is copied as: dates dd/MM/yyyy, floating-point numbers in
// their shortest exact form (the text reads back to the same double), so that
// writing an untouched row back stores the same value.
QString textOfValue(const QVariant& value, db::FieldType type);
// The value the text of a copied cell stands for, as the column's type: empty
// or a zero date is null, dates read dd/mm/yyyy (or dd.mm.yyyy), a decimal
// comma reads as a point. Raises db::DatabaseError on a text that is no value
// of the type.
QVariant valueOfText(const QString& text, db::FieldType type);

// The copy: one text field per column of the list, in its order, the types
// of the source columns kept beside it.
struct EditCopy {
    QList<QString> names;
    QHash<QString, db::FieldType> types;
};
EditCopy makeCopy(db::DataSet& source, db::MemTable& copy);

struct BoundStatement {
    QString sql;
    QVariantList params; // by position: :P0, :P1, ...
};
// "UPDATE ATTR_<t> SET C_<n> = :P0, ... WHERE NUM_SUIV = :Pk" over every C_
// column of the copy, the current row's values bound; none when the type's
// table has no C_ column.
std::optional<BoundStatement> attributeUpdate(int type, const EditCopy& layout, const db::DataSet& copy);

// End reasons and advisers by the label the grid shows.
struct HeaderLookups {
    QHash<QString, int> endReasons;
    QHash<QString, int> advisers;
    static HeaderLookups read(db::Database& database);
};

struct SaveOutcome {
    int saved = 0;
    int failedNumber = -1; // the follow-up whose statement failed
    QString error;
    bool cancelled = false;
    bool ok() const { return failedNumber < 0 && !cancelled; }
};
// Writes every row of the copy, each in a transaction of its own: the
// attribute values, then the header fields that differ from the record
// (start and end dates, the end reason and the adviser found by their
// label; a label that matches nothing keeps the record's value). Stops at
// the first failure or when keepGoing says so; the rows before stay saved.
SaveOutcome saveCopy(db::Database& database, int type, const EditCopy& layout, db::DataSet& copy,
                     const HeaderLookups& lookups, const KeepGoing& keepGoing = {});
QString saveFailedText(int numSuiv, const QString& error);
QString saveCancelledText(int saved);

} // namespace bytype
