/*
 * Looks up one database object in the system tables and turns what it finds into "label: value"
 * text lines, or, for a domain, into the fields of a TDomainInfo. A getter passes the object's
 * name, and its table's name where one is needed, to a MetadataSql statement run by m_query, then
 * reads the rows by column position or name. Type columns go through IBUtils together with
 * m_databaseInfo to become SQL type text. The getters that fill a list clear it first, so an
 * object that isn't found leaves it empty. Column positions are tied to the select lists in
 * MetadataSql, so the two must change together.
 */
#include "admintool/metadata/object_details.h"

#include "admintool/common/message_table.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/extract/trigger_types.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/system_query.h"

#include <cstdlib>

namespace wyn {

namespace {

// Upper limit, in characters, of what cutAfterKeyword keeps after the keyword.
constexpr int maximumCutLength = 255;

// Any value other than 0 counts as true, negative ones included.
QString boolText(qint64 value)
{
    return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

// The key is looked up through lc, so the label shown is the message text and not the key itself.
QString labelLine(const char* labelKey, const QString& value)
{
    return lc(labelKey) + QStringLiteral(": ") + value;
}

QString labelLine(const char* labelKey, qint64 value)
{
    return labelLine(labelKey, QString::number(value));
}

// Finds the first keyword, with case respected, and keeps up to maximumCutLength characters
// starting skip characters after its first letter. Text without the keyword comes back trimmed but
// at full length. If nothing follows the keyword the result is empty, which callers take as
// nothing to show.
QString cutAfterKeyword(const QString& source, const QString& keyword, int skip)
{
    QString text = source.trimmed();
    const int at = text.indexOf(keyword);
    if (at >= 0)
        text = text.mid(at + skip, maximumCutLength).trimmed();
    return text;
}

// Blobs are included, so they get a character set line too. Callers then use blobType to choose
// between segment length and collation.
bool isCharacterType(int fieldType)
{
    return fieldType == 14 || fieldType == 37 || fieldType == 40 || fieldType == 261;
}

constexpr int blobType = 261;

// The description column for a query over RDB$FIELDS F.
QString domainDescriptionColumn()
{
    // Works on a copy, so the shared DescriptionColumn stays as it is for other statements.
    // Putting the alias after the first comma turns ",X" into ",F.X"; text with no comma, such as
    // an empty one, is returned unchanged.
    QString column = DescriptionColumn;
    const int comma = column.indexOf(QLatin1Char(','));
    if (comma >= 0)
        column.replace(comma, 1, QStringLiteral(",F."));
    return column;
}

// Makes one lower and upper pair for each row, in row order, since an array's dimensions arrive as
// separate rows. A row is not tested for null bounds, so callers check the dimension count first.
QList<QPair<int, int>> boundsOf(const QueryRows& rows, int lowerColumn, int upperColumn)
{
    QList<QPair<int, int>> bounds;
    for (size_t row = 0; row < rows.rows.size(); ++row)
        bounds << qMakePair(int(rows.number(row, lowerColumn)), int(rows.number(row, upperColumn)));
    return bounds;
}

// Columns of the domain statement.
enum DomainColumn {
    // The values are positions in the select list, counted from 0. A new entry must go in at the
    // same place in the statement, or every later one reads its neighbour's column.
    dcName,
    dcType,
    dcLength,
    dcScale,
    dcSubType,
    dcPrecision,
    dcSegment,
    dcValidation,
    dcDefault,
    dcDimensions,
    dcDimension,
    dcLower,
    dcUpper,
    dcNullFlag,
    dcCharset,
    dcCollation,
    dcCharLength,
    dcDefaultCollate,
    // Stays last because this column is optional: it may be read only when domainRows reports that
    // it was selected.
    dcDescription
};

// Columns of the table-column statement.
enum FieldColumn {
    // These follow the select list in the same way as the domain columns. Several values exist
    // twice, once for the column itself and once for its domain, as with fcDefault and
    // fcDomainDefault.
    fcName,
    fcSource,
    fcNullFlag,
    fcDefault,
    fcDomainNullFlag,
    fcDomainName,
    fcType,
    fcLength,
    fcScale,
    fcSubType,
    fcSegment,
    fcDimensions,
    fcDimension,
    fcLower,
    fcUpper,
    fcCharsetId,
    fcCollationId,
    fcCharset,
    fcCollation,
    fcPosition,
    fcComputed,
    fcCharLength,
    fcDomainDefault,
    fcPrecision
};

} // namespace

ObjectDetails::ObjectDetails(SystemQuery& query, const db::DatabaseInfo& databaseInfo)
    : m_query(query),
      m_databaseInfo(databaseInfo)
{}

// The skip of 8 covers the seven letters of the keyword and the one character after it: "DEFAULT
// 10" becomes "10".
QString ObjectDetails::cutDefault(const QString& source)
{
    return cutAfterKeyword(source, QStringLiteral("DEFAULT"), 8);
}

// The skip of 6 covers the five letters and one separator: "CHECK (VALUE > 0)" becomes "(VALUE >
// 0)".
QString ObjectDetails::cutCheck(const QString& source)
{
    return cutAfterKeyword(source, QStringLiteral("CHECK"), 6);
}

// The pairs (1, 10) and (0, 4) give "1:10,0:4". An empty list gives an empty string; the square
// brackets are added by the callers.
QString ObjectDetails::boundsText(const QList<QPair<int, int>>& bounds)
{
    QStringList parts;
    for (const auto& pair : bounds)
        parts << QStringLiteral("%1:%2").arg(pair.first).arg(pair.second);
    return parts.join(QLatin1Char(','));
}

// Shared by both GetDomainInfo overloads. The flag tells the caller whether dcDescription exists
// in the result, and it is set even when no row is found.
QueryRows ObjectDetails::domainRows(const QString& domainName, bool& descriptionSelected)
{
    descriptionSelected = !DescriptionColumn.isEmpty();
    return m_query.select(SystemQuery::fill(MetadataSql::DomainInfo, domainDescriptionColumn()), {domainName});
}

void ObjectDetails::GetDomainInfo(const QString& domainName, QStringList& list)
{
    list.clear();
    bool descriptionSelected = false;
    const QueryRows rows = domainRows(domainName, descriptionSelected);
    if (rows.empty())
        return;
    const int fieldType = int(rows.number(0, dcType));
    list << labelLine("lc_Type",
                      IBUtils::GetSQLTypeName(m_databaseInfo, fieldType, int(rows.number(0, dcSubType)),
                                              int(rows.number(0, dcLength)), int(rows.number(0, dcPrecision)),
                                              int(rows.number(0, dcCharLength)), int(rows.number(0, dcScale))));
    // A domain that is not an array also returns a row, so the dimension count decides whether the
    // bounds mean anything.
    if (rows.number(0, dcDimensions) > 0)
        list << labelLine("lc_Array",
                          QLatin1Char('[') + boundsText(boundsOf(rows, dcLower, dcUpper)) + QLatin1Char(']'));
    list << labelLine("lc_NotNull", boolText(rows.number(0, dcNullFlag)));
    const QString defaultText = cutDefault(rows.text(0, dcDefault));
    if (!defaultText.isEmpty())
        list << labelLine("lc_Default", defaultText);
    // Segment length applies to blobs only, and collation is shown for the other character types
    // only.
    if (isCharacterType(fieldType)) {
        list << labelLine("lc_Charset", rows.text(0, dcCharset));
        if (fieldType == blobType)
            list << labelLine("lc_SegLen", rows.number(0, dcSegment));
        else
            list << labelLine("lc_Collation", rows.text(0, dcCollation));
    }
    const QString check = cutCheck(rows.text(0, dcValidation));
    if (!check.isEmpty())
        list << labelLine("lc_Validation", check);
    if (descriptionSelected)
        list << labelLine("lc_Description", rows.text(0, dcDescription));
}

// Unlike the list overload, this one doesn't reset its target. An unknown domain leaves info
// untouched, and bounds, description, default and check are written only when present, so callers
// should pass a freshly built TDomainInfo.
void ObjectDetails::GetDomainInfo(const QString& domainName, TDomainInfo& info)
{
    bool descriptionSelected = false;
    const QueryRows rows = domainRows(domainName, descriptionSelected);
    if (rows.empty())
        return;
    info.Name = domainName;
    if (rows.number(0, dcDimensions) > 0)
        info.ArrayBounds = boundsOf(rows, dcLower, dcUpper);
    info.SQLTyp = int(rows.number(0, dcType));
    // Asks for the type in separate parts rather than as finished text, so that name, blob
    // subtype, length and scale can each be stored on their own.
    const SQLTypeInfo type = IBUtils::GetSQLTypeInfo(m_databaseInfo, info.SQLTyp, int(rows.number(0, dcSubType)),
                                                     int(rows.number(0, dcLength)), int(rows.number(0, dcPrecision)),
                                                     int(rows.number(0, dcCharLength)), int(rows.number(0, dcScale)));
    info.Typ = type.baseName;
    info.SubType = type.blobSubType;
    info.Length = type.length;
    info.Scale = type.scale;
    info.Segment = int(rows.number(0, dcSegment));
    info.NullFlag = rows.number(0, dcNullFlag) != 0;
    info.Charset = rows.text(0, dcCharset);
    info.Collate = rows.text(0, dcCollation);
    if (descriptionSelected)
        info.Description = rows.text(0, dcDescription);
    const QString defaultText = cutDefault(rows.text(0, dcDefault));
    if (!defaultText.isEmpty())
        info.Default = defaultText;
    const QString check = cutCheck(rows.text(0, dcValidation));
    if (!check.isEmpty())
        info.Check = check;
}

void ObjectDetails::GetFieldInfo(const QString& relation, const QString& fieldName, QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::FieldInfo), {relation, fieldName});
    if (rows.empty())
        return;
    // The first occurrence of a duplicated column name is the column's own
    // (f.): its null flag and default, not the domain's.
    const int fieldType = int(rows.number(0, fcType));
    list << labelLine("lc_Type",
                      IBUtils::GetSQLTypeName(m_databaseInfo, fieldType, int(rows.number(0, fcSubType)),
                                              int(rows.number(0, fcLength)), int(rows.number(0, fcPrecision)),
                                              int(rows.number(0, fcCharLength)), int(rows.number(0, fcScale))));
    if (rows.number(0, fcDimensions) > 0)
        list << labelLine("lc_Array",
                          QLatin1Char('[') + boundsText(boundsOf(rows, fcLower, fcUpper)) + QLatin1Char(']'));
    list << labelLine("lc_Domain", rows.text(0, fcSource));
    list << labelLine("lc_NotNull", boolText(rows.number(0, fcNullFlag)));
    const QString defaultText = cutDefault(rows.text(0, fcDefault));
    if (!defaultText.isEmpty())
        list << labelLine("lc_Default", defaultText);
    // The expression is shown as stored: it is neither stripped of a keyword nor cut to
    // maximumCutLength.
    const QString computed = rows.text(0, fcComputed);
    if (!computed.isEmpty())
        list << labelLine("lc_ComputedBy", computed);
    if (isCharacterType(fieldType)) {
        list << labelLine("lc_Charset", rows.text(0, fcCharset));
        if (fieldType == blobType)
            list << labelLine("lc_SegLen", rows.number(0, fcSegment));
        else
            list << labelLine("lc_Collation", rows.text(0, fcCollation));
    }
    // Key membership is not part of the field statement, so the table's primary key is read
    // separately, one row for each key column. Column 2 is compared with the field name, and
    // column 0 of the matching row is shown.
    const QueryRows key = m_query.select(QString::fromLatin1(MetadataSql::PrimaryKeyOfTable), {relation});
    for (size_t row = 0; row < key.rows.size(); ++row) {
        if (key.text(row, 2) == fieldName) {
            list << labelLine("lc_Primary", key.text(row, 0));
            // One match is enough; going on could only repeat the line.
            break;
        }
    }
}

