/*
 * Turns condition rows into SQL lines, taking each column's name and type from a finder the caller
 * supplies. EcritSQL resolves the label, then conditionLine has checkCondition validate the row
 * before it formats anything. The type predicates decide both how a value is checked and how it is
 * written, so the two steps must agree. Nothing is kept between calls, and a bad row raises
 * EMainLstSearch before any line is returned.
 */
#include "core/framework/UMainLstSearchSql.h"

#include "core/framework/UMainLstSearchBlock.h"
#include "core/framework/UMainLstSearchError.h"
#include "platform/db/sql_quoting.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString kEmpty = QStringLiteral("Est vide");
const QString kNotEmpty = QStringLiteral("N'est pas vide");

// The word operators carry their own spaces because conditionLine joins the pieces without any;
// symbols such as "=" can stand directly between the parentheses and pass through unchanged.
QString sqlOperator(const QString& op)
{
    if (op == QStringLiteral("Commence par"))
        return QStringLiteral(" STARTING WITH ");
    if (op == QStringLiteral("Contient"))
        return QStringLiteral(" CONTAINING ");
    if (op == QStringLiteral("like"))
        return QStringLiteral(" LIKE ");
    return op;
}

bool testsEmptiness(const QString& op)
{
    return op == kEmpty || op == kNotEmpty;
}

} // namespace

bool TMainLstSearchSql::isText(db::FieldType type)
{
    return type == db::FieldType::String || type == db::FieldType::FixedChar;
}

bool TMainLstSearchSql::isDate(db::FieldType type)
{
    return type == db::FieldType::Date || type == db::FieldType::DateTime;
}

bool TMainLstSearchSql::isNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Float:
    case db::FieldType::Decimal: return true;
    default: return false;
    }
}

QStringList TMainLstSearchSql::operatorsFor(db::FieldType type)
{
    if (isText(type))
        return {"=", "<>", "Commence par", "Contient", "like", kEmpty, kNotEmpty};
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::DateTime: return {"=", "<", ">", "<=", ">=", "<>", kEmpty, kNotEmpty};
    default: return {"=", "<", ">", "<=", ">=", "<>", "Commence par", "Contient", "like", kEmpty, kNotEmpty};
    }
}

// The text is trimmed and its comma replaced before matching, so " 1,5 " gives "1.5", while "1
// 234" and "1,234.5" are refused. What is returned goes into the SQL without quotes, so the
// pattern must stay anchored at both ends.
std::optional<QString> TMainLstSearchSql::numberText(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString text = value.trimmed();
    text.replace(u',', u'.');
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// The time is optional: "5/3/2024" matches the first format and "5/3/2024 14:30" the second. A day
// that does not exist, such as 31/2/2024, is refused.
bool TMainLstSearchSql::readsAsDate(const QString& value)
{
    const QString text = value.trimmed();
    for (const char* format : {"d/M/yyyy", "d/M/yyyy H:mm", "d/M/yyyy H:mm:ss"}) {
        const QString pattern = QString::fromLatin1(format);
        if (pattern.contains(u':') ? QDateTime::fromString(text, pattern).isValid()
                                   : QDate::fromString(text, pattern).isValid())
            return true;
    }
    return false;
}

QString TMainLstSearchSql::numberExpectedMessage(const TSearchCondition& row)
{
    return QStringLiteral("Valeur numérique attendue pour \"%1\" : %2").arg(row.DONNEE, row.VALEUR);
}

QString TMainLstSearchSql::dateExpectedMessage(const TSearchCondition& row)
{
    return QStringLiteral("Date attendue (jj/mm/aaaa) pour \"%1\" : %2").arg(row.DONNEE, row.VALEUR);
}

QString TMainLstSearchSql::unknownColumnMessage(const TSearchCondition& row)
{
    return QStringLiteral("Aucune colonne de la liste ne s'appelle \"%1\"").arg(row.DONNEE);
}

void TMainLstSearchSql::checkCondition(const TSearchCondition& row, const TSearchColumn& column)
{
    // Comes before the emptiness test because the value is stored in the block even when the
    // operator ignores it.
    TFilterDefinitionBlock::check({row.DONNEE, row.OPERATEUR, row.VALEUR});
    if (testsEmptiness(row.OPERATEUR))
        return;
    if (isNumber(column.type) && !numberText(row.VALEUR))
        throw EMainLstSearch(numberExpectedMessage(row));
    if (isDate(column.type) && !readsAsDate(row.VALEUR))
        throw EMainLstSearch(dateExpectedMessage(row));
}

QString TMainLstSearchSql::conditionLine(const TSearchCondition& row, const TSearchColumn& column, bool first)
{
    // Must stay first: the number branch below dereferences numberText without testing it, which
    // holds only because a value that is no number has already raised.
    checkCondition(row, column);
    const QString start = first ? QStringLiteral("where ") : QStringLiteral("and ");
    const QString name = db::delimitedIdentifier(column.fieldName);
    if (row.OPERATEUR == kEmpty)
        return start + name + QStringLiteral(" IS NULL");
    if (row.OPERATEUR == kNotEmpty)
        return start + name + QStringLiteral(" IS NOT NULL");
    QString function;
    QString value;
    if (isText(column.type)) {
        // Applied to both the column and the value, so the comparison ignores case: UPPER("NOM")
        // CONTAINING UPPER('dup'). For other types the name stays empty and plain parentheses
        // remain.
        function = QStringLiteral("UPPER");
        value = db::quoteLiteral(row.VALEUR);
    } else if (isDate(column.type)) {
        // Firebird reads a date with slashes as month first and one with dots as day first, so
        // 05/03/2024 is sent as '05.03.2024' to remain 5 March.
        value = db::quoteLiteral(QString(row.VALEUR).replace(u'/', u'.'));
    } else if (isNumber(column.type)) {
        value = *numberText(row.VALEUR);
    } else {
        // Times, Booleans and blobs: the server converts a quoted text, and a
        // bare one would be SQL of the user's own.
        value = db::quoteLiteral(row.VALEUR);
    }
    return start + function + u'(' + name + u')' + sqlOperator(row.OPERATEUR) + function + u'(' + value + u')';
}

QStringList TMainLstSearchSql::EcritSQL(const QList<TSearchCondition>& rows, const ColumnFinder& columnOf,
                                        bool useAliases, const QStringList& leading)
{
    QStringList lines = leading;
    QList<QStringList> block;
    int written = 0;
    for (const TSearchCondition& row : rows) {
        const std::optional<TSearchColumn> column = columnOf(row.DONNEE);
        if (!column)
            throw EMainLstSearch(unknownColumnMessage(row));
        // Counting the lines written, not those in leading, gives the first condition its "where"
        // even after the assistant's statement.
        lines << conditionLine(row, *column, written == 0);
        ++written;
        block << QStringList{row.DONNEE, row.OPERATEUR, row.VALEUR};
    }
    // With no rows the block is still written, as its begin and end lines alone.
    if (!useAliases)
        lines << TFilterDefinitionBlock::write(block);
    return lines;
}
