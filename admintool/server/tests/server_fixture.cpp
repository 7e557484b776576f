#include "admintool/server/tests/server_fixture.h"

#include "platform/db/database.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>

namespace wyn::test {

namespace {

const QStringList attachParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};

void runAll(db::Database& database, const QStringList& statements)
{
    db::Transaction transaction(&database);
    transaction.start();
    // Each statement is committed before the next is prepared: Firebird does not let an insert use
    // a table whose creation is still uncommitted. Retaining keeps the one transaction open for
    // the whole list.
    for (const QString& sql : statements) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        transaction.commitRetaining();
    }
    transaction.commit();
}

QStringList tableStatements()
{
    // SMALL_T ends with 3 rows, MEDIUM_T with 500 (ids 0 to 499) and WIDE_T with 200 (ids 0 to
    // 199). Tests compare against these counts, so a change here changes their expected values.
    QStringList statements{
        QStringLiteral("create table SMALL_T (ID integer not null primary key, NAME varchar(20))"),
        QStringLiteral("create table MEDIUM_T (ID integer not null primary key, NAME varchar(40))"),
        QStringLiteral("create table WIDE_T (ID integer not null, TEXT_A char(1000), TEXT_B char(1000))"),
        QStringLiteral("insert into SMALL_T values (1, 'one')"),
        QStringLiteral("insert into SMALL_T values (2, 'two')"),
        QStringLiteral("insert into SMALL_T values (3, 'three')"),
        QStringLiteral("execute block as declare i integer = 0; begin while (i < 500) do begin "
                       "insert into MEDIUM_T values (:i, 'row ' || :i); i = i + 1; end end"),
        QStringLiteral("execute block as declare i integer = 0; begin while (i < 200) do begin "
                       "insert into WIDE_T values (:i, 'a' || :i, 'b' || :i); i = i + 1; end end"),
    };
    return statements;
}

} // namespace

ServerFixture::ServerFixture(bool tables)
{
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("server.fdb"));
    {
        // The creating attachment lives only in this block, so it is gone before the data module
        // connects and is not counted among the users.
        db::Database creator;
        creator.setDatabaseName(m_path);
        creator.setParams(attachParams
                          + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
        creator.create();
        if (tables)
            runAll(creator, tableStatements());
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

    m_context.dataModule = m_dataModule.get();
    // As the tool's service components do for a local connection: the embedded engine, the account for one use.
    m_context.useService = [](db::Services& service, const TIBConnection& account,
                              const DatabaseDialogContext::ServiceWork& work) {
        service.setServer(QString());
        service.setParams({QStringLiteral("user_name=") + account.Username});
        service.attach();
        try {
            // When the work throws, the service is still detached and its account cleared, and the
            // same exception goes on to the caller.
            work(service);
        } catch (...) {
            service.detach();
            service.setParams({});
            throw;
        }
        service.detach();
        service.setParams({});
    };
    // Static, so the pointers in the context stay valid for any fixture, and successive fixtures
    // share the two objects.
    static db::Services serverProps;
    static db::Services config;
    m_context.serverProps = &serverProps;
    m_context.config = &config;
    m_context.releaseOtherAttachments = [this] { ++releases; };
    m_context.localComputerName = QStringLiteral("not-this-computer");
    m_context.numberFormat = LocaleFormat::invariant();
}

ServerFixture::~ServerFixture()
{
    // The data module goes while the folder still exists; the folder member removes itself and the
    // database file afterwards.
    m_dataModule.reset();
}

void ServerFixture::execute(const QStringList& statements)
{
    runAll(*m_dataModule->IBDB, statements);
}

std::unique_ptr<db::Database> ServerFixture::attachAs(const QString& user) const
{
    auto other = std::make_unique<db::Database>();
    other->setDatabaseName(m_path);
    other->setParams({QStringLiteral("user_name=") + user, QStringLiteral("lc_ctype=UTF8")});
    other->connect();
    return other;
}

} // namespace wyn::test