void ObjectDetails::GetIndexInfo(const QString& relation, const QString& indexName, QStringList& list)
{
    list.clear();
    const QueryRows rows =
        m_query.select(SystemQuery::fill(MetadataSql::IndexInfo, DescriptionColumn), {relation, indexName});
    if (rows.empty())
        return;
    list << labelLine("lc_Unique", boolText(rows.number(0, 2)));
    // The stored flag marks an inactive index, so the answer is turned round. Both 1 and -1 give
    // "False", while 0 or any other value, such as 3, gives "True".
    list << labelLine("lc_Active", boolText(std::llabs(rows.number(0, 3)) == 1 ? 0 : 1));
    list << labelLine("lc_Desc", boolText(rows.number(0, 4)));
}

void ObjectDetails::GetForeignInfo(const QString& relation, const QString& constraintName, QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::ForeignInfo), {relation, constraintName});
    if (rows.empty())
        return;
    // A key over several columns shows its first column pair.
    list << labelLine("lc_OnField", rows.text(0, QStringLiteral("ONFIELD")));
    list << labelLine("lc_ForTable", rows.text(0, QStringLiteral("FK_TABLE")));
    list << labelLine("lc_ForField", rows.text(0, QStringLiteral("FK_FIELD")));
    // The two rules are read by position, unlike the names above, so moving columns in the
    // statement affects them.
    list << labelLine("lc_UpdateRule", rows.text(0, 4));
    list << labelLine("lc_DeleteRule", rows.text(0, 5));
}

