#pragma once
// The statements a query writes its rows back with. In them :COLUMN is the
// row's new value and :OLD_COLUMN the value it had when read, so a statement can
// find a row whose key itself changes ("where NUM = :OLD_NUM"). The refresh
// statement, when set, reads back what triggers computed after a write.
//
// A dataset that edits rows without holding the record's lock (in-place list
// editing, cached grids, transactions that read committed data) asks for the
// old values to be compared: the update then writes only the changed columns
// and requires each of them to still hold the value read, so it can neither
// overwrite a change another user committed meanwhile nor write back the
// columns the user did not touch.

#include <QObject>
#include <QString>
#include <QStringList>

namespace db {

class UpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit UpdateSQL(QObject* parent = nullptr) : QObject(parent) {}

    QStringList modifySQL;
    QStringList insertSQL;
    QStringList deleteSQL;
    QStringList refreshSQL;
    bool checkOldValues = false;

    void setModifySQL(const QString& sql) { modifySQL = QStringList{sql}; }
    void setInsertSQL(const QString& sql) { insertSQL = QStringList{sql}; }
    void setDeleteSQL(const QString& sql) { deleteSQL = QStringList{sql}; }
    void setRefreshSQL(const QString& sql) { refreshSQL = QStringList{sql}; }
    void setCheckOldValues(bool check) { checkOldValues = check; }

    // The insert, update and delete of one table's row: the insert and update
    // write these columns from the fields of their names, the update and the
    // delete find the row by the old values of its key fields.
    void setTableStatements(const QString& table, const QStringList& keyFields, const QStringList& columns);

    // The UPDATE that writes only the changed fields among its SET pairs
    // "COLUMN = :FIELD" (all of them when none changed) and requires each of
    // those columns, BLOBs apart, to still hold its old value ("COLUMN is not
    // distinct from :OLD_FIELD"); unchanged when it has no such pair.
    static QString withOldValueCheck(const QString& updateSql, const QStringList& changedFields,
                                     const QStringList& uncomparableFields);

    // What the user is told when such an update found the row changed.
    static const QString ChangedByAnotherUserText;
};

} // namespace db
