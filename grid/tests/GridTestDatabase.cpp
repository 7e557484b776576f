#include "grid/tests/GridTestDatabase.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>

GridTestDatabase::GridTestDatabase(int rowCount) {
  path_ = QDir(folder_.path()).filePath(QStringLiteral("grid.fdb"));
  const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
  database_ = std::make_unique<db::Database>();
  database_->setDatabaseName(path_);
  database_->setParams(params + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
  database_->create();
  database_->disconnect();
  database_->setParams(params);
  database_->connect();

  db::Transaction transaction(database_.get());
  transaction.start();
  {
    db::Statement create(database_.get(), &transaction);
    create.prepare(QStringLiteral("create table GRID_ROWS (NUM_ROW integer not null primary key, NOM varchar(40), VILLE varchar(40),"
                                  " DATE_ROW date, MONTANT numeric(15,2), ACTIF smallint)"));
    create.execute();
  }
  transaction.commitRetaining();
  {
    db::Statement fill(database_.get(), &transaction);
    fill.prepare(QStringLiteral(
        "execute block (ROWS_WANTED integer = ?) as declare I integer = 1; begin"
        " while (I <= ROWS_WANTED) do begin"
        " insert into GRID_ROWS values (:I, 'Nom ' || :I, 'Ville ' || mod(:I, 97),"
        " dateadd(mod(:I, 3000) day to date '2015-01-01'), :I * 1.25, mod(:I, 2));"
        " I = I + 1; end end"));
    fill.setParam(0, rowCount);
    fill.execute();
  }
  transaction.commit();
}

GridTestDatabase::~GridTestDatabase() {
  if (database_ && database_->connected())
    database_->disconnect();
}
