/*
 * Helpers around the database layer that quote names, run single statements, describe column
 * types, read key columns from the system tables and build the editing SQL of a dataset. The
 * statement helpers share one frame: BeginTransaction records whether the transaction was already
 * active, the work runs, the statement is closed, and EndTransaction commits or leaves the
 * transaction alone according to that record. Two process-wide settings steer them, the default
 * quoting dialect and the automatic transaction switch. The Build functions quote their names in
 * that default dialect, so it must be set before they are called. The type functions depend only
 * on their arguments.
 */
#include "admintool/extract/ib_utils.h"

#include "admintool/extract/type_texts.h"

#include "platform/db/blob.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/fb_time.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QTextStream>

namespace wyn {

namespace {

// Shared by the whole process: QuoteIdentifier without a dialect and the Build functions read it
// at each call, so a change affects the SQL built afterwards for every connection.
int utilsDialect = 3;
// Passed as the force argument of EndTransaction: when on, the helpers commit even a transaction
// that their caller had started.
bool utilsAutoTransaction = true;

// Where BeginTransaction records whether the transaction was active before.
const char* const transactionTagProperty = "wynTransactionTag";

// Sorted by segment position, so a compound key comes back in key order and not in the order of
// the table's columns.
const char* const primaryKeySql =
    "SELECT i.rdb$field_name from rdb$relation_constraints rc, rdb$index_segments i "
    "where (i.rdb$index_name = rc.rdb$index_name) and (rc.rdb$constraint_type = 'PRIMARY KEY') "
    "and (rc.rdb$relation_name = :TABLE_NAME) order by rc.rdb$relation_name, i.rdb$field_position";

// The left join keeps an index without segments, such as one on an expression; its field name is
// then null and the reader has to skip it.
const char* const indexSegmentsSql =
    "SELECT i.rdb$index_name,i.rdb$relation_name,i.rdb$unique_flag,i.rdb$index_inactive,i.rdb$index_type,"
    "isg.rdb$field_name,isg.rdb$field_position, i.rdb$statistics, i.rdb$foreign_key from rdb$indices i "
    "left join rdb$index_segments isg on isg.rdb$index_name = i.rdb$index_name "
    "where (i.rdb$relation_name = :TABLE_NAME) order by i.rdb$index_name, isg.rdb$field_position";

// The utility type dictionary: the extraction's table with INT64 under its
// dictionary name, and InterBase's BOOLEAN code 17 beside Firebird's 23.
QString utilsTypeName(int fieldType)
{
    if (fieldType == TypeTexts::Int64)
        return QStringLiteral("INT64");
    if (fieldType == 17)
        return QStringLiteral("BOOLEAN");
    return TypeTexts::typeName(fieldType);
}

// An empty name from the type table becomes UNKNOWN, so that a type text never starts with a bare
// parenthesis.
QString numericSubTypeName(int subType)
{
    const QString name = TypeTexts::numericSubTypeName(subType);
    return name.isEmpty() ? QStringLiteral("UNKNOWN") : name;
}

// The range test keeps other codes away from the table lookup: subtype 0 and the negative
// user-defined ones read UNKNOWN.
QString blobSubTypeName(int subType)
{
    return subType >= 1 && subType <= 8 ? TypeTexts::blobSubTypeText(subType) : QStringLiteral("UNKNOWN");
}

// Catalogue names are blank-padded to their full column width; a null value becomes an empty
// string.
QString trimmedText(const QVariant& value)
{
    return value.toString().trimmed();
}

// Opens the query to learn its fields, closing it again when it was closed.
QStringList fieldNamesOf(db::Query& query, bool requiredOnly)
{
    // Remembered before opening, so that a query the caller had open is still open afterwards.
    const bool openedHere = !query.active();
    if (openedHere)
        query.open();
    QStringList names;
    for (const db::Field* field : query.fields()) {
        if (!requiredOnly || field->required())
            names << field->fieldName();
    }
    if (openedHere)
        query.close();
    return names;
}

QStringList quotedAll(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << IBUtils::QuoteIdentifier(name);
    return quoted;
}

} // namespace

int IBUtils::UtilsSQLDialect()
{
    return utilsDialect;
}
void IBUtils::setUtilsSQLDialect(int dialect)
{
    utilsDialect = dialect;
}
bool IBUtils::UtilsAutoTransaction()
{
    return utilsAutoTransaction;
}
void IBUtils::setUtilsAutoTransaction(bool on)
{
    utilsAutoTransaction = on;
}

QString IBUtils::QuoteIdentifier(const QString& name)
{
    return QuoteIdentifier(name, utilsDialect);
}

QString IBUtils::QuoteIdentifier(const QString& name, int dialect)
{
    // Generated SQL quotes every name in dialect 3, plain ones too.
    return dialect == 1 ? db::quoteIdentifier(name, 1) : db::delimitedIdentifier(name);
}

QString IBUtils::IdentifierForm(const QString& name, int dialect)
{
    return dialect == 1 ? name.trimmed().toUpper() : QuoteIdentifier(name, dialect);
}

QString IBUtils::AsReadForm(const QString& name, int dialect)
{
    return db::quoteIdentifier(name.trimmed(), dialect);
}

// Runs the SQL and copies the first row into a variant before the statement is closed; further
// rows are not read. A failure closes the statement, ends the transaction and passes the exception
// on.
QVariant IBUtils::GetSQLValue(db::Statement& statement, const QString& sql)
{
    statement.close();
    db::Transaction* transaction = statement.transaction();
    if (utilsAutoTransaction && transaction)
        BeginTransaction(*transaction, false);
    QVariant result;
    try {
        statement.prepare(sql);
        statement.execute();
        // A select has to be fetched, whereas a statement that returns a single row without a
        // cursor has it ready after execute.
        const bool hasRow = statement.isSelect() ? statement.fetch() : statement.hasRow();
        if (hasRow) {
            if (statement.columnCount() == 1) {
                result = statement.isNull(0) ? QVariant() : statement.value(0);
            } else {
                QVariantList values;
                for (int column = 0; column < statement.columnCount(); ++column)
                    values << (statement.isNull(column) ? QVariant() : statement.value(column));
                result = values;
            }
        }
    } catch (...) {
        statement.close();
        if (transaction)
            EndTransaction(*transaction, utilsAutoTransaction);
        throw;
    }
    // Closed before the commit, so that no cursor is left open when the transaction ends.
    statement.close();
    if (transaction)
        EndTransaction(*transaction, utilsAutoTransaction);
    return result;
}

// For a select the result is the number of rows, found by fetching them all, so a large result set
// costs a full read. Other statements report the rows they affected.
qint64 IBUtils::ExecSQLStatement(db::Statement& statement, const QString& sql)
{
    statement.close();
    db::Transaction* transaction = statement.transaction();
    if (utilsAutoTransaction && transaction)
        BeginTransaction(*transaction, false);
    qint64 count = 0;
    try {
        statement.prepare(sql);
        statement.execute();
        if (statement.isSelect()) {
            while (statement.fetch())
                ++count;
        } else {
            count = statement.rowsAffected();
        }
    } catch (...) {
        statement.close();
        if (transaction)
            EndTransaction(*transaction, utilsAutoTransaction);
        throw;
    }
    statement.close();
    if (transaction)
        EndTransaction(*transaction, utilsAutoTransaction);
    return count;
}

// Three cases are tried in order: a declared precision, then a negative scale, then the plain type
// name. Scale is stored as a negative power of ten and shown positive. Precision 10, scale -2 and
// subtype 1 or 2 give the subtype's name followed by "(10, 2)" when the server and dialect
// conditions hold.
SQLTypeInfo IBUtils::GetSQLTypeInfo(const db::DatabaseInfo& info, int fieldType, int subType, int /*fieldLength*/,
                                    int precision, int characterLength, int scale)
{
    SQLTypeInfo result;
    if (info.odsMajor >= 10 && TypeTexts::takesPrecision(fieldType) && info.sqlDialect > 2 && precision != 0
        && (subType == 1 || subType == 2)) {
        result.baseName = numericSubTypeName(subType);
        result.typeText = QStringLiteral("%1(%2, %3)").arg(result.baseName).arg(precision).arg(-scale);
        result.length = precision;
        result.scale = -scale;
    } else if (scale < 0 && (fieldType == 7 || fieldType == 8 || fieldType == 27)) {
        // Scaled SMALLINT, INTEGER and DOUBLE of older servers: the scale test
        // holds for all three, an unscaled INTEGER stays INTEGER.
        result.length = fieldType == 7 ? 4 : fieldType == 8 ? 9 : 15;
        result.baseName = QStringLiteral("NUMERIC");
        result.scale = -scale;
        result.typeText = QStringLiteral("NUMERIC(%1, %2)").arg(result.length).arg(result.scale);
    } else {
        result.baseName = utilsTypeName(fieldType);
        result.typeText = result.baseName;
    }
    // Comes after the base name because it appends to the text; a character length of 0 leaves the
    // bare name.
    if ((fieldType == TypeTexts::Char || fieldType == TypeTexts::Varchar) && characterLength != 0) {
        result.typeText += QStringLiteral("(%1)").arg(characterLength);
        result.length = characterLength;
        result.scale = 0;
    }
    if (fieldType == TypeTexts::Blob) {
        result.blobSubType = blobSubTypeName(subType);
        // The subtype goes in front of the type name, while baseName keeps the type name alone.
        result.typeText = QStringLiteral("%1 %2").arg(result.blobSubType, result.typeText);
    }
    return result;
}

QString IBUtils::GetSQLTypeName(const db::DatabaseInfo& info, int fieldType, int subType, int fieldLength,
                                int precision, int characterLength, int scale)
{
    return GetSQLTypeInfo(info, fieldType, subType, fieldLength, precision, characterLength, scale).typeText;
}

// Gives the primary key columns as comma text without blanks or quotes, for example "ID,LINE_NO",
// and an empty string for a table without a primary key. The table name is bound as it stands, so
// it must be spelled as in the catalogue.
QString IBUtils::GetPKFields(db::Statement& statement, const QString& tableName)
{
    db::Transaction* transaction = statement.transaction();
    // Started regardless of the automatic switch, because the catalogue query needs an active
    // transaction. With the switch off, EndTransaction then commits only what was started here.
    if (transaction)
        BeginTransaction(*transaction, false);
    QString list;
    try {
        statement.close();
        statement.prepare(QString::fromLatin1(primaryKeySql));
        statement.setParam(QStringLiteral("TABLE_NAME"), tableName);
        statement.execute();
        while (statement.fetch())
            list += trimmedText(statement.value(0)) + QLatin1Char(',');
        statement.close();
    } catch (...) {
        if (transaction)
            EndTransaction(*transaction, utilsAutoTransaction);
        throw;
    }
    if (transaction)
        EndTransaction(*transaction, utilsAutoTransaction);
    // Drops the last comma; chopping an empty string does nothing.
    list.chop(1);
    return list;
}

// Walks all index segments of the table and keeps those whose index carries the wanted mark. The
// columns of several indexes run together in index name order without removing repeats: unique
// indexes on A, B and on A give "A,B,A".
QString IBUtils::keyColumnsFromIndexRows(db::Statement& statement, const QString& tableName, const char* flagColumn)
{
    db::Transaction* transaction = statement.transaction();
    if (transaction)
        BeginTransaction(*transaction, false);
    QString list;
    // QByteArray compares the characters; comparing the two pointers would test addresses instead.
    const bool foreignKeys = QByteArray(flagColumn) == "RDB$FOREIGN_KEY";
    try {
        statement.close();
        statement.prepare(QString::fromLatin1(indexSegmentsSql));
        statement.setParam(QStringLiteral("TABLE_NAME"), tableName);
        statement.execute();
        const int flag = statement.columnIndex(QString::fromLatin1(flagColumn));
        const int field = statement.columnIndex(QStringLiteral("RDB$FIELD_NAME"));
        while (statement.fetch()) {
            // The two marks differ in kind: the foreign key column holds a name, so any text
            // selects the row, while the unique column holds a number that must be 1.
            const bool selected = foreignKeys ? !trimmedText(statement.value(flag)).isEmpty()
                                              : (!statement.isNull(flag) && statement.value(flag).toInt() == 1);
            if (selected && !statement.isNull(field))
                list += trimmedText(statement.value(field)) + QLatin1Char(',');
        }
        statement.close();
    } catch (...) {
        if (transaction)
            EndTransaction(*transaction, utilsAutoTransaction);
        throw;
    }
    if (transaction)
        EndTransaction(*transaction, utilsAutoTransaction);
    list.chop(1);
    return list;
}

QString IBUtils::GetFKFields(db::Statement& statement, const QString& tableName)
{
    return keyColumnsFromIndexRows(statement, tableName, "RDB$FOREIGN_KEY");
}

// The index behind a primary key is unique too, so the primary key columns are part of this list.
QString IBUtils::GetUniqueFields(db::Statement& statement, const QString& tableName)
{
    return keyColumnsFromIndexRows(statement, tableName, "RDB$UNIQUE_FLAG");
}

// Without key fields every field becomes part of the key. Given names are used exactly as written,
// neither quoted nor trimmed, so the caller has to quote those that need it, and a name must not
// contain a comma.
QStringList IBUtils::keyList(const QStringList& quotedFields, const QString& keyFields)
{
    if (keyFields.trimmed().isEmpty())
        return quotedFields;
    return keyFields.split(QLatin1Char(','));
}

// Compares each key with a parameter whose name starts with OLD_, which keeps the stored value
// apart from the edited one. In dialect 3 the key "ID" gives "ID"=:"OLD_ID", quotes included.
QString IBUtils::whereOldPart(const QStringList& keys)
{
    QString where;
    for (const QString& key : keys) {
        QString bare = key;
        // The quotes must come off before the prefix is added, otherwise they would end up inside
        // the parameter name.
        if (bare.size() >= 2 && bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"')))
            bare = bare.mid(1, bare.size() - 2);
        where += QStringLiteral("%1=:%2 and ").arg(key, QuoteIdentifier(QStringLiteral("OLD_") + bare));
    }
    where.chop(5);
    return where;
}

// All fields are set, key fields included, from parameters named like the field, while the
// condition uses the OLD_ ones. A key changed from 5 to 6 is therefore still found by 5.
QString IBUtils::BuildUpdateSQL(const QStringList& fields, const QString& tableName, const QString& keyFields)
{
    const QStringList quoted = quotedAll(fields);
    QString setPart;
    for (const QString& field : quoted)
        setPart += QStringLiteral("%1=:%1,").arg(field);
    setPart.chop(1);
    return QStringLiteral("update %1 set %2 where %3")
        .arg(QuoteIdentifier(tableName), setPart, whereOldPart(keyList(quoted, keyFields)));
}

QString IBUtils::BuildInsertSQL(const QStringList& fields, const QString& tableName)
{
    QString columns;
    QString values;
    for (const QString& field : quotedAll(fields)) {
        columns += field + QLatin1Char(',');
        // The parameter name is the quoted field name, colon in front, so names with blanks or
        // lower case stay matched to their field.
        values += QLatin1Char(':') + field + QLatin1Char(',');
    }
    columns.chop(1);
    values.chop(1);
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(QuoteIdentifier(tableName), columns, values);
}

QString IBUtils::BuildDeleteSQL(const QStringList& fields, const QString& tableName, const QString& keyFields)
{
    return QStringLiteral("delete from %1 where %2")
        .arg(QuoteIdentifier(tableName), whereOldPart(keyList(quotedAll(fields), keyFields)));
}

// The condition binds the plain field names and not the OLD_ ones, so the row is read again by its
// current key values.
QString IBUtils::BuildRefreshSQL(const QStringList& fields, const QString& tableName, const QString& keyFields)
{
    const QStringList quoted = quotedAll(fields);
    QString selectList;
    for (const QString& field : quoted)
        selectList += field + QLatin1Char(',');
    selectList.chop(1);
    QString where;
    for (const QString& key : keyList(quoted, keyFields))
        where += QStringLiteral("%1=:%1 and ").arg(key);
    where.chop(5);
    return QStringLiteral("select %1 from %2 where %3").arg(selectList, QuoteIdentifier(tableName), where);
}

// The overloads that take a query open it when it is closed, just to learn the field names, which
// runs its SQL; they then pass the names to the overload above.
QString IBUtils::BuildUpdateSQL(db::Query& query, const QString& tableName, const QString& keyFields)
{
    return BuildUpdateSQL(fieldNamesOf(query, false), tableName, keyFields);
}

QString IBUtils::BuildInsertSQL(db::Query& query, const QString& tableName, bool requiredOnly)
{
    return BuildInsertSQL(fieldNamesOf(query, requiredOnly), tableName);
}

QString IBUtils::BuildDeleteSQL(db::Query& query, const QString& tableName, const QString& keyFields)
{
    return BuildDeleteSQL(fieldNamesOf(query, false), tableName, keyFields);
}

QString IBUtils::BuildRefreshSQL(db::Query& query, const QString& tableName, const QString& keyFields)
{
    return BuildRefreshSQL(fieldNamesOf(query, false), tableName, keyFields);
}

// Derives the text of a numeric column from its byte length and scale, then replaces it by a plain
// type name in the cases below. A 4-byte integer with scale -2 keeps the numeric form with (9, 2),
// and with scale 0 it becomes INTEGER.
QString IBUtils::GetXSQLVarTypeText(int sqlType, int size, const db::ColumnInfo& column, int dialect)
{
    switch (sqlType) {
    case 448: return QStringLiteral("VARCHAR(%1)").arg(size);
    case 452: return QStringLiteral("CHAR(%1)").arg(size);
    case 480:
    case 482:
    case 496:
    case 500:
    case 580: {
        const int digits = -column.scale;
        const int precision = column.length == 4 ? 9 : column.length == 8 ? 15 : 4;
        QString text = QStringLiteral("%1(%2, %3)").arg(numericSubTypeName(column.subType)).arg(precision).arg(digits);
        if (precision == 15 && digits == 0)
            text = QStringLiteral("DOUBLE PRECISION");
        // FLOAT and INTEGER both take 4 bytes, so only the type code tells them apart.
        if (precision == 9 && digits == 0 && sqlType == 482)
            text = QStringLiteral("FLOAT");
        if (precision == 9 && digits == 0 && sqlType == 496)
            text = QStringLiteral("INTEGER");
        if (precision == 4 && digits == 0)
            text = QStringLiteral("SMALLINT");
        // Must stay last: an unscaled 8-byte integer has already been called DOUBLE PRECISION by
        // the length test above.
        if (sqlType == 580)
            text = QStringLiteral("INT64");
        return text;
    }
    // The same code is the combined date and time type, which dialect 1 calls DATE.
    case 510: return dialect == 3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case 520:
        return QStringLiteral("BLOB subtype %1 segment size %2").arg(blobSubTypeName(column.subType)).arg(size * 10);
    case 560: return QStringLiteral("TIME");
    case 570: return QStringLiteral("DATE");
    case 32764: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("UNKNOWN");
    }
}

// Splits the value at its line breaks, with or without a carriage return. lines is replaced only
// when the result is true; an empty text gives true and an empty list.
bool IBUtils::BlobFieldToStrings(db::Statement& statement, const QString& columnName, QStringList& lines)
{
    const int column = statement.columnIndex(columnName);
    if (column < 0 || !statement.hasRow())
        return false;
    const QVariant value = statement.value(column);
    QString text = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    // Only the remainder after the final line break goes: "a\n\n" yields "a" and one empty line,
    // so deliberate blank lines survive.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() && !value.toString().isEmpty())
        lines = QStringList{value.toString()};
    return true;
}

// Starts the transaction if needed and leaves a mark for EndTransaction. The mark is a single
// property that each call overwrites, so pairs on one transaction must not be nested: the inner
// call would record "active", and the outer unforced EndTransaction would then leave the
// transaction open.
void IBUtils::BeginTransaction(db::Transaction& transaction, bool force)
{
    const bool wasActive = transaction.active();
    transaction.setProperty(transactionTagProperty, wasActive ? 1 : 0);
    // A forced start of an active transaction keeps it: the platform cannot
    // start a transaction twice, and EndTransaction commits it when forced.
    if (!wasActive || (force && !transaction.active()))
        transaction.start();
}

void IBUtils::EndTransaction(db::Transaction& transaction, bool force)
{
    // Without force, a transaction that was active before the matching BeginTransaction belongs to
    // the caller and stays open.
    if (!force && transaction.property(transactionTagProperty).toInt() == 1)
        return;
    if (!transaction.active())
        return;
    try {
        transaction.commit();
    } catch (...) {
        // A failed commit can leave the transaction active; it is rolled back so that it does not
        // linger, and the commit error still reaches the caller.
        if (transaction.active())
            transaction.rollback();
        throw;
    }
}

// The time part counts ten-thousandths of a second since midnight. Adding 0.5 before the cast
// rounds to the nearest millisecond: 17 units are 1.7 ms and become 2.
QDateTime IBUtils::IBTimestampToDateTime(qint32 dayNumber, quint32 time)
{
    const QDate date = db::fbtime::toDate(ISC_DATE(dayNumber));
    constexpr double unitsPerDay = 86400.0 * 10000.0;
    const qint64 milliseconds = qint64(double(time) / unitsPerDay * 86400000.0 + 0.5);
    return QDateTime(date, QTime(0, 0)).addMSecs(milliseconds);
}

QString IBUtils::servicesFilePath()
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(qgetenv("SystemRoot")) + QStringLiteral("\\system32\\drivers\\etc\\services");
#else
    return QStringLiteral("/etc/services");
#endif
}

// Reads the whole file, adds the entry at the end and writes everything back. A missing file is
// not created, and any occurrence of the name, even in a comment, counts as present.
void IBUtils::AddServicesEntry(const QString& servicesFile)
{
    QFile file(servicesFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    // Latin-1 maps each byte to one character and back, so bytes outside ASCII in other lines
    // survive the rewrite.
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    if (text.contains(QStringLiteral("gds_db")))
        return;
    const QString entry = QStringLiteral("gds_db\t\t\t3050/tcp\r\n");
    QStringList lines = text.split(QStringLiteral("\n"));
    // Carriage returns come off here and every line gets a full line break again below, so a file
    // with mixed line ends is written back with uniform ones.
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast(); // the split's empty remainder after the final line break
    if (lines.isEmpty() || (lines.size() == 1 && lines.first().isEmpty()))
        lines = QStringList{entry};
    else if (lines.last().trimmed().isEmpty())
        lines.last() = entry;
    else
        lines << entry;
    QString result;
    for (const QString& line : lines)
        result += line.endsWith(QStringLiteral("\r\n")) ? line : line + QStringLiteral("\r\n");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // no rights on the system file: the entry is a convenience only
    file.write(result.toLatin1());
}

bool IBUtils::CheckConnected(db::Database& database)
{
    if (database.databaseName().isEmpty())
        return false;
    // A connection can still be marked as open after the server has gone. Disconnecting first
    // clears that state, so that the next test leads to a fresh connect.
    if (database.connected() && !database.testConnection())
        database.disconnect();
    if (!database.connected())
        database.connect();
    return database.connected();
}

} // namespace wyn
