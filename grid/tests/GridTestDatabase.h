#pragma once
// An embedded database file of its own with one table of generated rows, for
// the grid's tests and benchmark: an integer key, two VARCHAR(40), a date, a
// NUMERIC(15,2) and a SMALLINT flag.

#include "platform/db/database.h"

#include <QTemporaryDir>
#include <memory>

class GridTestDatabase {
public:
    explicit GridTestDatabase(int rowCount);
    ~GridTestDatabase();

    db::Database& database() { return *m_database; }
    QString path() const { return m_path; }
    static QString SelectAll()
    {
        return QStringLiteral("select NUM_ROW, NOM, VILLE, DATE_ROW, MONTANT, ACTIF from GRID_ROWS order by NUM_ROW");
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<db::Database> m_database;
};