// Serves primary keys and unique constraints, which differ only in their statement. Both
// statements must therefore deliver the column name at position 2. A key over A and B gives one
// line ending in "A,B", in row order.
void ObjectDetails::keyColumnsLine(const char* sql, const QString& relation, const QString& constraintName,
                                   QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(sql), {relation, constraintName});
    if (rows.empty())
        return;
    QStringList columns;
    for (size_t row = 0; row < rows.rows.size(); ++row)
        columns << rows.text(row, 2);
    list << labelLine("lc_OnField", columns.join(QLatin1Char(',')));
}

void ObjectDetails::GetPKInfo(const QString& relation, const QString& constraintName, QStringList& list)
{
    keyColumnsLine(MetadataSql::PKInfo, relation, constraintName, list);
}

void ObjectDetails::GetUniqueInfo(const QString& relation, const QString& constraintName, QStringList& list)
{
    keyColumnsLine(MetadataSql::UniqueInfo, relation, constraintName, list);
}

void ObjectDetails::GetCheckInfo(const QString& relation, const QString& constraintName, QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::CheckInfo), {relation, constraintName});
    // Only the first row is used, so further rows for the same constraint add nothing to the list.
    if (!rows.empty())
        list << labelLine("lc_OnField", rows.text(0, 3));
}

