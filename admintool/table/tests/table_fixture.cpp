#include "admintool/table/tests/table_fixture.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>

namespace wyn::test {

namespace {

const QStringList attachParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};

const char* const kSchema[] = {
    "create table T_REF (ID integer not null primary key, LABEL varchar(20))",
    "create table T_MAIN (A integer not null, ARR integer[1:10, 1:5], B integer not null,"
    " NAME varchar(10) character set UTF8, MEMO blob sub_type 1 segment size 80, QTY integer default 0,"
    " REF_ID integer, CODE varchar(10), constraint PK_MAIN primary key (A, B),"
    " constraint FK_MAIN_REF foreign key (REF_ID) references T_REF (ID))",
    "create unique index UX_MAIN_CODE on T_MAIN (CODE)",
    "create index IX_MAIN_QTY on T_MAIN (QTY)",
    "alter index IX_MAIN_QTY inactive",
    "create view V_MAIN (A, B, NAME) as select A, B, NAME from T_MAIN",
    "create table T_NOKEY (X integer, Y varchar(10))",
    "create table T_TWO (ID integer not null primary key, A integer references T_REF (ID),"
    " B integer references T_REF (ID))",
    "create trigger TR_MAIN_BIU for T_MAIN active before insert or update position 3 as begin new.QTY = "
    "coalesce(new.QTY, 0); end",
    "create trigger TR_MAIN_AD for T_MAIN active after delete position 1 as begin end",
    "grant select on T_MAIN to CLERK with grant option",
    "grant insert, update on T_MAIN to CLERK",
    "grant delete on T_MAIN to BOOKKEEPER",
    "insert into T_REF (ID, LABEL) values (1, 'one')",
    "insert into T_MAIN (A, B, NAME, MEMO, QTY, REF_ID, CODE) values (1, 1, 'first', 'memo text', 5, 1, 'C1')",
    "insert into T_MAIN (A, B, NAME, QTY, CODE) values (1, 2, 'second', 6, 'C2')",
    "insert into T_MAIN (A, B, NAME, QTY, CODE) values (2, 1, 'third', 7, 'C3')",
    "insert into T_NOKEY (X, Y) values (1, 'same')",
    "insert into T_NOKEY (X, Y) values (1, 'same')",
};

void runAll(db::Database& database, const QStringList& statements)
{
    db::Transaction transaction(&database);
    transaction.start();
    for (const QString& sql : statements) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        transaction.commitRetaining();
    }
    transaction.commit();
}

} // namespace

TableFixture::TableFixture()
{
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("table.fdb"));
    {
        db::Database creator;
        creator.setDatabaseName(m_path);
        creator.setParams(attachParams
                          + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
        creator.create();
        QStringList statements;
        for (const char* sql : kSchema)
            statements << QString::fromLatin1(sql);
        runAll(creator, statements);
        creator.disconnect();
    }
    m_dataModule = std::make_unique<Tdm_wyn_Main>();
    TIBConnection connection;
    connection.Alias = QStringLiteral("fixture");
    connection.Filename = m_path;
    connection.Username = QStringLiteral("SYSDBA");
    connection.Charset = QStringLiteral("UTF8");
    m_dataModule->ActiveConnection = connection;
    m_dataModule->ConnectDatabase();
    m_dataModule->ProbeDescriptionColumn();
}

TableFixture::~TableFixture()
{
    m_dataModule->DisconnectDatabase();
}

void TableFixture::executeElsewhere(const QStringList& statements) const
{
    db::Database other;
    other.setDatabaseName(m_path);
    other.setParams(attachParams);
    other.connect();
    runAll(other, statements);
    other.disconnect();
}

QVariant TableFixture::valueElsewhere(const QString& sql) const
{
    db::Database other;
    other.setDatabaseName(m_path);
    other.setParams(attachParams);
    other.connect();
    db::Transaction transaction(&other);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    QVariant value;
    {
        db::Statement statement(&other, &transaction);
        statement.prepare(sql);
        statement.execute();
        if (statement.fetch())
            value = statement.value(0);
        statement.close();
    }
    transaction.commit();
    other.disconnect();
    return value;
}

void TableFixture::addBigTable(int rowCount) const
{
    executeElsewhere({QStringLiteral("create table BIG (ID integer not null, NAME varchar(40))"),
                      QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                     "insert into BIG (ID, NAME) values (:i, 'name ' || mod(:i * 7919, 100003)); "
                                     "i = i + 1; end end")
                          .arg(rowCount)});
}

} // namespace wyn::test
