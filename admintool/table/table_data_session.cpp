#include "admintool/table/table_data_session.h"

#include "admintool/common/message_table.h"
#include "admintool/table/edit_statement.h"
#include "platform/db/blob.h"
#include "platform/db/call_time_limit.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <ibase.h>

#include <cstring>
#include <future>

namespace wyn {

namespace {

const QString kSavepoint = QStringLiteral("TAMRO_DATA_APPLY");

int roundedRowSize(unsigned messageSize)
{
    return int((std::max<unsigned>(messageSize, 1) + 7) & ~7u);
}

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

// The page trims a CHAR column's padding, the statement does not.
bool sameStoredValue(const QVariant& stored, const QVariant& read)
{
    if (stored.isNull() || read.isNull())
        return stored.isNull() == read.isNull();
    if (stored.typeId() == QMetaType::QString && read.typeId() == QMetaType::QString)
        return withoutTrailingBlanks(stored.toString()) == withoutTrailingBlanks(read.toString());
    return stored == read;
}

QString statementOf(const TRowChange& change, const TEditStatements& statements)
{
    return change.kind == TRowChange::Kind::Insert ? statements.insert
        : change.kind == TRowChange::Kind::Delete  ? statements.remove
                                                   : statements.modify;
}

// The row's key values as one text, to know the rows the page wrote itself.
QString keyTextOf(const QStringList& keyNames, const QHash<QString, QVariant>& values)
{
    QString text;
    for (const QString& name : keyNames) {
        const QVariant value = values.value(name);
        text += value.isNull() ? QStringLiteral("\x1fN") : QStringLiteral("\x1fV") + value.toString();
    }
    return text;
}

// The key finds the row the page read; a modify or delete keyed on it alone
// would overwrite what another user wrote since. The row is read again under
// a lock and every value the page showed must still be there (BLOBs are
// not compared: reading them all again would cost more than the edit). A
// row the page wrote itself is not compared: its triggers and defaults may
// have changed it without the page knowing.
void checkUnchangedElsewhere(db::Database* database, db::Transaction& transaction, const TRowChange& change,
                             const TEditStatement& refresh, const QSet<QString>& writtenKeys)
{
    if (change.kind == TRowChange::Kind::Insert || refresh.serverSql.isEmpty()
        || writtenKeys.contains(keyTextOf(refresh.parameterNames, change.oldValues)))
        return;
    db::Statement statement(database, &transaction);
    // The lock is an update of the row: a user allowed to delete but not to
    // update would be refused it, so a delete's re-read takes none.
    statement.prepare(change.kind == TRowChange::Kind::Delete ? refresh.serverSql
                                                              : refresh.serverSql + QStringLiteral(" with lock"));
    for (int index = 0; index < refresh.parameterNames.size(); ++index)
        statement.setParam(index, change.oldValues.value(refresh.parameterNames.at(index)));
    statement.execute();
    if (!statement.fetch())
        throw db::DatabaseError(TTableDataSession::rowNotAppliedText());
    for (int column = 0; column < statement.columnCount(); ++column) {
        const db::ColumnInfo& info = statement.column(column);
        const auto stored = change.oldValues.constFind(info.displayName());
        if (info.sqlType == SQL_BLOB || info.sqlType == SQL_ARRAY || stored == change.oldValues.constEnd())
            continue;
        if (!sameStoredValue(*stored, statement.value(column)))
            throw db::DatabaseError(TTableDataSession::rowChangedElsewhereText());
    }
    statement.close();
}

} // namespace

// What lives on the worker's thread: transData and the page's select.
class TTableDataSession::Core {
public:
    explicit Core(db::Database& database) : transData(&database), select(&database, &transData)
    {
        transData.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        transData.setDefaultAction(db::EndAction::Commit);
    }

    TDataBlock fetch(int rows)
    {
        TDataBlock block;
        if (!select.isOpen()) {
            block.atEnd = true;
            return block;
        }
        const int size = roundedRowSize(select.rowBufferSize());
        block.rows.resize(qsizetype(size) * rows);
        block.atEnd = false;
        while (block.count < rows) {
            if (!select.fetchInto(block.rows.data() + qsizetype(size) * block.count)) {
                block.atEnd = true;
                select.close();
                break;
            }
            ++block.count;
        }
        block.rows.resize(qsizetype(size) * block.count);
        return block;
    }

