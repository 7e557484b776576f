/*
 * Creates a Firebird database file for tests and fills one table with rowCount predictable rows.
 * The constructor creates the file, reconnects with the ordinary parameters, commits the table and
 * then loads the rows; the destructor closes a connection that is still open.
 */
#include "grid/tests/GridTestDatabase.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>

GridTestDatabase::GridTestDatabase(int rowCount)
{
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("grid.fdb"));
    const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(m_path);
    m_database->setParams(params
                          + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    m_database->create();
    m_database->disconnect();
    // Page size and database character set apply only to creation, so the reconnection goes
    // without them.
    m_database->setParams(params);
    m_database->connect();

    db::Transaction transaction(m_database.get());
    transaction.start();
    {
        db::Statement create(m_database.get(), &transaction);
        create.prepare(QStringLiteral(
            "create table GRID_ROWS (NUM_ROW integer not null primary key, NOM varchar(40), VILLE varchar(40),"
            " DATE_ROW date, MONTANT numeric(15,2), ACTIF smallint)"));
        create.execute();
    }
    // The table has to be committed before the next statement can use it; retaining keeps the
    // transaction open for the fill.
    transaction.commitRetaining();
    {
        db::Statement fill(m_database.get(), &transaction);
        // One block runs the loop on the server, avoiding a round trip per row. Row 100 becomes
        // 'Nom 100', 'Ville 3', 125.00 and ACTIF 0; a count of 0 inserts nothing.
        fill.prepare(QStringLiteral("execute block (ROWS_WANTED integer = ?) as declare I integer = 1; begin"
                                    " while (I <= ROWS_WANTED) do begin"
                                    " insert into GRID_ROWS values (:I, 'Nom ' || :I, 'Ville ' || mod(:I, 97),"
                                    " dateadd(mod(:I, 3000) day to date '2015-01-01'), :I * 1.25, mod(:I, 2));"
                                    " I = I + 1; end end"));
        fill.setParam(0, rowCount);
        fill.execute();
    }
    transaction.commit();
}

GridTestDatabase::~GridTestDatabase()
{
    if (m_database && m_database->connected())
        m_database->disconnect();
}