void ObjectDetails::GetTriggerInfo(const QString& triggerName, QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::TriggerInfo), {triggerName});
    if (rows.empty())
        return;
    list << labelLine("lc_RelationName", rows.text(0, 2));
    list << labelLine("lc_Sequence", rows.number(0, 3));
    list << labelLine("lc_Type", TriggerTypes::GetTriggerTypeText(rows.number(0, 4)));
    // The stored flag means inactive, so 0 shows "True". Here any other value counts as inactive,
    // which is a stricter test than the one for indexes.
    list << labelLine("lc_Active", boolText(rows.number(0, 5) == 0 ? 1 : 0));
}

void ObjectDetails::GetFileInfo(const QString& fileName, QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::FileInfo), {fileName});
    // A row without a file name is treated like no row at all, and the list stays empty.
    if (rows.empty() || rows.text(0, QStringLiteral("RDB$FILE_NAME")).isEmpty())
        return;
    // Non-zero flags mark a shadow file, for which only the shadow number is listed. Length, start
    // page and sequence follow for files whose flags are 0.
    if (rows.number(0, QStringLiteral("RDB$FILE_FLAGS")) != 0) {
        list << labelLine("lc_Number", rows.number(0, QStringLiteral("RDB$SHADOW_NUMBER")));
        return;
    }
    list << labelLine("lc_Len", rows.number(0, QStringLiteral("RDB$FILE_LENGTH")));
    list << labelLine("lc_StartAtPage", rows.number(0, QStringLiteral("RDB$FILE_START")));
    list << labelLine("lc_Sequence", rows.number(0, QStringLiteral("RDB$FILE_SEQUENCE")));
}

