/*
 * Turns the rows of one table into INSERT statements appended to the extract context. EmitData
 * prepares a SELECT *, decides from its column descriptions and the catalogue which columns can be
 * written, and builds the fixed head of the statement once. Each fetched row then adds its values
 * through literal(), which picks the text form by the column's SQL type. The column list and the
 * values must skip the same columns, and the flags in `written` keep them in step.
 */
#include "admintool/extract/data_writer.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_context.h"

#include "platform/db/database_error.h"
#include "platform/db/decimal.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QTime>

namespace wyn {

namespace {

// Firebird's type codes as literal() and isLeftOut() compare them. The match is exact, so a
// column's sqlType has to come without the low bit that marks it nullable.
enum SqlType {
    Varchar = 448,
    Char = 452,
    Double = 480,
    Float = 482,
    Long = 496,
    Short = 500,
    Timestamp = 510,
    BlobType = 520,
    DFloat = 530,
    Array = 540,
    Time = 560,
    Date = 570,
    Int64 = 580,
    Boolean = 32764
};

// Four decimals of a second: the precision Firebird stores.
QString timeText(const QTime& time)
{
    // QTime holds milliseconds, so the fraction is scaled by ten and padded to four digits: 7 ms
    // gives ".0070", 120 ms gives ".1200".
    return time.toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral(".%1").arg(time.msec() * 10, 4, 10, QLatin1Char('0'));
}

QString numberText(const QVariant& value)
{
    // Decimals go first, as they have their own exact text and would lose their fraction in the
    // integer conversion at the end.
    if (value.canConvert<db::Decimal>() && value.userType() == qMetaTypeId<db::Decimal>())
        return value.value<db::Decimal>().toString();
    // The C locale fixes the "." and the shortest form still reads back as the same double: 0.1 is
    // written 0.1.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return QString::number(value.toLongLong());
}

const char* const computedColumnsSql = "SELECT RFR.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RFR JOIN RDB$FIELDS FLD ON "
                                       "RFR.RDB$FIELD_SOURCE = FLD.RDB$FIELD_NAME "
                                       "WHERE RFR.RDB$RELATION_NAME = :TABLE_NAME AND NOT FLD.RDB$COMPUTED_BLR IS NULL";

bool isLeftOut(int sqlType)
{
    return sqlType == BlobType || sqlType == Array;
}

} // namespace

QString DataWriter::literal(const db::ColumnInfo& column, const QVariant& value)
{
    // Tested before the type, so a null gives NULL even in a column whose type has no literal.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (column.sqlType) {
    case Varchar:
    case Char: {
        // Binary strings arrive as bytes and become a hex literal with nothing stripped: the bytes
        // 0A FF give x'0AFF'.
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex().toUpper()));
        QString text = value.toString();
        // CHAR values carry the server's padding; VARCHAR blanks are data.
        if (column.sqlType == Char) {
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        return db::quoteLiteral(text);
    }
    case Timestamp: {
        const QDateTime stamp = value.toDateTime();
        return db::quoteLiteral(stamp.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(stamp.time()));
    }
    case Time: return db::quoteLiteral(timeText(value.toTime()));
    case Date: return db::quoteLiteral(value.toDate().toString(Qt::ISODate));
    case Double:
    case Float:
    case Long:
    case Short:
    case DFloat:
    case Int64: return numberText(value);
    case Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default: throw db::DatabaseError(QStringLiteral("Invalid data conversion"));
    }
}

void DataWriter::EmitData(const QString& tableName)
{
    db::Statement statement(m_context.database(), m_context.transaction());
    statement.prepare(QStringLiteral("SELECT * FROM %1").arg(m_context.ident(tableName)));
    // Computed columns take no value: an INSERT naming them fails on replay.
    const CatalogueRows computed =
        m_context.read(QString::fromLatin1(computedColumnsSql), {{QStringLiteral("TABLE_NAME"), tableName}});
    QSet<QString> computedNames;
    for (int index = 0; index < computed.size(); ++index)
        computedNames.insert(computed.row(index).text("RDB$FIELD_NAME"));
    QString columnList;
    QStringList leftOut;
    std::vector<bool> written;
    for (int index = 0; index < statement.columnCount(); ++index) {
        const db::ColumnInfo& column = statement.column(index);
        // Both kinds are skipped, but only BLOB and ARRAY columns are named in the comment line;
        // computed columns go unmentioned.
        const bool skip = isLeftOut(column.sqlType) || computedNames.contains(column.name);
        // One flag per result column, skipped ones included, so that the row loop can use the same
        // index.
        written.push_back(!skip);
        if (isLeftOut(column.sqlType))
            leftOut << m_context.ident(column.name);
        else if (!skip)
            columnList += m_context.ident(column.name) + QStringLiteral(", ");
    }
    columnList.chop(2);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(m_context.ident(tableName), columnList);
    statement.execute();
    bool first = true;
    while (statement.fetch()) {
        // Written with the first row fetched, so a table without rows produces no output at all.
        if (first && !leftOut.isEmpty())
            m_context.append(
                QStringLiteral("/* BLOB and ARRAY columns not written: %1 */").arg(leftOut.join(QStringLiteral(", "))));
        first = false;
        QString values;
        for (int index = 0; index < statement.columnCount(); ++index) {
            const db::ColumnInfo& column = statement.column(index);
            if (!written[size_t(index)])
                continue;
            values +=
                literal(column, statement.isNull(index) ? QVariant() : statement.value(index)) + QStringLiteral(", ");
        }
        values.chop(2);
        m_context.append(head + values + QStringLiteral(");"));
    }
}

} // namespace wyn
