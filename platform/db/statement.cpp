/*
 * Runs one SQL statement through Firebird's client interface. prepare() describes parameters and
 * columns and sizes the buffers, setParam() converts and keeps the values, execute() lays them out
 * in the input message and either opens a cursor or runs the statement at once, and fetch() fills
 * the output buffer that value() and isNull() read. The statement is a client of its database
 * while prepared and of its transaction while a cursor is open, so both can tell it to let go of
 * its handles. After a disconnection, execute() prepares again and restores the values.
 */
#include "platform/db/statement.h"

#include "platform/db/blob.h"
#include "platform/db/call_scope.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/decimal.h"
#include "platform/db/fb_api.h"
#include "platform/db/fb_status.h"
#include "platform/db/fb_time.h"
#include "platform/db/named_params.h"
#include "platform/db/param_converter.h"
#include "platform/db/script_runner_splitter.h"
#include "platform/db/trace.h"
#include "platform/db/transaction.h"

#include <cstring>

namespace db {

namespace {

// The longest text the server takes in one VARCHAR parameter.
constexpr unsigned maximumTextParam = 32765;
// Character set id meaning "the attachment's own".
constexpr unsigned charsetOfAttachment = 127;

// Message fields sit at byte offsets chosen by the metadata; memcpy writes them without relying on
// alignment or on casting the buffer pointer. T fixes how many bytes are written, so callers name
// it explicitly where the value's own type could differ.
template <typename T>
void writeRaw(char* data, const T& value)
{
    std::memcpy(data, &value, sizeof value);
}

// Takes the pointer by reference and clears it, so a second call on the same field does nothing.
void releaseMetadata(Firebird::IMessageMetadata*& metadata)
{
    if (metadata)
        metadata->release();
    metadata = nullptr;
}

// Reads a message's metadata into plain structures, for parameters and result columns alike. The
// vector keeps the message order, so its index is the index the interface expects.
std::vector<ColumnInfo> describe(Firebird::IMessageMetadata* metadata, FbStatus& status, const CharsetCodec& codec)
{
    std::vector<ColumnInfo> columns;
    const unsigned count = metadata->getCount(status.get());
    status.check("describe");
    columns.reserve(count);
    auto text = [&](const char* value) { return value ? codec.decode(value, int(std::strlen(value))) : QString(); };
    for (unsigned i = 0; i < count; ++i) {
        ColumnInfo column;
        column.name = text(metadata->getField(status.get(), i));
        column.relation = text(metadata->getRelation(status.get(), i));
        column.owner = text(metadata->getOwner(status.get(), i));
        column.alias = text(metadata->getAlias(status.get(), i));
        // The lowest bit of a Firebird type code only says that NULL is allowed: 449 is a nullable
        // SQL_VARYING, 448. Clearing it lets the rest of the code compare with the SQL_ constants;
        // nullability is read separately below.
        column.sqlType = int(metadata->getType(status.get(), i)) & ~1;
        column.subType = metadata->getSubType(status.get(), i);
        column.scale = metadata->getScale(status.get(), i);
        column.length = metadata->getLength(status.get(), i);
        column.charSet = int(metadata->getCharSet(status.get(), i));
        column.nullable = metadata->isNullable(status.get(), i);
        column.offset = metadata->getOffset(status.get(), i);
        column.nullOffset = metadata->getNullOffset(status.get(), i);
        status.check("describe");
        columns.push_back(column);
    }
    return columns;
}

// How a parameter is sent: its type and buffer length, which can grow when a
// longer text is bound than the server described.
struct InputSlot {
    int sqlType = 0;
    unsigned length = 0;
};

// The statement's transaction, after checking it belongs to the database.
Transaction* checkedTransaction(Database* database, Transaction* transaction)
{
    if (!database || !database->connected())
        throw DatabaseError(QStringLiteral("La base de données n'est pas connectée"));
    if (!transaction)
        throw DatabaseError(QStringLiteral("Aucune transaction n'est associée à la requête"));
    if (transaction->database() != database)
        throw DatabaseError(QStringLiteral("La transaction appartient à une autre base de données"));
    return transaction;
}

Transaction* startedTransaction(Database* database, Transaction* transaction)
{
    checkedTransaction(database, transaction)->ensureStarted();
    return transaction;
}

// Only the first two words count, so the options that follow SET TRANSACTION make no difference.
bool isSetTransaction(const QString& sql)
{
    return ScriptSplitter::leadingWords(sql, 2) == QStringList{QStringLiteral("SET"), QStringLiteral("TRANSACTION")};
}

// A typed COMMIT or ROLLBACK without RETAIN: the server ends the transaction.
bool endsTransaction(StatementKind kind, const QString& sql)
{
    if (kind != StatementKind::Commit && kind != StatementKind::Rollback)
        return false;
    // Three words are enough to reach RETAIN in both COMMIT RETAIN and COMMIT WORK RETAIN.
    return !ScriptSplitter::leadingWords(sql, 3).contains(QStringLiteral("RETAIN"));
}

} // namespace

// Holds the interface handles and both message buffers. params, inputSlots, values and converted
// run in parallel, one entry per parameter position, and must keep the same size.
struct Statement::Private {
    FbStatus status;
    Firebird::IStatement* statement = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    Firebird::IMessageMetadata* describedInput = nullptr;
    // Built from describedInput with the slots' changes applied; this is the one that matches
    // inputBuffer and goes to the server.
    Firebird::IMessageMetadata* input = nullptr;
    Firebird::IMessageMetadata* output = nullptr;
    NamedParams names;
    StatementKind kind = StatementKind::Unknown;
    std::vector<ColumnInfo> params; // as the server described them
    std::vector<InputSlot> inputSlots;
    std::vector<ColumnInfo> inputColumns; // offsets in inputBuffer
    std::vector<char> inputBuffer;
    std::vector<QVariant> values; // as given by the caller
    std::vector<QVariant> converted; // ready for the buffer
    // Set when a slot no longer matches input and inputBuffer; execute() then rebuilds both before
    // filling them.
    bool inputDirty = true;
    RowLayout layout;
    std::vector<char> outputBuffer;
    bool hasRow = false;
    // True while the single row returned by execute() has not yet been handed out by fetch() or
    // fetchInto().
    bool singletonPending = false;
    bool transactionClient = false;
    std::vector<QVariant> valuesBeforeDisconnect; // restored when execute() prepares again
};

// The database goes first, because setTransaction() hands both pointers to the row layout.
Statement::Statement(Database* database, Transaction* transaction) : d(std::make_unique<Private>())
{
    setDatabase(database);
    setTransaction(transaction);
}

Statement::~Statement()
{
    // An exception leaving a destructor would end the program, so a database error is dropped
    // here.
    try {
        unprepare();
    } catch (const DatabaseError&) {}
    detachFromTransaction();
}

void Statement::setDatabase(Database* database)
{
    if (database == m_database)
        return;
    // The handles belong to the old connection and must be given up while m_database still points
    // to it.
    unprepare();
    m_database = database;
}

void Statement::setTransaction(Transaction* transaction)
{
    if (transaction == m_transaction)
        return;
    // Closing comes before the change so that the statement leaves the client list of the old
    // transaction. It stays prepared and can run under the new one.
    close();
    m_transaction = transaction;
    d->layout.setContext(m_database, m_transaction);
}

bool Statement::prepared() const
{
    return d->statement != nullptr;
}

QString Statement::serverSql() const
{
    return d->names.serverSql;
}

StatementKind Statement::kind() const
{
    return d->kind;
}

bool Statement::isSelect() const
{
    return d->kind == StatementKind::Select || d->kind == StatementKind::SelectForUpdate;
}

void Statement::requirePrepared() const
{
    if (!d->statement)
        throw DatabaseError(QStringLiteral("La requête n'est pas préparée"));
}

void Statement::prepare(const QString& sql)
{
    // sql may be m_sql itself, when reprepareKeepingValues() calls; unprepare() leaves m_sql
    // alone, so the reference stays good.
    unprepare();
    Transaction* transaction = checkedTransaction(m_database, m_transaction);
    // SET TRANSACTION is prepared without one: starting it here would make
    // the statement fail, as the server starts its own.
    if (!isSetTransaction(sql))
        transaction->ensureStarted();
    const CharsetCodec& codec = m_database->codec();
    m_sql = sql;
    // The server gets the rewritten text, while the names found for each position stay here for
    // paramPositions().
    d->names = NamedParams::parse(sql);
    const QByteArray text = codec.encode(d->names.serverSql);
    Trace::log(Trace::Prepare, d->names.serverSql);

    FbStatus& status = d->status;
    const CallScope call(m_database);
    Firebird::IStatement* statement =
        m_database->handle()->prepare(status.get(), transaction->handle(), unsigned(text.size()), text.constData(),
                                      SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    if (status.failed()) {
        if (statement)
            statement->release();
        status.raise("prepare");
    }
    // Stored before the try block so that unprepare() in the handler finds the handle and frees it
    // if a later step fails.
    d->statement = statement;
    try {
        d->kind = StatementKind(statement->getType(status.get()));
        status.check("prepare");
        d->describedInput = statement->getInputMetadata(status.get());
        status.check("prepare");
        d->params = describe(d->describedInput, status, codec);
        d->inputSlots.clear();
        // CHAR parameters are sent as VARCHAR, which carries its own length: a 3-byte text for a
        // CHAR(10) goes out as 3 bytes without padding. fillInput() relies on this and has no
        // SQL_TEXT case.
        for (const ColumnInfo& param : d->params)
            d->inputSlots.push_back({param.sqlType == SQL_TEXT ? SQL_VARYING : param.sqlType, param.length});
        d->values.assign(d->params.size(), QVariant());
        d->converted.assign(d->params.size(), QVariant());
        d->inputDirty = true;

        d->output = statement->getOutputMetadata(status.get());
        status.check("prepare");
        std::vector<ColumnInfo> columns = describe(d->output, status, codec);
        const unsigned length = d->output->getMessageLength(status.get());
        status.check("prepare");
        d->outputBuffer.assign(length, 0);
        d->layout = RowLayout(std::move(columns), length);
        // The assignment above replaced the whole layout, so its context has to be given again.
        d->layout.setContext(m_database, m_transaction);
    } catch (...) {
        unprepare();
        throw;
    }
    // Registered last, so a failed preparation never leaves a client behind.
    m_database->addClient(this);
}

// Can be called in any state, including half-way through a failed prepare(). m_sql is kept, which
// is what lets execute() prepare the same text again.
void Statement::unprepare()
{
    // The cursor depends on the statement, so it is closed before the statement is freed.
    close();
    d->hasRow = false;
    d->singletonPending = false;
    if (d->statement) {
        FbStatus status;
        const CallScope call(m_database);
        d->statement->free(status.get());
        // A successful free() also gives up the interface; release() is needed only when it
        // failed.
        if (status.failed())
            d->statement->release();
        d->statement = nullptr;
    }
    releaseMetadata(d->describedInput);
    releaseMetadata(d->input);
    releaseMetadata(d->output);
    d->kind = StatementKind::Unknown;
    d->params.clear();
    d->inputSlots.clear();
    d->inputColumns.clear();
    d->values.clear();
    d->converted.clear();
    d->layout = RowLayout();
    d->outputBuffer.clear();
    if (m_database)
        m_database->removeClient(this);
}

// The false argument asks for the short plan rather than the detailed one. A statement without a
// plan gives an empty string.
QString Statement::plan() const
{
    requirePrepared();
    const CallScope call(m_database);
    const char* plan = d->statement->getPlan(d->status.get(), false);
    d->status.check("plan");
    return plan ? QString::fromUtf8(plan).trimmed() : QString();
}

int Statement::paramCount() const
{
    return int(d->params.size());
}

const ColumnInfo& Statement::paramInfo(int index) const
{
    if (index < 0 || index >= paramCount())
        throw DatabaseError(QStringLiteral("Paramètre %1 hors limites").arg(index));
    return d->params[size_t(index)];
}

// Lists a repeated name once, in order of first appearance, and skips unnamed positions: ID,
// (none), ID, NAME gives ID, NAME.
QStringList Statement::paramNames() const
{
    QStringList names;
    for (const QString& name : d->names.positionNames)
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

// Gives every position of a name, since one name may stand in several places: "id" in ID, NAME, ID
// gives 0 and 2. The argument is upper-cased to match the stored names; an unknown one gives an
// empty list.
std::vector<int> Statement::paramPositions(const QString& name) const
{
    std::vector<int> positions;
    const QString wanted = name.toUpper();
    for (size_t i = 0; i < d->names.positionNames.size(); ++i)
        if (d->names.positionNames[i] == wanted)
            positions.push_back(int(i));
    return positions;
}

// Converts at once, so that a bad value is reported here and not by execute(). Both checks throw
// before anything is stored, so a refused value leaves the previous one in place.
void Statement::setParam(int index, const QVariant& value)
{
    requirePrepared();
    const ColumnInfo& param = paramInfo(index);
    const ParamConverter converter(m_database->codec());
    QVariant converted = converter.convert(param, value);
    InputSlot& slot = d->inputSlots[size_t(index)];
    if (converted.typeId() == QMetaType::QByteArray && (slot.sqlType == SQL_VARYING || slot.sqlType == SQL_NULL)) {
        // Counts bytes, not characters: in UTF-8 an é takes two.
        const unsigned needed = unsigned(converted.toByteArray().size());
        // Firebird 3 takes no longer text than the parameter it described; say
        // so as the server would rather than cutting the value.
        if (param.sqlType != SQL_NULL && needed > param.length)
            throw DatabaseError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                               "string right truncation\nexpected length %1, actual %2")
                                    .arg(param.length)
                                    .arg(needed),
                                335544321, -802);
        if (needed > maximumTextParam)
            throw DatabaseError(QStringLiteral("Texte trop long pour un paramètre (%1 octets)").arg(needed), 335544321,
                                -802);
        // An SQL_NULL parameter has no text type to respect, so its slot becomes a VARCHAR and
        // grows on demand. Starting from length 0, 5 bytes give 32; 40 bytes then give 64; from
        // 20000, a longer text gives at least the 32765 maximum, as doubling stops there. Growing
        // in steps spares a rebuild for each slightly longer text.
        if (param.sqlType == SQL_NULL && (slot.sqlType == SQL_NULL || needed > slot.length)) {
            slot.sqlType = SQL_VARYING;
            slot.length = std::max(needed, std::min(maximumTextParam, std::max(slot.length * 2, 32u)));
            d->inputDirty = true;
        }
    }
    d->values[size_t(index)] = value;
    d->converted[size_t(index)] = std::move(converted);
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    const std::vector<int> positions = paramPositions(name);
    if (positions.empty())
        throw DatabaseError(QStringLiteral("Paramètre inconnu : %1").arg(name));
    // Each position is converted against its own description; if one throws, those before it keep
    // the new value.
    for (int position : positions)
        setParam(position, value);
}

// Returns the value as the caller gave it, not its converted form.
QVariant Statement::param(int index) const
{
    // Called for its range check alone.
    paramInfo(index);
    return d->values[size_t(index)];
}

// Every parameter becomes NULL. The slots keep their types and lengths, so the input message need
// not be rebuilt.
void Statement::clearParams()
{
    std::fill(d->values.begin(), d->values.end(), QVariant());
    std::fill(d->converted.begin(), d->converted.end(), QVariant());
}

// Starts from the server's description and overrides only the slots that differ from it. The
// builder then works out new offsets, which is why the result is described again and the buffer
// resized.
void Statement::buildInput()
{
    FbStatus& status = d->status;
    releaseMetadata(d->input);
    Firebird::IMetadataBuilder* builder = d->describedInput->getBuilder(status.get());
    status.check("parameters");
    for (size_t i = 0; i < d->inputSlots.size(); ++i) {
        const InputSlot& slot = d->inputSlots[i];
        if (slot.sqlType != d->params[i].sqlType || slot.length != d->params[i].length) {
            // The lowest bit marks the field as nullable, so that NULL can still be sent.
            builder->setType(status.get(), unsigned(i), unsigned(slot.sqlType) | 1u);
            if (d->params[i].sqlType == SQL_NULL)
                builder->setCharSet(status.get(), unsigned(i), charsetOfAttachment);
            builder->setLength(status.get(), unsigned(i), slot.length);
        }
        status.check("parameters");
    }
    d->input = builder->getMetadata(status.get());
    builder->release();
    status.check("parameters");
    d->inputColumns = describe(d->input, status, m_database->codec());
    const unsigned length = d->input->getMessageLength(status.get());
    status.check("parameters");
    d->inputBuffer.assign(length, 0);
    // Cleared last: after a throw above, the next execute() builds the message again.
    d->inputDirty = false;
}

// Needs a started transaction, since BLOB content is stored while the message is being filled.
void Statement::fillInput(Transaction* transaction)
{
    char* buffer = d->inputBuffer.data();
    for (size_t i = 0; i < d->inputColumns.size(); ++i) {
        const ColumnInfo& column = d->inputColumns[i];
        const QVariant& value = d->converted[i];
        // The indicator is -1 for NULL and 0 otherwise. It is written every time because the
        // buffer still holds the previous execution.
        writeRaw<short>(buffer + column.nullOffset, value.isNull() ? -1 : 0);
        if (value.isNull())
            continue;
        char* data = buffer + column.offset;
        switch (column.sqlType) {
        // A VARCHAR is a two-byte length followed by the bytes: "abc" is written as 3, then three
        // bytes from data + 2.
        case SQL_VARYING: {
            const QByteArray bytes = value.toByteArray();
            writeRaw<unsigned short>(data, static_cast<unsigned short>(bytes.size()));
            std::memcpy(data + sizeof(short), bytes.constData(), size_t(bytes.size()));
            break;
        }
        // The integer cases never read column.scale, so the converted value must already be the
        // raw scaled integer.
        case SQL_SHORT: writeRaw<short>(data, short(value.toLongLong())); break;
        case SQL_LONG: writeRaw<ISC_LONG>(data, ISC_LONG(value.toLongLong())); break;
        case SQL_INT64: writeRaw<ISC_INT64>(data, ISC_INT64(value.toLongLong())); break;
        case SQL_FLOAT: writeRaw<float>(data, float(value.toDouble())); break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: writeRaw<double>(data, value.toDouble()); break;
        case SQL_TYPE_DATE: writeRaw<ISC_DATE>(data, fbtime::fromDate(value.toDate())); break;
        case SQL_TYPE_TIME: writeRaw<ISC_TIME>(data, fbtime::fromTime(value.toTime())); break;
        case SQL_TIMESTAMP: {
            const QDateTime stamp = value.toDateTime();
            ISC_TIMESTAMP raw{fbtime::fromDate(stamp.date()), fbtime::fromTime(stamp.time())};
            writeRaw(data, raw);
            break;
        }
        case SQL_BOOLEAN: writeRaw<FB_BOOLEAN>(data, value.toBool() ? FB_TRUE : FB_FALSE); break;
        // A value that is already a BlobId is sent as that id, without storing anything.
        case SQL_BLOB: {
            // The content is written as a new BLOB of this transaction each time.
            const BlobId id = value.typeId() == qMetaTypeId<BlobId>()
                ? value.value<BlobId>()
                : Blob::write(m_database, transaction, value.toByteArray());
            ISC_QUAD quad{ISC_LONG(id.high), ISC_ULONG(id.low)};
            writeRaw(data, quad);
            break;
        }
        default: throw DatabaseError(QStringLiteral("Type de paramètre non pris en charge : %1").arg(column.sqlType));
        }
    }
}

void Statement::execute()
{
    // Covers a statement that lost its handle, for example in a disconnection, but still knows its
    // text.
    if (!prepared() && !m_sql.isEmpty())
        reprepareKeepingValues();
    requirePrepared();
    Transaction* transaction = d->kind == StatementKind::StartTransaction
        ? inactiveTransaction()
        : startedTransaction(m_database, m_transaction);
    // A cursor left from the previous execution is closed before the same buffers are used again.
    close();
    if (d->inputDirty)
        buildInput();
    fillInput(transaction);
    Trace::log(Trace::Execute, d->names.serverSql);

    FbStatus& status = d->status;
    if (isSelect()) {
        Firebird::IResultSet* cursor = nullptr;
        {
            const CallScope call(m_database);
            cursor = d->statement->openCursor(status.get(), transaction->handle(), d->input, d->inputBuffer.data(),
                                              d->output, 0);
        }
        if (status.failed()) {
            if (cursor)
                cursor->release();
            status.raise("open cursor");
        }
        d->cursor = cursor;
        // From here the transaction can close the cursor when it ends. No row is current until
        // fetch() is called.
        attachToTransaction();
        return;
    }
    const bool committing = d->kind != StatementKind::Rollback;
    const bool ending = endsTransaction(d->kind, m_sql);
    // Other clients are told before the server acts, while their cursors can still be closed
    // within the transaction.
    if (ending)
        transaction->notifyEnding(committing);
    const bool hasOutput = d->layout.columnCount() > 0;
    Firebird::ITransaction* given = transaction->handle();
    Firebird::ITransaction* next = nullptr;
    {
        const CallScope call(m_database);
        // Without output columns the server must get null for both the metadata and the buffer.
        next = d->statement->execute(status.get(), given, d->input, d->inputBuffer.data(),
                                     hasOutput ? d->output : nullptr, hasOutput ? d->outputBuffer.data() : nullptr);
    }
    status.check("execute");
    // Typed COMMIT and ROLLBACK end the transaction on the server, SET
    // TRANSACTION starts one: the transaction object follows what the server
    // hands back rather than keep a handle the server has let go.
    if (next != given) {
        // The handle is gone although the text did not announce it, so the clients hear of it only
        // now.
        if (!next && !ending)
            transaction->notifyEnding(committing);
        transaction->adoptHandle(next);
    }
    // The single row is already in outputBuffer: value() works at once, and the first fetch()
    // returns true, the second false.
    d->hasRow = hasOutput;
    d->singletonPending = hasOutput;
}

Transaction* Statement::inactiveTransaction() const
{
    Transaction* transaction = checkedTransaction(m_database, m_transaction);
    if (transaction->active())
        throw DatabaseError(QStringLiteral("La transaction est déjà active"));
    return transaction;
}

// Restores values only if the parameter count is unchanged. They pass through setParam(), so they
// are converted for the new description; nulls are skipped because prepare() already left them
// null.
void Statement::reprepareKeepingValues()
{
    const std::vector<QVariant> values = std::move(d->valuesBeforeDisconnect);
    d->valuesBeforeDisconnect.clear();
    prepare(m_sql);
    if (values.size() == d->values.size())
        for (size_t i = 0; i < values.size(); ++i)
            if (!values[i].isNull())
                setParam(int(i), values[i]);
}

bool Statement::fetch()
{
    // Without a cursor, only the single row of execute() can be handed out, and only once.
    if (!d->cursor) {
        const bool pending = d->singletonPending;
        d->singletonPending = false;
        if (!pending)
            d->hasRow = false;
        return pending;
    }
    FbStatus& status = d->status;
    int result = 0;
    {
        const CallScope call(m_database);
        result = d->cursor->fetchNext(status.get(), d->outputBuffer.data());
    }
    status.check("fetch");
    if (result == Firebird::IStatus::RESULT_OK) {
        d->hasRow = true;
        return true;
    }
    // Closing at the end of the rows means that a further call takes the branch above and returns
    // false again.
    close();
    return false;
}

// Lets a caller collect raw rows without a second copy. The buffer must hold at least
// rowBufferSize() bytes and is read with rowLayout(). hasRow is cleared because outputBuffer does
// not follow, so value() throws afterwards.
bool Statement::fetchInto(char* buffer)
{
    d->hasRow = false;
    if (!d->cursor) {
        const bool pending = d->singletonPending;
        d->singletonPending = false;
        if (pending)
            std::memcpy(buffer, d->outputBuffer.data(), d->outputBuffer.size());
        return pending;
    }
    FbStatus& status = d->status;
    int result = 0;
    {
        const CallScope call(m_database);
        result = d->cursor->fetchNext(status.get(), buffer);
    }
    status.check("fetch");
    if (result == Firebird::IStatus::RESULT_OK)
        return true;
    close();
    return false;
}

// Ends the current result but keeps the statement prepared and its parameters bound. It may be
// called repeatedly.
void Statement::close()
{
    d->hasRow = false;
    d->singletonPending = false;
    if (d->cursor) {
        // A local status keeps a failure here from replacing the one in d->status; it is not
        // reported.
        FbStatus status;
        const CallScope call(m_database);
        d->cursor->close(status.get());
        if (status.failed())
            d->cursor->release();
        d->cursor = nullptr;
    }
    detachFromTransaction();
}

// Concerns cursors only: a row returned directly by execute() does not count as open.
bool Statement::isOpen() const
{
    return d->cursor != nullptr;
}

bool Statement::hasRow() const
{
    return d->hasRow;
}

AffectedRows Statement::affectedRows() const
{
    requirePrepared();
    const unsigned char items[] = {isc_info_sql_records, isc_info_end};
    unsigned char buffer[128];
    const CallScope call(m_database);
    d->statement->getInfo(d->status.get(), sizeof items, items, sizeof buffer, buffer);
    d->status.check("affected rows");
    AffectedRows rows;
    if (buffer[0] != isc_info_sql_records)
        return rows;
    // The reply is one item byte, a two-byte length, then the counters, each with its own item
    // byte and length. Reading therefore starts at 3, and a 4-byte counter moves the cursor by 3 +
    // 4 = 7.
    const unsigned char* cursor = buffer + 3;
    const unsigned char* end = buffer + 3 + fb::infoInteger(buffer + 1, 2);
    while (cursor + 3 <= end && *cursor != isc_info_end) {
        const unsigned char item = *cursor;
        const int length = int(fb::infoInteger(cursor + 1, 2));
        const qint64 count = fb::infoInteger(cursor + 3, length);
        switch (item) {
        case isc_info_req_select_count: rows.selected = count; break;
        case isc_info_req_insert_count: rows.inserted = count; break;
        case isc_info_req_update_count: rows.updated = count; break;
        case isc_info_req_delete_count: rows.deleted = count; break;
        default: break;
        }
        cursor += 3 + length;
    }
    return rows;
}

// Rows merely read are left out: 2 inserted and 3 updated give 5.
qint64 Statement::rowsAffected() const
{
    const AffectedRows rows = affectedRows();
    return rows.inserted + rows.updated + rows.deleted;
}

int Statement::columnCount() const
{
    return d->layout.columnCount();
}

const ColumnInfo& Statement::column(int index) const
{
    if (index < 0 || index >= columnCount())
        throw DatabaseError(QStringLiteral("Colonne %1 hors limites").arg(index));
    return d->layout.column(index);
}

int Statement::columnIndex(const QString& name) const
{
    return d->layout.indexOf(name);
}

QVariant Statement::value(int index) const
{
    // Called for its range check, which comes before the test for a current row.
    column(index);
    if (!d->hasRow)
        throw DatabaseError(QStringLiteral("Aucune ligne courante"));
    return d->layout.value(d->outputBuffer.data(), index);
}

QVariant Statement::value(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Colonne inconnue : %1").arg(name));
    return value(index);
}

bool Statement::isNull(int index) const
{
    column(index);
    if (!d->hasRow)
        throw DatabaseError(QStringLiteral("Aucune ligne courante"));
    return d->layout.isNull(d->outputBuffer.data(), index);
}

// The pointer holds until the next prepare() or unprepare(); fetch() overwrites the content in
// place.
const char* Statement::rowBuffer() const
{
    return d->outputBuffer.data();
}

unsigned Statement::rowBufferSize() const
{
    return unsigned(d->outputBuffer.size());
}

const RowLayout& Statement::rowLayout() const
{
    return d->layout;
}

void Statement::attachToTransaction()
{
    // The flag keeps a statement from registering twice.
    if (!d->transactionClient && m_transaction) {
        m_transaction->addClient(this);
        d->transactionClient = true;
    }
}

void Statement::detachFromTransaction()
{
    if (d->transactionClient && m_transaction)
        m_transaction->removeClient(this);
    d->transactionClient = false;
}

void Statement::databaseDisconnecting()
{
    // Copied first because unprepare() empties the list; the caller's own values are kept, as the
    // converted ones depend on the old description.
    std::vector<QVariant> values = d->values;
    unprepare();
    d->valuesBeforeDisconnect = std::move(values);
}

// Commit and rollback are treated alike, since the cursor cannot outlive either. close() also
// removes this statement from the transaction's clients, from inside the notification itself.
void Statement::transactionEnding(bool)
{
    close();
}

} // namespace db
