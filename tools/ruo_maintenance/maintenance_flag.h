#pragma once
// The maintenance flag of one database (APP_MAINTENANCE.MAINTENANCE), read and
// switched through one transaction, ended after each read and each change.

#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QString>
#include <QStringList>

class TMaintenanceFlag {
public:
    static inline const QString NothingChanged =
        QStringLiteral("Le mode maintenance n'a pas été modifié : aucune ligne de APP_MAINTENANCE ne "
                       "correspondait à la valeur lue.");

    // Raise db::DatabaseError when the database or the table cannot be reached.
    void Open(const QString& databaseName, const QStringList& params);
    int Read();
    // Finds the row by the value it had, as the row was read; commits at once.
    // Raises db::DatabaseError (NothingChanged) when no row was updated.
    void Write(int newValue);

    // The stored value as last read, also after a refused Write.
    int LastRead() const { return mLastRead; }
    QString databaseName() const { return mDatabase.databaseName(); }

private:
    db::Database mDatabase;
    db::Transaction mTransaction{&mDatabase};
    int mLastRead = 0;
};
