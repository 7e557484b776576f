#include "platform/db/query.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/named_params.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <ibase.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

enum WriteSlot { ModifySlot, InsertSlot, DeleteSlot, RefreshSlot, GeneratorSlot };

int bytesPerCharacter(int charSet)
{
    switch (charSet) {
    case 4: // UTF8
        return 4;
    case 3: // UNICODE_FSS
        return 3;
    default: return 1;
    }
}

FieldType fieldTypeOf(const ColumnInfo& column)
{
    switch (column.sqlType) {
    case SQL_VARYING: return FieldType::String;
    case SQL_TEXT: return FieldType::FixedChar;
    case SQL_SHORT: return column.scale < 0 ? FieldType::Decimal : FieldType::SmallInt;
    case SQL_LONG: return column.scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case SQL_INT64: return column.scale < 0 ? FieldType::Decimal : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BOOLEAN: return FieldType::Boolean;
    case SQL_BLOB: return column.subType == isc_blob_text ? FieldType::Memo : FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

int precisionOf(const ColumnInfo& column)
{
    switch (column.sqlType) {
    case SQL_SHORT: return 4;
    case SQL_LONG: return 9;
    case SQL_INT64: return 18;
    default: return 0;
    }
}

// Generator names are identifiers: plain ones are upper-cased as the server
// stores them, anything else is quoted with inner quotes doubled.
QString quotedGenerator(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return delimitedIdentifier(plain.match(name).hasMatch() ? name.toUpper() : name);
}

// The names of a statement's parameters, distinct, in order of first use.
QStringList distinctNames(const QString& sql)
{
    QStringList names;
    for (const QString& name : NamedParams::parse(sql).positionNames)
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

} // namespace

// Follows the master data source: its current row fills the parameters.
class Query::MasterLink : public DataLink {
public:
    explicit MasterLink(Query* detail) : m_detail(detail) {}

protected:
    void activeChanged() override { m_detail->masterChanged(); }
    void dataSetChanged() override { m_detail->masterChanged(); }
    void dataSetScrolled(int) override { m_detail->masterChanged(); }
    void checkBrowseMode() override
    {
        if (m_detail->active())
            m_detail->checkBrowseMode();
    }

private:
    Query* m_detail;
};

Query::Query(QObject* parent) : DataSet(parent) {}

Query::Query(Database* database, Transaction* transaction, QObject* parent) : DataSet(parent)
{
    setDatabase(database);
    setTransaction(transaction);
}

Query::~Query()
{
    m_masterLink.reset();
    if (active())
        abandon();
    unregisterClients();
}

void Query::setDatabase(Database* database)
{
    if (database == m_database)
        return;
    close();
    unprepare();
    m_database = database;
}

void Query::setTransaction(Transaction* transaction)
{
    if (transaction == m_transaction)
        return;
    close();
    unprepare();
    m_transaction = transaction;
}

Database* Query::effectiveDatabase() const
{
    if (m_database)
        return m_database;
    return m_transaction ? m_transaction->database() : nullptr;
}

void Query::requireConnection() const
{
    Database* database = effectiveDatabase();
    if (!database || !m_transaction)
        raise(QStringLiteral("%1 : aucune base de données ou transaction n'est associée").arg(objectName()));
    if (!database->connected())
        raise(QStringLiteral("%1 : la base de données n'est pas connectée").arg(objectName()));
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
}

// ---------------------------------------------------------------- parameters

QStringList Query::paramNames() const
{
    return distinctNames(sqlText());
}

bool Query::hasParam(const QString& name) const
{
    return paramNames().contains(name.toUpper());
}

void Query::setParam(const QString& name, const QVariant& value)
{
    const QString key = name.toUpper();
    if (!paramNames().contains(key))
        raise(QStringLiteral("%1 : paramètre '%2' introuvable").arg(objectName(), name));
    m_params.insert(key, value);
}

void Query::setParam(int index, const QVariant& value)
{
    setParam(paramName(index), value);
}

QVariant Query::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

QVariant Query::param(int index) const
{
    return param(paramName(index));
}

QString Query::paramName(int index) const
{
    const QStringList names = paramNames();
    if (index < 0 || index >= names.size())
        raise(QStringLiteral("%1 : pas de paramètre d'indice %2").arg(objectName()).arg(index));
    return names[index];
}

// ---------------------------------------------------------------- master

void Query::setDataSource(DataSource* master)
{
    if (!master) {
        m_masterLink.reset();
        return;
    }
    if (master->dataSet() == this)
        raise(QStringLiteral("%1 : un jeu de données ne peut pas être son propre maître").arg(objectName()));
    if (!m_masterLink)
        m_masterLink = std::make_unique<MasterLink>(this);
    m_masterLink->setDataSource(master);
}

DataSource* Query::dataSource() const
{
    return m_masterLink ? m_masterLink->dataSource() : nullptr;
}

void Query::applyMasterValues()
{
    DataSet* master = m_masterLink ? m_masterLink->dataSet() : nullptr;
    if (!master || !master->active())
        return;
    for (const QString& name : paramNames())
        if (Field* field = master->findField(name))
            m_params.insert(name, field->value());
}

bool Query::masterValuesDiffer() const
{
    DataSet* master = m_masterLink ? m_masterLink->dataSet() : nullptr;
    if (!master || !master->active())
        return false;
    for (const QString& name : paramNames())
        if (Field* field = master->findField(name)) {
            const QVariant now = field->value();
            const QVariant before = m_params.value(name);
            if (now.isNull() != before.isNull() || (!now.isNull() && now != before))
                return true;
        }
    return false;
}

void Query::masterChanged()
{
    // Reopening only when the master row gives other values keeps the
    // detail's pending changes when the master merely posts or repaints.
    DataSet* master = m_masterLink ? m_masterLink->dataSet() : nullptr;
    if (!active() || !master || !master->active() || master->isEditing())
        return;
    if (!masterValuesDiffer())
        return;
    disableControls();
    try {
        close();
        open();
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

// ---------------------------------------------------------------- statement

void Query::prepare()
{
    requireConnection();
    const QString text = sqlText();
    if (text.trimmed().isEmpty())
        raise(QStringLiteral("%1 : la requête est vide").arg(objectName()));
    if (m_statement && m_statement->prepared() && m_preparedSql == text)
        return;
    m_transaction->ensureStarted();
    if (!m_statement)
        m_statement = std::make_unique<Statement>(effectiveDatabase(), m_transaction);
    m_statement->prepare(text);
    m_preparedSql = text;
}

void Query::unprepare()
{
    m_statement.reset();
    for (auto& statement : m_writeStatements)
        statement.reset();
    m_preparedSql.clear();
}

bool Query::prepared() const
{
    return m_statement && m_statement->prepared() && m_preparedSql == sqlText();
}

QString Query::plan()
{
    prepare();
    return m_statement->plan();
}

void Query::bindParams(Statement& statement, const RowImage* image)
{
    for (const QString& name : statement.paramNames()) {
        if (image) {
            if (name.startsWith(QLatin1String("OLD_"))) {
                if (Field* field = findField(name.mid(4)); field && field->kind() == FieldKind::Data) {
                    statement.setParam(name, image->oldValue(*field));
                    continue;
                }
            }
            if (Field* field = findField(name); field && field->kind() == FieldKind::Data) {
                statement.setParam(name, image->value(*field));
                continue;
            }
        }
        if (m_params.contains(name)) {
            statement.setParam(name, m_params.value(name));
            continue;
        }
        if (image)
            raise(QStringLiteral("%1 : le paramètre '%2' ne correspond à aucun champ").arg(objectName(), name));
        statement.setParam(name, QVariant());
    }
}

qint64 Query::execSQL()
{
    close();
    prepare();
    applyMasterValues();
    bindParams(*m_statement, nullptr);
    m_statement->execute();
    const qint64 rows = m_statement->rowsAffected();
    if (m_statement->isOpen())
        m_statement->close();
    return rows;
}

void Query::registerClients()
{
    if (m_registered)
        return;
    m_transaction->addClient(this);
    effectiveDatabase()->addClient(this);
    m_registered = true;
}

void Query::unregisterClients()
{
    if (!m_registered)
        return;
    if (m_transaction)
        m_transaction->removeClient(this);
    if (Database* database = effectiveDatabase())
        database->removeClient(this);
    m_registered = false;
}

void Query::openCursor()
{
    prepare();
    if (!m_statement->isSelect())
        raise(QStringLiteral("%1 : la requête ne renvoie pas de lignes").arg(objectName()));
    applyMasterValues();
    bindParams(*m_statement, nullptr);
    m_statement->execute();
    m_cursorOpen = true;
    registerClients();

    m_layout = m_statement->rowLayout();
    std::vector<ColumnDescription> columns;
    m_trimColumn.assign(size_t(m_layout.columnCount()), false);
    for (int i = 0; i < m_layout.columnCount(); ++i) {
        const ColumnInfo& info = m_layout.column(i);
        ColumnDescription column;
        column.name = info.displayName();
        column.type = fieldTypeOf(info);
        if (info.isText())
            column.size = int(info.length) / bytesPerCharacter(info.charSet);
        column.precision = precisionOf(info);
        column.scale = -info.scale;
        // NOT NULL columns are not made required here: triggers often fill
        // them (keys from generators), and the server refuses a real NULL.
        columns.push_back(column);
        m_trimColumn[size_t(i)] = info.sqlType == SQL_TEXT && info.charSet != 1;
    }
    bindFields(columns);

    // Rows start on 8-byte boundaries, where the server's message puts its
    // widest values.
    m_rowStore.reset((std::max<size_t>(m_layout.bufferSize(), 1) + 7) & ~size_t(7));
    setAllFetched(false);
    if (!m_fetchOnDemand)
        while (fetchRows(4096) == 4096) {}
}

void Query::closeCursor()
{
    m_cursorOpen = false;
    unregisterClients();
    if (m_statement && m_statement->isOpen())
        m_statement->close();
    m_rowStore.clear();
}

int Query::fetchRows(int count)
{
    if (!m_cursorOpen || !m_statement)
        return 0;
    int fetched = 0;
    // The server writes each row where it is kept: no copy, no decoding until
    // a field is read.
    while (fetched < count) {
        char* raw = m_rowStore.allocate();
        // The rows go to memory the processor has not seen lately: asking
        // for the lines of a row a few ahead lets the server's writes find
        // them at hand.
#if defined(__GNUC__)
        const char* ahead = raw + 4 * m_rowStore.rowSize();
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
#endif
        bool fetchedOne = false;
        try {
            fetchedOne = m_statement->fetchInto(raw);
        } catch (...) {
            m_rowStore.releaseLast();
            throw;
        }
        if (!fetchedOne) {
            m_rowStore.releaseLast();
            // The cursor is done: free it on the server now.
            m_cursorOpen = false;
            m_statement->close();
            setAllFetched(true);
            break;
        }
        appendRow(raw);
        ++fetched;
    }
    return fetched;
}

QVariant Query::rawValue(const char* raw, int column) const
{
    QVariant value = m_layout.value(raw, column);
    if (m_trimColumn[size_t(column)] && !value.isNull()) {
        QString text = value.toString();
        int end = int(text.size());
        while (end > 0 && text[end - 1] == ' ')
            --end;
        text.truncate(end);
        return text;
    }
    return value;
}

qint64 Query::rowMemory() const
{
    return qint64(m_rowStore.bytesHeld()) + qint64(recordCount()) * qint64(sizeof(DataRow));
}

// ---------------------------------------------------------------- writing

bool Query::canModify() const
{
    return active() && m_updateObject && !m_readOnly;
}

void Query::setUpdateObject(UpdateSQL* updateObject)
{
    if (updateObject == m_updateObject)
        return;
    if (isEditing())
        cancel();
    m_updateObject = updateObject;
    for (int slot = ModifySlot; slot <= RefreshSlot; ++slot)
        m_writeStatements[slot].reset();
}

void Query::setGenerator(const QString& fieldName, const QString& generatorName, GeneratorMode mode, int increment)
{
    m_generatorField = fieldName;
    m_generatorName = generatorName;
    m_generatorMode = mode;
    m_generatorIncrement = increment;
    m_writeStatements[GeneratorSlot].reset();
}

Statement& Query::writeStatement(int slot, const QString& sql)
{
    auto& statement = m_writeStatements[slot];
    if (!statement || !statement->prepared() || statement->sql() != sql) {
        statement = std::make_unique<Statement>(effectiveDatabase(), m_transaction);
        statement->prepare(sql);
    }
    return *statement;
}

qint64 Query::nextGeneratorValue()
{
    requireConnection();
    if (m_generatorName.isEmpty())
        raise(QStringLiteral("%1 : aucun générateur n'est défini").arg(objectName()));
    m_transaction->ensureStarted();
    const QString sql = QStringLiteral("select gen_id(%1, %2) from rdb$database")
                            .arg(quotedGenerator(m_generatorName))
                            .arg(m_generatorIncrement);
    Statement& statement = writeStatement(GeneratorSlot, sql);
    statement.execute();
    if (!statement.fetch())
        raise(QStringLiteral("%1 : le générateur %2 n'a pas répondu").arg(objectName(), m_generatorName));
    const qint64 value = statement.value(0).toLongLong();
    statement.close();
    return value;
}

void Query::initNewRow()
{
    if (m_generatorField.isEmpty() || m_generatorMode != GeneratorMode::OnNewRecord)
        return;
    fieldByName(m_generatorField)->setValue(nextGeneratorValue());
}

void Query::completeRow(WriteKind kind, RowImage& image)
{
    if (kind != WriteKind::Insert || m_generatorField.isEmpty())
        return;
    Field* key = fieldByName(m_generatorField);
    if (image.value(*key).isNull())
        image.setValue(*key, nextGeneratorValue());
}

void Query::runCommand(const QString& sql)
{
    Statement statement(effectiveDatabase(), m_transaction);
    statement.prepare(sql);
    statement.execute();
}

void Query::writeRow(WriteKind kind, RowImage& image)
{
    if (!m_updateObject)
        raise(QStringLiteral("%1 : aucun objet de mise à jour n'est associé").arg(objectName()));
    requireConnection();
    m_transaction->ensureStarted();
    const QStringList& lines = kind == WriteKind::Modify ? m_updateObject->modifySQL
        : kind == WriteKind::Insert                      ? m_updateObject->insertSQL
                                                         : m_updateObject->deleteSQL;
    QString sql = lines.join('\n');
    if (sql.trimmed().isEmpty())
        raise(QStringLiteral("%1 : aucune instruction n'est définie pour cette mise à jour").arg(objectName()));
    const QString written = sql;
    if (kind == WriteKind::Modify && m_updateObject->checkOldValues)
        sql = UpdateSQL::withOldValueCheck(sql, changedFields(image), uncomparableFields());
    const bool oldValuesChecked = sql != written;
    const int slot = kind == WriteKind::Modify ? ModifySlot : kind == WriteKind::Insert ? InsertSlot : DeleteSlot;
    const bool withRefresh = kind != WriteKind::Delete && !m_updateObject->refreshSQL.join('\n').trimmed().isEmpty();
    // With a refresh the write and the read back succeed or fail together, so a
    // failed post can be tried again without writing the row twice.
    if (withRefresh && !m_cachedApplyRunning)
        runCommand(QStringLiteral("SAVEPOINT TAMRO_ROW_WRITE"));
    try {
        Statement& statement = writeStatement(slot, sql);
        bindParams(statement, &image);
        statement.execute();
        // An UPDATE that found no row stored nothing: saying so beats showing
        // the user values the database does not hold.
        const bool rowMissing =
            kind == WriteKind::Modify && statement.kind() == StatementKind::Update && statement.rowsAffected() == 0;
        if (statement.isOpen())
            statement.close();
        if (rowMissing && oldValuesChecked)
            raise(UpdateSQL::ChangedByAnotherUserText);
        if (rowMissing)
            raise(QStringLiteral("%1 : la ligne n'a pas été trouvée, elle a été modifiée ou supprimée par un autre "
                                 "utilisateur")
                      .arg(objectName()));
        if (withRefresh)
            refreshRow(image);
    } catch (...) {
        if (withRefresh && !m_cachedApplyRunning) {
            try {
                runCommand(QStringLiteral("ROLLBACK TO SAVEPOINT TAMRO_ROW_WRITE"));
            } catch (...) {}
        }
        throw;
    }
    if (withRefresh && !m_cachedApplyRunning)
        runCommand(QStringLiteral("RELEASE SAVEPOINT TAMRO_ROW_WRITE ONLY"));
}

QStringList Query::changedFields(const RowImage& image) const
{
    QStringList names;
    for (Field* field : fields())
        if (field->kind() == FieldKind::Data && image.changed(*field))
            names << field->fieldName();
    return names;
}

QStringList Query::uncomparableFields() const
{
    QStringList names;
    for (Field* field : fields())
        if (field->dataType() == FieldType::Blob || field->dataType() == FieldType::Memo)
            names << field->fieldName();
    return names;
}

void Query::refreshRow(RowImage& image)
{
    Statement& statement = writeStatement(RefreshSlot, m_updateObject->refreshSQL.join('\n'));
    bindParams(statement, &image);
    statement.execute();
    if (statement.fetch()) {
        for (int column = 0; column < statement.columnCount(); ++column)
            if (Field* field = findField(statement.column(column).displayName());
                field && field->kind() == FieldKind::Data)
                image.setValue(*field, statement.value(column));
    }
    statement.close();
}

void Query::beginApplyUpdates()
{
    requireConnection();
    m_transaction->ensureStarted();
    runCommand(QStringLiteral("SAVEPOINT TAMRO_APPLY_UPDATES"));
    m_cachedApplyRunning = true;
}

void Query::endApplyUpdates(bool succeeded)
{
    m_cachedApplyRunning = false;
    // A failed apply leaves the database as before it, and every change pending.
    runCommand(succeeded ? QStringLiteral("RELEASE SAVEPOINT TAMRO_APPLY_UPDATES ONLY")
                         : QStringLiteral("ROLLBACK TO SAVEPOINT TAMRO_APPLY_UPDATES"));
}

// ---------------------------------------------------------------- lifetime

void Query::transactionEnding(bool)
{
    m_cursorOpen = false;
    try {
        close();
    } catch (...) {
        // A handler refused to close: the transaction goes anyway, so must we.
        abandon();
    }
}

void Query::databaseDisconnecting()
{
    try {
        close();
    } catch (...) {
        abandon();
    }
    unprepare();
    unregisterClients();
}

} // namespace db