    db::Transaction transData;
    db::Statement select;
    // The keys of the rows the page wrote since it last read its rows.
    QSet<QString> writtenKeys;
};

TTableDataSession::TTableDataSession(QObject* parent) : QObject(parent), m_stopDeadline(new QTimer(this))
{
    qRegisterMetaType<wyn::TDataOpening>();
    m_stopDeadline->setSingleShot(true);
    m_stopDeadline->setInterval(kStopAnswerMilliseconds);
    connect(m_stopDeadline, &QTimer::timeout, this, [this] {
        // The server answered no cancel (stopped, not killed): the
        // connection is closed from this side and the call returns.
        if (m_worker && busy()) {
            m_abortedByStop = true;
            m_worker->abort();
        }
    });
}

TTableDataSession::~TTableDataSession()
{
    close();
}

QString TTableDataSession::rowNotAppliedText()
{
    return lc("lc_RowNotApplied");
}

QString TTableDataSession::rowChangedElsewhereText()
{
    return lc("lc_RowChangedElsewhere");
}

QString TTableDataSession::editsLostText()
{
    return lc("lc_DataEditsLost");
}

void TTableDataSession::open(const QString& databaseName, const QStringList& params)
{
    if (m_worker)
        return;
    m_worker = std::make_unique<db::ConnectionWorker>();
    // What a worker reports once the session let it go (its last tasks on a
    // dead attachment) is nobody's failure.
    const db::ConnectionWorker* worker = m_worker.get();
    connect(m_worker.get(), &db::ConnectionWorker::finished, this,
            [this, worker](quint64, bool succeeded, const QString& error) {
                if (!succeeded && m_core == nullptr && m_worker.get() == worker)
                    emit failed(error);
            });
    m_worker->connect(databaseName, params);
    m_worker->post([this](db::Database& database) {
        if (database.connected())
            m_core = new Core(database);
    });
}

void TTableDataSession::close()
{
    if (!m_worker)
        return;
    m_worker->cancel();
    m_worker->post([this](db::Database&) {
        if (!m_core)
            return;
        // The page's data closes: what it read is committed, as the transaction's default.
        try {
            if (m_core->select.isOpen())
                m_core->select.close();
            if (m_core->transData.active())
                m_core->transData.commit();
        } catch (const db::DatabaseError&) {
            m_core->transData.abandon();
        }
        delete m_core;
        m_core = nullptr;
    });
    m_worker->stop();
    m_worker.reset();
    m_transactionActive.store(false);
    const bool wasBusy = m_posted.exchange(0) > 0;
    m_stopDeadline->stop();
    m_abortedByStop = false;
    ++m_generation;
    if (wasBusy)
        emit busyChanged(false);
}

void TTableDataSession::abandon()
{
    if (!m_worker)
        return;
    m_worker->abort();
    m_worker->post([this](db::Database&) {
        if (m_core)
            m_core->transData.abandon();
    });
    close();
}

void TTableDataSession::publishState(Core& core)
{
    m_transactionActive.store(core.transData.active());
}

void TTableDataSession::post(std::function<Completion(Core&)> work, std::function<void(const QString&)> onFailure)
{
    if (!m_worker)
        return;
    if (m_posted.fetch_add(1) == 0)
        emit busyChanged(true);
    const quint64 generation = m_generation;
    m_worker->post([this, generation, work = std::move(work), onFailure = std::move(onFailure)](db::Database&) {
        QString failure;
        bool lost = false;
        Completion completion;
        try {
            if (!m_core)
                throw db::DatabaseError(QStringLiteral("The data page is not connected"));
            completion = work(*m_core);
            publishState(*m_core);
        } catch (const db::DatabaseError& error) {
            failure = error.message();
            lost = error.connectionLost();
            // Nothing more can be done on a dead attachment, the rollback neither.
            if (lost && m_core)
                m_core->transData.abandon();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (m_core)
            publishState(*m_core);
        QMetaObject::invokeMethod(
            this,
            [this, generation, failure, lost, onFailure, completion] {
                // A task of a session closed since (the page let its
                // attachment go) tells nobody of its end.
                if (generation != m_generation)
                    return;
                // The page is no longer busy before it hears the outcome:
                // what the outcome enables must not read it as still busy.
                if (m_posted.fetch_sub(1) == 1) {
                    m_stopDeadline->stop();
                    emit busyChanged(false);
                }
                // The next task attaches again rather than failing on the dead attachment.
                const bool serverLost = lost && !m_abortedByStop;
                if (lost) {
                    m_abortedByStop = false;
                    close();
                }
                // What closed its own connection after a Stop lost no server.
                if (serverLost && !failure.isEmpty())
                    emit connectionLost(failure);
                else if (!failure.isEmpty())
                    onFailure(failure);
                else if (completion)
                    completion();
            },
            Qt::QueuedConnection);
    });
}

void TTableDataSession::wait(const std::function<void(Core&)>& work)
{
    if (!m_worker)
        throw db::DatabaseError(QStringLiteral("The data page is not connected"));
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    m_worker->post([this, work, done](db::Database&) {
        try {
            if (!m_core)
                throw db::DatabaseError(QStringLiteral("The data page is not connected"));
            work(*m_core);
            publishState(*m_core);
            done->set_value();
        } catch (...) {
            if (m_core)
                publishState(*m_core);
            done->set_exception(std::current_exception());
        }
    });
    try {
        result.get();
    } catch (const std::future_error&) {
        // The worker stopped before the task ran.
        throw db::DatabaseError(QStringLiteral("The data page is not connected"));
    }
}

void TTableDataSession::openStatement(const QString& sql, int blockRows)
{
    post(
        [this, sql, blockRows](Core& core) {
            // The user asked for it and can stop it: a sorted or filtered
            // open may take long, and the watchdog leaves it be.
            const db::CallTimeLimit noLimit(core.select.database(), 0);
            if (core.select.isOpen())
                core.select.close();
            core.writtenKeys.clear();
            core.transData.ensureStarted();
            core.select.prepare(sql);
            core.select.execute();
            TDataOpening opening;
            opening.layout = core.select.rowLayout();
            // The window reads no BLOB through the layout: it asks for each one.
            opening.layout.setContext(nullptr, nullptr);
            opening.rowSize = roundedRowSize(core.select.rowBufferSize());
            opening.first = core.fetch(blockRows);
            return Completion([this, opening] { emit opened(opening); });
        },
        [this](const QString& message) { emit failed(message); });
}

TDataBlock TTableDataSession::fetchBlock(int rows)
{
    TDataBlock block;
    wait([&block, rows](Core& core) { block = core.fetch(rows); });
    return block;
}

void TTableDataSession::countRows(const QString& sql)
{
    post(
        [this, sql](Core& core) {
            const db::CallTimeLimit noLimit(core.select.database(), 0);
            core.transData.ensureStarted();
            db::Statement statement(core.select.database(), &core.transData);
            statement.prepare(sql);
            statement.execute();
            const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
            statement.close();
            return Completion([this, value] { emit counted(value); });
        },
        [this](const QString& message) { emit failed(message); });
}

void TTableDataSession::executeAlone(const QString& sql)
{
    post(
        [this, sql](Core& core) {
            const db::CallTimeLimit noLimit(core.select.database(), 0);
            db::Transaction own(core.select.database());
            own.start();
            db::Statement statement(core.select.database(), &own);
            statement.prepare(sql);
            statement.execute();
            own.commit();
            return Completion([this] { emit emptied(); });
        },
        [this](const QString& message) { emit failed(message); });
}

QVariant TTableDataSession::readBlob(const db::BlobId& id, bool text)
{
    QVariant value;
    wait([&value, &id, text](Core& core) {
        core.transData.ensureStarted();
        db::Database* database = core.select.database();
        value = text ? QVariant(db::Blob::readText(database, &core.transData, id))
                     : QVariant(db::Blob::readAll(database, &core.transData, id));
    });
    return value;
}

void TTableDataSession::apply(const QList<TRowChange>& changes, const TEditStatements& statements)
{
    if (changes.isEmpty())
        return;
    wait([&changes, &statements](Core& core) {
        core.transData.ensureStarted();
        core.transData.savepoint(kSavepoint);
        const TEditStatement refresh = TEditStatement::parse(statements.refresh);
        QStringList written;
        try {
            for (const TRowChange& change : changes) {
                const QString sql = statementOf(change, statements);
                if (sql.isEmpty())
                    throw db::DatabaseError(QStringLiteral("The data cannot be changed"));
                checkUnchangedElsewhere(core.select.database(), core.transData, change, refresh, core.writtenKeys);
                const TEditStatement parsed = TEditStatement::parse(sql);
                db::Statement statement(core.select.database(), &core.transData);
                statement.prepare(parsed.serverSql);
                for (int index = 0; index < parsed.parameterNames.size(); ++index) {
                    bool old = false;
                    const QString column = TEditStatement::columnOf(parsed.parameterNames.at(index), &old);
                    statement.setParam(index, old ? change.oldValues.value(column) : change.values.value(column));
                }
                statement.execute();
                // Without a key the WHERE covers every column: it may find no
                // row (a float, a BLOB) or several (identical rows).
                if (change.kind != TRowChange::Kind::Insert && statement.rowsAffected() != 1)
                    throw db::DatabaseError(rowNotAppliedText());
                if (change.kind != TRowChange::Kind::Delete)
                    written << keyTextOf(refresh.parameterNames, change.values);
            }
        } catch (...) {
            core.transData.rollbackToSavepoint(kSavepoint);
            core.transData.releaseSavepoint(kSavepoint);
            throw;
        }
        core.transData.releaseSavepoint(kSavepoint);
        for (const QString& key : std::as_const(written))
            core.writtenKeys.insert(key);
    });
}

void TTableDataSession::commit(bool retaining)
{
    wait([retaining](Core& core) {
        if (!core.transData.active())
            return;
        if (retaining)
            core.transData.commitRetaining();
        else
            core.transData.commit();
    });
}

void TTableDataSession::rollback()
{
    wait([](Core& core) {
        if (core.transData.active())
            core.transData.rollback();
    });
}

bool TTableDataSession::closeIfLost()
{
    bool lost = false;
    wait([&lost](Core& core) {
        if (core.select.database()->testConnection())
            return;
        lost = true;
        core.transData.abandon();
    });
    if (lost)
        close();
    return lost;
}

void TTableDataSession::cancel()
{
    if (!m_worker)
        return;
    m_worker->cancel();
    if (busy() && !m_stopDeadline->isActive())
        m_stopDeadline->start();
}

} // namespace wyn
