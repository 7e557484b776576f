/*
 * Opens, watches and closes a Firebird attachment, and reads what the server reports about it.
 * attach() turns the parameter lines into a DPB through appendParam, opens or creates the
 * database, and for a server name hands a CallWatch to the watchdog. m_attachment is the state the
 * methods share: connected() tests it and the server calls go through it. Closing has a fixed
 * order: clients are told, transactions are ended, then the attachment is detached or dropped and
 * its watch stopped. info() sends a list of item codes and parses the tagged answer into a
 * DatabaseInfo.
 */
#include "platform/db/database.h"

#include "platform/db/call_scope.h"
#include "platform/db/call_watch.h"
#include "platform/db/call_watchdog.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/fb_status.h"
#include "platform/db/trace.h"
#include "platform/db/transaction.h"

#include <algorithm>
#include <array>
#include <vector>

namespace db {

namespace {

enum class DpbKind { Text, Number, Flag };

// One row of dpbItems. The kind picks the insert call in appendParam, so a new parameter needs the
// kind that matches how the server reads its value.
struct DpbItem {
    const char* name;
    unsigned char tag;
    DpbKind kind;
};

// Connection parameters accepted by name ("isc_dpb_" prefix optional).
constexpr std::array dpbItems{
    DpbItem{"user_name", isc_dpb_user_name, DpbKind::Text},
    DpbItem{"password", isc_dpb_password, DpbKind::Text},
    DpbItem{"sql_role_name", isc_dpb_sql_role_name, DpbKind::Text},
    DpbItem{"lc_ctype", isc_dpb_lc_ctype, DpbKind::Text},
    DpbItem{"lc_messages", isc_dpb_lc_messages, DpbKind::Text},
    DpbItem{"page_size", isc_dpb_page_size, DpbKind::Number},
    DpbItem{"sql_dialect", isc_dpb_sql_dialect, DpbKind::Number},
    DpbItem{"num_buffers", isc_dpb_num_buffers, DpbKind::Number},
    DpbItem{"force_write", isc_dpb_force_write, DpbKind::Number},
    DpbItem{"no_reserve", isc_dpb_no_reserve, DpbKind::Number},
    DpbItem{"sweep_interval", isc_dpb_sweep_interval, DpbKind::Number},
    DpbItem{"set_db_charset", isc_dpb_set_db_charset, DpbKind::Text},
    DpbItem{"set_db_sql_dialect", isc_dpb_set_db_sql_dialect, DpbKind::Number},
    DpbItem{"set_db_readonly", isc_dpb_set_db_readonly, DpbKind::Number},
    DpbItem{"set_page_buffers", isc_dpb_set_page_buffers, DpbKind::Number},
    DpbItem{"connect_timeout", isc_dpb_connect_timeout, DpbKind::Number},
    DpbItem{"dummy_packet_interval", isc_dpb_dummy_packet_interval, DpbKind::Number},
    DpbItem{"no_garbage_collect", isc_dpb_no_garbage_collect, DpbKind::Flag},
    DpbItem{"garbage_collect", isc_dpb_garbage_collect, DpbKind::Flag},
    DpbItem{"no_db_triggers", isc_dpb_no_db_triggers, DpbKind::Number},
    DpbItem{"process_name", isc_dpb_process_name, DpbKind::Text},
    DpbItem{"process_id", isc_dpb_process_id, DpbKind::Number},
    DpbItem{"auth_plugin_list", isc_dpb_auth_plugin_list, DpbKind::Text},
    DpbItem{"config", isc_dpb_config, DpbKind::Text},
    DpbItem{"nolinger", isc_dpb_nolinger, DpbKind::Flag},
    DpbItem{"utf8_filename", isc_dpb_utf8_filename, DpbKind::Flag},
};

// Matches without regard to case, outer spaces or the prefix: " ISC_DPB_Page_Size" becomes
// "page_size". The result points into the constant table, so it stays valid; nullptr means the
// name is unknown.
const DpbItem* findDpbItem(QString name)
{
    name = name.trimmed().toLower();
    if (name.startsWith(u"isc_dpb_"))
        name = name.mid(8);
    for (const DpbItem& item : dpbItems)
        if (name == QLatin1String(item.name))
            return &item;
    return nullptr;
}

void appendParam(Firebird::IXpbBuilder* builder, FbStatus& status, const QString& line)
{
    // Only the first '=' splits the line, so a value may contain others: "config=A=B" gives the
    // name "config" and the value "A=B".
    const qsizetype equals = line.indexOf(u'=');
    const QString name = equals < 0 ? line : line.left(equals);
    const QString value = equals < 0 ? QString() : line.mid(equals + 1);
    const DpbItem* item = findDpbItem(name);
    if (!item)
        throw DatabaseError(QStringLiteral("Paramètre de connexion inconnu : %1").arg(name.trimmed()));
    switch (item->kind) {
    // The text goes in untrimmed, because spaces may be part of a value such as a password.
    case DpbKind::Text: builder->insertString(status.get(), item->tag, fb::systemString(value).constData()); break;
    case DpbKind::Number: {
        bool ok = false;
        // A line without '=' has an empty value, which toInt refuses, so a numeric parameter must
        // carry a number. Spaces around it are accepted.
        const int number = value.trimmed().toInt(&ok);
        if (!ok)
            throw DatabaseError(
                QStringLiteral("Valeur numérique attendue pour le paramètre %1 : %2").arg(name.trimmed(), value));
        builder->insertInt(status.get(), item->tag, number);
        break;
    }
    // A flag is sent by its presence alone; the text after '=' is not read.
    case DpbKind::Flag: builder->insertTag(status.get(), item->tag); break;
    }
    // One check serves the three kinds of insert, since each reports through the same status.
    status.check("connection parameters");
}

// "host:path", "host/port:path", "inet://host/path", "\\\\host\\path": a
// server's attachment; a plain path (a drive letter's colon included) opens
// the file in the embedded engine.
bool namesServer(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.contains(QLatin1String("://")) || trimmed.startsWith(QLatin1String("\\\\")))
        return true;
    // The colon must have at least two characters before it: in "C:\data.fdb" it is at index 1, a
    // drive letter, while in "srv:/data.fdb" it is at index 3, a host. A host name of one letter
    // is therefore taken for a drive.
    return trimmed.indexOf(QLatin1Char(':')) > 1;
}

template <typename Item>
void removeFrom(std::vector<Item*>& list, Item* value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

// The default codec lets codec() dereference m_codec before the first connection.
Database::Database(QObject* parent) : QObject(parent), m_codec(std::make_unique<CharsetCodec>()) {}

Database::~Database()
{
    try {
        disconnect();
    } catch (const DatabaseError&) {
        // The attachment is released either way; nothing useful to report here.
    }
    // setDatabase(nullptr) cuts the link back to this object for transactions that outlive it. The
    // loop walks a copy because unregisterTransaction() erases from m_transactions, which would
    // invalidate the iterators.
    for (Transaction* transaction : std::vector<Transaction*>(m_transactions))
        transaction->setDatabase(nullptr);
}

void Database::setDatabaseName(const QString& name)
{
    // Setting the same name again while connected is accepted; only a real change is refused, so
    // the name keeps matching the open attachment.
    if (connected() && name != m_databaseName)
        throw DatabaseError(QStringLiteral("Impossible de changer de base de données pendant la connexion"));
    m_databaseName = name;
}

void Database::setParams(const QStringList& params)
{
    m_params = params;
}

// The first matching line wins. Spaces around the line's name are ignored, but the value comes
// back as written, so an empty result can mean an absent line or an empty value.
QString Database::param(const QString& name) const
{
    for (const QString& line : m_params) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

QString Database::characterSet() const
{
    const QString charset = param(QStringLiteral("lc_ctype")).trimmed().toUpper();
    return charset.isEmpty() ? QStringLiteral("NONE") : charset;
}

void Database::connect()
{
    attach(false);
}

void Database::create()
{
    attach(true);
}

// Does nothing when already connected, for create() as well as connect(). The new codec and the
// attachment stay in locals until the server has accepted, so a refused connection leaves the
// previous codec and a null m_attachment.
void Database::attach(bool createFile)
{
    if (connected())
        return;
    if (m_databaseName.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Aucune base de données n'est indiquée"));
    // Built before the server is contacted, so that a failure here happens with no attachment or
    // DPB to clean up.
    auto codec = std::make_unique<CharsetCodec>(characterSet());

    // The parameter lines can hold a password, so they go through maskedParams before they reach
    // the trace.
    Trace::log(Trace::Connect,
               QStringLiteral("%1 %2 [%3]")
                   .arg(createFile ? QStringLiteral("create") : QStringLiteral("connect"), m_databaseName,
                        Trace::maskedParams(m_params).join(QStringLiteral(", "))));
    FbStatus status;
    Firebird::IXpbBuilder* dpb = fb::util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
    status.check("connection parameters");
    try {
        for (const QString& line : m_params)
            if (!line.trimmed().isEmpty())
                appendParam(dpb, status, line);
        // Kept in a named variable because the pointer passed below must stay valid during the
        // call.
        const QByteArray path = fb::systemString(m_databaseName);
        const unsigned length = dpb->getBufferLength(status.get());
        const unsigned char* buffer = dpb->getBuffer(status.get());
        Firebird::IAttachment* attachment = createFile
            ? fb::provider()->createDatabase(status.get(), path.constData(), length, buffer)
            : fb::provider()->attachDatabase(status.get(), path.constData(), length, buffer);
        if (status.failed()) {
            // A failed call may still hand back an interface. It is released here because
            // m_attachment has not taken it, and raise() then leaves through the catch block,
            // which disposes of the DPB.
            if (attachment)
                attachment->release();
            status.raise(createFile ? "create database" : "connect");
        }
        m_attachment = attachment;
        m_codec = std::move(codec);
        // Only server attachments get a watch; for an embedded one m_callWatch stays null, and
        // stopWatching() and setCallTimeLimit() allow for that.
        if (namesServer(m_databaseName)) {
            m_callWatch = std::make_shared<CallWatch>(attachment, callTimeLimit());
            CallWatchdog::instance().watch(m_callWatch);
        }
    } catch (...) {
        dpb->dispose();
        throw;
    }
    dpb->dispose();
}

void Database::notifyClients()
{
    // A client may remove itself (or others) while being told; walk a copy and
    // skip the ones already gone.
    const std::vector<DatabaseClient*> snapshot = m_clients;
    // The search runs on the live list, so the pointer of a client removed during the walk is
    // compared but not dereferenced. A client added meanwhile is not in the copy and is not told.
    for (DatabaseClient* client : snapshot)
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            client->databaseDisconnecting();
}

void Database::disconnect()
{
    if (!connected())
        return;
    Trace::log(Trace::Connect, QStringLiteral("disconnect %1").arg(m_databaseName));
    // Clients come first, while the attachment and the transactions still exist, so they can close
    // what depends on them.
    notifyClients();
    // A copy again, so that a transaction may unregister while it is being ended. Each failure is
    // handled on its own, and one dead transaction does not stop the others from ending.
    for (Transaction* transaction : std::vector<Transaction*>(m_transactions)) {
        try {
            transaction->endWithDefaultAction();
        } catch (const DatabaseError&) {
            // A lost connection cannot end it on the server; drop our handle.
            transaction->abandon();
        }
    }
    FbStatus status;
    // The local pointer is still needed for release() after m_attachment has been cleared.
    Firebird::IAttachment* attachment = m_attachment;
    {
        // The inner block ends the CallScope as soon as detach returns, before stopWatching()
        // drops the watch.
        const CallScope call(this);
        attachment->detach(status.get());
    }
    stopWatching();
    m_attachment = nullptr;
    // A successful detach releases the interface itself, so release() belongs to the failure path
    // alone; calling it in both cases would release twice.
    if (status.failed()) {
        // A lost or killed attachment cannot detach; it is released all the
        // same, so the caller's goal (disconnected) is reached: nothing to raise.
        attachment->release();
        try {
            status.raise("disconnect");
        } catch (const DatabaseError&) {}
    }
}

// Transactions are rolled back rather than given their default action, since their changes would
// vanish with the file.
void Database::dropDatabase()
{
    if (!connected())
        throw DatabaseError(QStringLiteral("La base de données n'est pas connectée"));
    notifyClients();
    for (Transaction* transaction : std::vector<Transaction*>(m_transactions)) {
        try {
            transaction->rollback();
        } catch (const DatabaseError&) {
            transaction->abandon();
        }
    }
    FbStatus status;
    {
        const CallScope call(this);
        m_attachment->dropDatabase(status.get());
    }
    // Raised before the watch and m_attachment are cleared: if the server refuses the drop, the
    // object is still connected and still watched, and a later disconnect() can close it.
    if (status.failed())
        status.raise("drop database");
    stopWatching();
    m_attachment = nullptr;
}

// The watchdog was given the same shared_ptr, so the watch may outlive m_callWatch. It is told to
// forget the attachment first, while the pointer is still valid, and must be stopped before the
// attachment is released.
void Database::stopWatching()
{
    if (!m_callWatch)
        return;
    m_callWatch->forgetAttachment();
    CallWatchdog::instance().unwatch(m_callWatch);
    m_callWatch.reset();
}

int Database::callTimeLimit() const
{
    return m_callTimeLimit < 0 ? CallWatchdog::defaultLimitSeconds() : m_callTimeLimit;
}

void Database::setCallTimeLimit(int seconds)
{
    // Negative values become 0, no limit: -5 is stored as 0. The default marked by -1 therefore
    // cannot be restored through this setter. The value is kept for the next attach() and passed
    // at once to a live watch.
    m_callTimeLimit = std::max(seconds, 0);
    if (m_callWatch)
        m_callWatch->setLimitSeconds(m_callTimeLimit);
}

// Makes a full info() request as the probe. A false result leaves the object connected; the caller
// decides whether to disconnect.
bool Database::testConnection()
{
    if (!connected())
        return false;
    try {
        info();
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

namespace {

// Per-table counts: a relation id of two bytes, then its count of four.
QMap<int, qint64> readTableCounts(const unsigned char* data, int length)
{
    QMap<int, qint64> counts;
    constexpr int kEntry = 6;
    // Only whole entries are read: a length of 13 gives two entries and leaves the last byte
    // alone.
    for (int at = 0; at + kEntry <= length; at += kEntry)
        counts.insert(int(fb::infoInteger(data + at, 2)), fb::infoInteger(data + at + 2, 4));
    return counts;
}

// Growth stops at the first size that reaches this limit. From 2 KB, multiplied by 4 each time,
// the sizes are 8, 32, 128 and 512 KB, then 2 MB, so the last request may exceed the limit itself.
constexpr std::size_t kMaxInfoBuffer = 1024 * 1024;

// Walks the answer's items: true when the server ran out of room before the end.
bool infoTruncated(const std::vector<unsigned char>& buffer)
{
    std::size_t at = 0;
    while (at < buffer.size()) {
        const unsigned char item = buffer[at];
        if (item == isc_info_end)
            return false;
        if (item == isc_info_truncated || at + 3 > buffer.size())
            return true;
        // Steps over the item byte, its two length bytes and the data: an item with 4 bytes of
        // data moves on by 7.
        at += 3 + std::size_t(fb::infoInteger(buffer.data() + at + 1, 2));
    }
    return true;
}

} // namespace

DatabaseInfo Database::info()
{
    if (!connected())
        throw DatabaseError(QStringLiteral("La base de données n'est pas connectée"));
    // A new fact needs its code here and a case in the switch below; an item without a case is
    // skipped.
    const unsigned char items[] = {isc_info_db_id,
                                   isc_info_ods_version,
                                   isc_info_ods_minor_version,
                                   isc_info_page_size,
                                   isc_info_firebird_version,
                                   isc_info_fetches,
                                   isc_info_marks,
                                   isc_info_reads,
                                   isc_info_writes,
                                   isc_info_db_sql_dialect,
                                   isc_info_allocation,
                                   isc_info_db_read_only,
                                   isc_info_forced_writes,
                                   isc_info_sweep_interval,
                                   isc_info_current_memory,
                                   isc_info_num_buffers,
                                   isc_info_read_seq_count,
                                   isc_info_read_idx_count,
                                   isc_info_insert_count,
                                   isc_info_update_count,
                                   isc_info_delete_count,
                                   isc_info_backout_count,
                                   isc_info_purge_count,
                                   isc_info_expunge_count,
                                   isc_info_user_names,
                                   isc_info_end};
    // The per-table counts and the user names grow with the tables and the
    // attachments: a buffer too small is asked for again, larger.
    std::vector<unsigned char> buffer(2 * 1024);
    // Each round repeats the whole request with a fresh status, since a truncated answer is not
    // continued by the next one. At the size limit the loop accepts a truncated answer, and the
    // parser keeps the items that fit.
    for (;;) {
        FbStatus status;
        {
            const CallScope call(this);
            m_attachment->getInfo(status.get(), sizeof items, items, unsigned(buffer.size()), buffer.data());
        }
        status.check("database info");
        if (!infoTruncated(buffer) || buffer.size() >= kMaxInfoBuffer)
            break;
        buffer.assign(buffer.size() * 4, 0);
    }

    DatabaseInfo result;
    const unsigned char* cursor = buffer.data();
    const unsigned char* end = buffer.data() + buffer.size();
    while (cursor + 3 <= end && *cursor != isc_info_end) {
        const unsigned char item = *cursor;
        const int length = int(fb::infoInteger(cursor + 1, 2));
        const unsigned char* data = cursor + 3;
        // Stops before an item whose data would run past the buffer. Fields not reached keep the
        // defaults of DatabaseInfo.
        if (item == isc_info_truncated || data + length > end)
            break;
        auto readStrings = [&]() {
            // A count, then counted strings.
            QStringList strings;
            const unsigned char* at = data + 1;
            for (int i = 0; i < data[0] && at < data + length; ++i) {
                strings << QString::fromUtf8(reinterpret_cast<const char*>(at + 1), *at);
                at += 1 + *at;
            }
            return strings;
        };
        // Capped at 8 bytes, the size of qint64. It is computed for every item, but means
        // something only in the cases that use it.
        const qint64 number = fb::infoInteger(data, std::min(length, 8));
        switch (item) {
        case isc_info_db_id: {
            const QStringList strings = readStrings();
            // value() gives an empty string for a missing index, so a short answer does not fail.
            result.fileName = strings.value(0);
            result.siteName = strings.value(1);
            break;
        }
        case isc_info_firebird_version: result.serverVersion = readStrings().join(QLatin1Char(' ')); break;
        case isc_info_ods_version: result.odsMajor = int(number); break;
        case isc_info_ods_minor_version: result.odsMinor = int(number); break;
        case isc_info_page_size: result.pageSize = int(number); break;
        case isc_info_fetches: result.fetches = number; break;
        case isc_info_marks: result.marks = number; break;
        case isc_info_reads: result.reads = number; break;
        case isc_info_writes: result.writes = number; break;
        case isc_info_db_sql_dialect: result.sqlDialect = int(number); break;
        case isc_info_allocation: result.pages = number; break;
        case isc_info_db_read_only: result.readOnly = number != 0; break;
        case isc_info_forced_writes: result.forcedWrites = number != 0; break;
        case isc_info_sweep_interval: result.sweepInterval = int(number); break;
        case isc_info_current_memory: result.currentMemory = number; break;
        case isc_info_num_buffers: result.numBuffers = int(number); break;
        case isc_info_read_seq_count: result.sequentialReads = readTableCounts(data, length); break;
        case isc_info_read_idx_count: result.indexedReads = readTableCounts(data, length); break;
        case isc_info_insert_count: result.inserts = readTableCounts(data, length); break;
        case isc_info_update_count: result.updates = readTableCounts(data, length); break;
        case isc_info_delete_count: result.deletes = readTableCounts(data, length); break;
        case isc_info_backout_count: result.backouts = readTableCounts(data, length); break;
        case isc_info_purge_count: result.purges = readTableCounts(data, length); break;
        case isc_info_expunge_count: result.expunges = readTableCounts(data, length); break;
        case isc_info_user_names:
            // One item per attachment: a counted name.
            if (length > 0)
                result.attachedUsers << QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                                          std::min<int>(data[0], length - 1));
            break;
        default: break;
        }
        cursor = data + length;
    }
    return result;
}

void Database::cancelOperation()
{
    // Read once, so the null test and the call use the same pointer.
    Firebird::IAttachment* attachment = m_attachment;
    if (!attachment)
        return;
    FbStatus status;
    // The error comes out in the thread whose request is stopped, not here; this status tells only
    // whether the cancel was accepted.
    attachment->cancelOperation(status.get(), fb_cancel_raise);
    // Nothing running is not a failure for the caller.
    if (status.failed() && status.get()->getErrors()[1] != isc_nothing_to_cancel)
        status.raise("cancel operation");
}

// m_attachment is kept, so connected() stays true until disconnect(). There, transactions that
// cannot end are abandoned and an attachment that cannot detach is released.
void Database::abortAttachment()
{
    Firebird::IAttachment* attachment = m_attachment;
    if (!attachment)
        return;
    Trace::log(Trace::Error, QStringLiteral("the attachment is aborted from this side"));
    FbStatus status;
    attachment->cancelOperation(status.get(), fb_cancel_abort);
    // An attachment already gone has nothing left to abort.
}

// Null and repeated clients are ignored, so each is told once. The list does not own them: a
// client must call removeClient() before it is destroyed.
void Database::addClient(DatabaseClient* client)
{
    if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void Database::removeClient(DatabaseClient* client)
{
    removeFrom(m_clients, client);
}

// Not owned either; disconnect() ends the transactions in the order they were registered.
void Database::registerTransaction(Transaction* transaction)
{
    if (transaction && std::find(m_transactions.begin(), m_transactions.end(), transaction) == m_transactions.end())
        m_transactions.push_back(transaction);
}

void Database::unregisterTransaction(Transaction* transaction)
{
    removeFrom(m_transactions, transaction);
}

} // namespace db