void ObjectDetails::GetProcParams(const QString& procedureName, QStringList& list)
{
    list.clear();
    // The statement has a slot for a description column; filling it with an empty string leaves
    // that column out.
    const QueryRows rows = m_query.select(SystemQuery::fill(MetadataSql::ProcParams, QString()), {procedureName});
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        // A procedure without parameters still gives one row from the outer join.
        if (rows.isNull(row, 2))
            continue;
        // GetSQLTypeName takes type, subtype, length, precision, character length and scale, while
        // the columns come in a different order. Check each index against its parameter when
        // editing.
        QString type = IBUtils::GetSQLTypeName(m_databaseInfo, int(rows.number(row, 5)), int(rows.number(row, 8)),
                                               int(rows.number(row, 6)), int(rows.number(row, 9)),
                                               int(rows.number(row, 15)), int(rows.number(row, 7)));
        // The mark goes before the type and not the name, so an output parameter TOTAL reads
        // "TOTAL=OUT INTEGER".
        if (rows.number(row, 3) == 1)
            type.prepend(QStringLiteral("OUT "));
        list << rows.text(row, 2) + QLatin1Char('=') + type;
    }
}

void ObjectDetails::GetFuncParams(const QString& functionName, QStringList& list)
{
    // Positions in the function statement. Columns 6 to 10 hold the argument's own type, and those
    // from 12 on hold the type of its source field; the entries without a value count on from
    // there, up to 17 for sourceCharLength.
    enum {
        returnArgument = 3,
        position = 4,
        type = 6,
        scale = 7,
        length = 8,
        subType = 9,
        precision = 10,
        argumentName = 11,
        sourceType = 12,
        sourceScale,
        sourceLength,
        sourceSubType,
        sourcePrecision,
        sourceCharLength
    };
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::FuncParams), {functionName});
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        // A null position means the row describes no argument, so it yields no line.
        if (rows.isNull(row, position))
            continue;
        QString typeText;
        if (!rows.isNull(row, type)) {
            // A declared external function's argument carries its type itself;
            // its length is its character length.
            typeText =
                IBUtils::GetSQLTypeName(m_databaseInfo, int(rows.number(row, type)), int(rows.number(row, subType)),
                                        int(rows.number(row, length)), int(rows.number(row, precision)),
                                        int(rows.number(row, length)), int(rows.number(row, scale)));
        } else {
            // With no type of its own, the argument takes it from the source field, which also has
            // a separate character length.
            typeText = IBUtils::GetSQLTypeName(
                m_databaseInfo, int(rows.number(row, sourceType)), int(rows.number(row, sourceSubType)),
                int(rows.number(row, sourceLength)), int(rows.number(row, sourcePrecision)),
                int(rows.number(row, sourceCharLength)), int(rows.number(row, sourceScale)));
        }
        // The function names the position of its return value, and the argument at that position
        // is marked as output. With return position 0, an unnamed INTEGER argument at position 0
        // becomes "ARG0=OUT INTEGER".
        const qint64 argumentPosition = rows.number(row, position);
        if (argumentPosition == rows.number(row, returnArgument))
            typeText.prepend(QStringLiteral("OUT "));
        const QString name = rows.text(row, argumentName);
        // Arguments can lack a name, so the position stands in for it and keeps the text before
        // the equals sign filled.
        const QString label = name.isEmpty() ? QStringLiteral("ARG%1").arg(argumentPosition) : name;
        list << label + QLatin1Char('=') + typeText;
    }
}

} // namespace wyn
