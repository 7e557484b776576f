/*
 * Turns rows of the RDB$ system tables into CREATE DOMAIN, CREATE TABLE, CREATE INDEX and ALTER
 * TABLE statements, appended to the script through m_context. An Emit method chooses its query by
 * whether it got a name and what that name stands for, reads the rows and writes them in query
 * order. EmitTables reads columns, keys and NOT NULL names up front, cuts the columns into one
 * range per table and passes each range to emitTable, which builds it column by column with
 * columnEntry. The NOT NULL names are shared through m_notNullNames, so they must be loaded before
 * a table is written. Foreign keys and checks are statements of their own, which lets the caller
 * place them after the tables.
 */
#include "admintool/extract/table_ddl_writer.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_context.h"
#include "admintool/extract/type_texts.h"

#include "platform/db/sql_quoting.h"

#include <QRegularExpression>

#include <algorithm>

namespace wyn {

namespace {

// Breaks inside an entry use the same characters that TQIBExtract::text() puts between entries.
const QString crlf = QStringLiteral("\r\n");

// The columns of every table in one query; the Firebird 3 columns (identity,
// temporary tables) read as NULL on older structures.
QString tableColumnsSql(bool firebird3, bool oneTable)
{
    // The generator join in %4 is there for the identity start value and is left out on older
    // structures. For one table %5 tests the name alone, so a system table asked for by name is
    // read too. EmitTables relies on the ORDER BY: it takes neighbouring rows with the same
    // relation name as one table.
    QString sql =
        QStringLiteral(
            "SELECT REL.RDB$RELATION_NAME, REL.RDB$OWNER_NAME, REL.RDB$EXTERNAL_FILE, REL.RDB$SYSTEM_FLAG, "
            "%1 AS RELATION_TYPE, "
            "RFR.RDB$FIELD_NAME, RFR.RDB$DEFAULT_SOURCE, RFR.RDB$NULL_FLAG, RFR.RDB$COLLATION_ID, "
            "%2 AS IDENTITY_TYPE, %3 AS IDENTITY_START, "
            "FLD.RDB$FIELD_NAME AS DOMAIN_NAME, FLD.RDB$COLLATION_ID AS DOMAIN_COLLATION_ID, FLD.RDB$FIELD_TYPE, "
            "FLD.RDB$FIELD_SCALE, FLD.RDB$FIELD_SUB_TYPE, FLD.RDB$FIELD_PRECISION, FLD.RDB$CHARACTER_LENGTH, "
            "FLD.RDB$FIELD_LENGTH, FLD.RDB$CHARACTER_SET_ID, FLD.RDB$DIMENSIONS, FLD.RDB$SEGMENT_LENGTH, "
            "IIF(FLD.RDB$COMPUTED_BLR IS NULL, 0, 1) AS IS_COMPUTED, FLD.RDB$COMPUTED_SOURCE "
            "FROM RDB$RELATIONS REL JOIN RDB$RELATION_FIELDS RFR ON   RFR.RDB$RELATION_NAME = REL.RDB$RELATION_NAME "
            "JOIN RDB$FIELDS FLD ON   RFR.RDB$FIELD_SOURCE = FLD.RDB$FIELD_NAME %4 "
            "WHERE %5 ORDER BY REL.RDB$RELATION_NAME, RFR.RDB$FIELD_POSITION, RFR.RDB$FIELD_NAME")
            .arg(firebird3 ? QStringLiteral("REL.RDB$RELATION_TYPE") : QStringLiteral("CAST(NULL AS SMALLINT)"),
                 firebird3 ? QStringLiteral("RFR.RDB$IDENTITY_TYPE") : QStringLiteral("CAST(NULL AS SMALLINT)"),
                 firebird3 ? QStringLiteral("GEN.RDB$INITIAL_VALUE") : QStringLiteral("CAST(NULL AS BIGINT)"),
                 firebird3
                     ? QStringLiteral("LEFT JOIN RDB$GENERATORS GEN ON GEN.RDB$GENERATOR_NAME = RFR.RDB$GENERATOR_NAME")
                     : QString(),
                 oneTable ? QStringLiteral("REL.RDB$RELATION_NAME = :TABLE_NAME")
                          : QStringLiteral("(REL.RDB$SYSTEM_FLAG <> 1 OR REL.RDB$SYSTEM_FLAG IS NULL) AND   "
                                           "REL.RDB$VIEW_BLR IS NULL"));
    return sql;
}

// Reads the constraints that are written inside CREATE TABLE; foreign keys and checks are left to
// EmitForeignKeys and EmitChecks.
QString keysSql(bool oneTable)
{
    return QStringLiteral(
               "SELECT RELC.RDB$RELATION_NAME, RELC.RDB$CONSTRAINT_NAME, RELC.RDB$CONSTRAINT_TYPE, RELC.RDB$INDEX_NAME "
               "FROM RDB$RELATION_CONSTRAINTS RELC WHERE   (RELC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' OR   "
               "RELC.RDB$CONSTRAINT_TYPE = 'UNIQUE') %1 ORDER BY RELC.RDB$RELATION_NAME, RELC.RDB$CONSTRAINT_NAME")
        .arg(oneTable ? QStringLiteral("AND   RELC.RDB$RELATION_NAME = :TABLE_NAME") : QString());
}

// The join to RDB$CHECK_CONSTRAINTS is what ties a constraint to its column, as
// RDB$RELATION_CONSTRAINTS names just the table.
QString notNullSql(bool oneTable)
{
    return QStringLiteral(
               "SELECT RCO.RDB$CONSTRAINT_NAME, RCO.RDB$RELATION_NAME, CON.RDB$TRIGGER_NAME "
               "FROM RDB$RELATION_CONSTRAINTS RCO, RDB$CHECK_CONSTRAINTS CON WHERE   "
               "CON.RDB$CONSTRAINT_NAME = RCO.RDB$CONSTRAINT_NAME AND   RCO.RDB$CONSTRAINT_TYPE = 'NOT NULL' %1 "
               "ORDER BY RCO.RDB$RELATION_NAME, RCO.RDB$CONSTRAINT_NAME")
        .arg(oneTable ? QStringLiteral("AND   RCO.RDB$RELATION_NAME = :TABLE_NAME") : QString());
}

// Shared by the three queries of EmitDomains, so that domainTypeText finds the same columns
// whichever of them ran. A query that uses the list must give RDB$FIELDS the alias FLD.
const char* const domainColumns =
    "FLD.RDB$FIELD_NAME, FLD.RDB$FIELD_TYPE, FLD.RDB$FIELD_SCALE, FLD.RDB$FIELD_SUB_TYPE, FLD.RDB$FIELD_PRECISION, "
    "FLD.RDB$CHARACTER_LENGTH, FLD.RDB$FIELD_LENGTH, FLD.RDB$CHARACTER_SET_ID, FLD.RDB$DIMENSIONS, "
    "FLD.RDB$DEFAULT_SOURCE, FLD.RDB$VALIDATION_SOURCE, FLD.RDB$NULL_FLAG, FLD.RDB$COLLATION_ID, "
    "FLD.RDB$SEGMENT_LENGTH, FLD.RDB$SYSTEM_FLAG";

// NOT EXISTS leaves out the indices that belong to constraints: the server makes those again with
// the constraint, and a CREATE INDEX for them would add a second one. The place %1 takes a further
// condition that begins with AND, or nothing.
const char* const indexSelect =
    "SELECT IDX.RDB$RELATION_NAME, IDX.RDB$INDEX_NAME, IDX.RDB$UNIQUE_FLAG,        IDX.RDB$INDEX_TYPE, "
    "IDX.RDB$INDEX_INACTIVE, IDX.RDB$EXPRESSION_SOURCE FROM RDB$INDICES IDX JOIN RDB$RELATIONS RELC ON   "
    "IDX.RDB$RELATION_NAME = RELC.RDB$RELATION_NAME WHERE (RELC.RDB$SYSTEM_FLAG <> 1 OR RELC.RDB$SYSTEM_FLAG IS NULL) "
    "%1 "
    "AND   NOT EXISTS (SELECT * FROM RDB$RELATION_CONSTRAINTS RC     WHERE RC.RDB$INDEX_NAME = IDX.RDB$INDEX_NAME) "
    "ORDER BY IDX.RDB$RELATION_NAME, IDX.RDB$INDEX_NAME";

// RELC1 is the referring side, RELC2 the primary or unique key it refers to; the index name of
// each leads to its columns. The place %1 comes right after WHERE, so a condition put there has to
// end with AND.
const char* const foreignKeySelect =
    "SELECT REFC.RDB$UPDATE_RULE REFC_UPDATE_RULE, REFC.RDB$DELETE_RULE REFC_DELETE_RULE,   "
    "RELC1.RDB$RELATION_NAME RELC1_RELATION_NAME, RELC2.RDB$RELATION_NAME RELC2_RELATION_NAME,   "
    "RELC1.RDB$INDEX_NAME RELC1_INDEX_NAME, RELC1.RDB$CONSTRAINT_NAME RELC1_CONSTRAINT_NAME,   "
    "RELC2.RDB$INDEX_NAME RELC2_INDEX_NAME FROM RDB$REF_CONSTRAINTS REFC, RDB$RELATION_CONSTRAINTS RELC1,      "
    "RDB$RELATION_CONSTRAINTS RELC2 WHERE %1  RELC1.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND   "
    "REFC.RDB$CONST_NAME_UQ = RELC2.RDB$CONSTRAINT_NAME AND   REFC.RDB$CONSTRAINT_NAME = RELC1.RDB$CONSTRAINT_NAME AND "
    "  "
    "(RELC2.RDB$CONSTRAINT_TYPE = 'UNIQUE' OR     RELC2.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') "
    "ORDER BY RELC1.RDB$RELATION_NAME, RELC1.RDB$CONSTRAINT_NAME";

// The server keeps a CHECK as two triggers with the same source, one before insert and one before
// update. Type 1, before insert, picks one of the two, so that the check is not written twice.
const char* const checkSelect =
    "SELECT TRG.RDB$RELATION_NAME, TRG.RDB$TRIGGER_SOURCE, CHK.RDB$CONSTRAINT_NAME "
    "FROM RDB$TRIGGERS TRG JOIN RDB$CHECK_CONSTRAINTS CHK ON   TRG.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME WHERE %1  "
    "TRG.RDB$TRIGGER_TYPE = 1 AND   EXISTS (SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS RELC WHERE     "
    "CHK.RDB$CONSTRAINT_NAME = RELC.RDB$CONSTRAINT_NAME) ORDER BY CHK.RDB$CONSTRAINT_NAME";

bool isGeneratedName(const QString& name)
{
    // INTEG_12 is such a name. The statements leave it out and the server numbers the constraint
    // afresh; written out, it could clash with a number the target database has already given.
    return name.startsWith(QStringLiteral("INTEG"));
}

// RDB$ followed by a digit: the domain the server made for a column's own type.
bool isColumnDomain(const QString& domainName)
{
    // The size test keeps at(4) within the string. RDB$12 passes, while RDB$OWNER_NAME does not,
    // because its fifth character is a letter.
    return domainName.size() > 4 && domainName.startsWith(QStringLiteral("RDB$")) && domainName.at(4).isDigit();
}

bool isCharacterType(qint64 fieldType)
{
    return fieldType == TypeTexts::Char || fieldType == TypeTexts::Varchar;
}

QString computedSourceText(const QString& source)
{
    if (source.startsWith(QLatin1Char('(')))
        return source;
    return QStringLiteral("/* ") + source + QStringLiteral(" */");
}

// The computed source with the collation applied to the whole expression,
// unless it already ends with that very COLLATE (a script written here and
// replayed), so that extracting again gives the same text.
QString collatedSource(const QString& source, const QString& collate)
{
    // Takes the bare name out of the clause: " COLLATE UNICODE_CI" is trimmed, loses the word
    // COLLATE and is trimmed again, which leaves UNICODE_CI.
    const QString name = collate.trimmed().mid(QStringLiteral("COLLATE").size()).trimmed();
    // The name is escaped because an identifier may hold characters such as $ that mean something
    // else in a pattern. The quotes around it are optional, and the closing parenthesis must be
    // the last thing in the source.
    const QRegularExpression endsCollated(
        QStringLiteral("\\bCOLLATE\\s+\"?%1\"?\\s*\\)\\s*$").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    if (endsCollated.match(source).hasMatch())
        return source;
    // With UNICODE_CI, (A || B) becomes ((A || B) COLLATE UNICODE_CI). When that text is read back
    // from the catalogue, the pattern above matches and it is returned unchanged, so the
    // parentheses do not pile up.
    return QLatin1Char('(') + source + collate + QLatin1Char(')');
}

} // namespace

// An empty name stands for the user tables of the whole database, and the queries then have no
// TABLE_NAME parameter to fill. A name that matches no relation gives no rows and writes nothing.
void TableDdlWriter::EmitTables(const QString& tableName)
{
    const bool oneTable = !tableName.isEmpty();
    QVariantMap params;
    if (oneTable)
        params.insert(QStringLiteral("TABLE_NAME"), tableName);
    const CatalogueRows columns = m_context.read(tableColumnsSql(m_context.hasFirebird3Catalogue(), oneTable), params);
    const CatalogueRows keys = m_context.read(keysSql(oneTable), params);
    loadNotNullConstraints(tableName);
    // Rows first to end - 1 belong to one table. With three rows of A followed by one of B, the
    // ranges are 0 to 3 and then 3 to 4.
    int first = 0;
    while (first < columns.size()) {
        const QString relation = columns.row(first).text("RDB$RELATION_NAME");
        int end = first + 1;
        while (end < columns.size() && columns.row(end).text("RDB$RELATION_NAME") == relation)
            ++end;
        emitTable(columns, first, end, keys);
        first = end;
    }
}

void TableDdlWriter::loadNotNullConstraints(const QString& tableName)
{
    // Names are appended to the lists below, so without this clearing a second extraction would
    // hold them twice. The key joins table and column with a dot, as in ORDERS.CODE, and
    // notNullText must build it the same way.
    m_notNullNames.clear();
    QVariantMap params;
    if (!tableName.isEmpty())
        params.insert(QStringLiteral("TABLE_NAME"), tableName);
    const CatalogueRows rows = m_context.read(notNullSql(!tableName.isEmpty()), params);
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        // The trigger name of a NOT NULL constraint holds the column's name.
        m_notNullNames[row.text("RDB$RELATION_NAME") + QLatin1Char('.') + row.text("RDB$TRIGGER_NAME")]
            << row.text("RDB$CONSTRAINT_NAME");
    }
}

// The server names unnamed constraints in the order they were made, so their
// names change when a script declares them in another order: the primary key
// comes first, then the unique constraints by their own name or, unnamed, by
// their first column, so that a replayed table extracts as the original.
std::vector<int> TableDdlWriter::tableKeysInOrder(const CatalogueRows& keys, const QString& tableName)
{
    // The field row is the position in keys, which is what the caller gets back; the other two
    // serve the sorting.
    struct KeyOrder {
        int row;
        bool primary;
        QString sortName;
    };
    std::vector<KeyOrder> order;
    for (int index = 0; index < keys.size(); ++index) {
        const auto key = keys.row(index);
        // When the whole database is extracted, keys holds the constraints of other tables as
        // well.
        if (key.text("RDB$RELATION_NAME") != tableName)
            continue;
        const QString name = key.text("RDB$CONSTRAINT_NAME");
        const QStringList columns = m_context.indexColumnNames(key.text("RDB$INDEX_NAME"));
        // A key named INTEG_7 on the column CODE sorts as CODE, while one named UQ_NAME sorts
        // under its own name, so a renumbered INTEG name does not move it.
        order.push_back({index, key.text("RDB$CONSTRAINT_TYPE").startsWith(QStringLiteral("PRIMARY")),
                         isGeneratedName(name) ? (columns.isEmpty() ? QString() : columns.first()) : name});
    }
    // Stable, so that keys with equal sort names, such as two unnamed ones that start with the
    // same column, stay in the order of the query.
    std::stable_sort(order.begin(), order.end(), [](const KeyOrder& left, const KeyOrder& right) {
        if (left.primary != right.primary)
            return left.primary;
        return left.sortName < right.sortName;
    });
    std::vector<int> rows;
    for (const KeyOrder& key : order)
        rows.push_back(key.row);
    return rows;
}

void TableDdlWriter::emitTable(const CatalogueRows& columns, int first, int end, const CatalogueRows& keys)
{
    // The facts about the table are repeated on each of its rows, so the first one serves for the
    // heading. The range must therefore hold at least one row.
    const auto head = columns.row(first);
    const QString tableName = head.text("RDB$RELATION_NAME");
    const QString owner = head.text("RDB$OWNER_NAME");
    if (!owner.isEmpty())
        m_context.append(QStringLiteral("%1/* Table: %2, Owner: %3 */%1").arg(crlf, tableName, owner));
    // Types 4 and 5 are the global temporary tables; the same number decides at the end whether
    // rows are preserved or deleted on commit.
    const qint64 relationType = head.number("RELATION_TYPE");
    const bool temporary = relationType == 4 || relationType == 5;
    m_context.append(
        (temporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE %1 ") : QStringLiteral("CREATE TABLE %1 "))
            .arg(m_context.ident(tableName)));
    // The clause has to stand between the table name and the column list. The path is data, so it
    // is written as a string literal, not as an identifier.
    if (!head.isNull("RDB$EXTERNAL_FILE"))
        m_context.append(QStringLiteral("EXTERNAL FILE %1 ").arg(db::quoteLiteral(head.text("RDB$EXTERNAL_FILE"))));
    m_context.append(QStringLiteral("("));
    bool collationFlag = false;
    for (int index = first; index < end; ++index) {
        // A comma goes after each column but the last, because it is not yet known here whether a
        // key follows.
        QString entry = columnEntry(columns, index, collationFlag);
        if (index + 1 < end)
            entry += QLatin1Char(',');
        m_context.append(entry);
    }
    for (int index : tableKeysInOrder(keys, tableName)) {
        const auto key = keys.row(index);
        // The missing comma is added to the entry already in the script, be it the last column or
        // the previous key. Nothing else may be appended between those entries, or the comma would
        // land on the wrong one.
        m_context.items().last() += QLatin1Char(',');
        const QString name = key.text("RDB$CONSTRAINT_NAME");
        // A key on ID named PK_ORDERS gives "CONSTRAINT PK_ORDERS PRIMARY KEY (ID)"; a generated
        // name leaves the clause alone, and the server names the constraint.
        QString entry = isGeneratedName(name) ? QString() : QStringLiteral("CONSTRAINT ") + m_context.ident(name);
        const QString type = key.text("RDB$CONSTRAINT_TYPE");
        // The catalogue ties a key to its columns through its index, so the column list is looked
        // up by index name.
        const QString indexColumns = m_context.indexColumns(key.text("RDB$INDEX_NAME"));
        if (type.startsWith(QStringLiteral("PRIMARY")))
            entry += QStringLiteral(" PRIMARY KEY (%1)").arg(indexColumns);
        else if (type.startsWith(QStringLiteral("UNIQUE")))
            entry += QStringLiteral(" UNIQUE (%1)").arg(indexColumns);
        m_context.append(entry);
    }
    if (relationType == 4)
        m_context.append(QStringLiteral(") ON COMMIT PRESERVE ROWS;"));
    else if (relationType == 5)
        m_context.append(QStringLiteral(") ON COMMIT DELETE ROWS;"));
    else
        m_context.append(QStringLiteral(");"));
}

// The type name with its precision and scale, and the length of a character type.
QString TableDdlWriter::typeAndLengthText(const CatalogueRows& columns, int index)
{
    const auto column = columns.row(index);
    const qint64 fieldType = column.number("RDB$FIELD_TYPE");
    const int subType = int(column.number("RDB$FIELD_SUB_TYPE"));
    // The precision form needs on-disk structure 10 or later as well as a type, precision and sub
    // type that allow it; numericTypeText gets the combined answer.
    const bool precisionHolds = m_context.odsMajor() >= 10
        && TypeTexts::precisionFormApplies(int(fieldType), !column.isNull("RDB$FIELD_PRECISION"), subType);
    QString text = TypeTexts::numericTypeText(int(fieldType), int(column.number("RDB$FIELD_SCALE")),
                                              int(column.number("RDB$FIELD_PRECISION")), subType, precisionHolds);
    if (isCharacterType(fieldType)) {
        // RDB$FIELD_LENGTH counts bytes, RDB$CHARACTER_LENGTH characters. A VARCHAR(10) in UTF8
        // has 40 and 10, and 10 is the number to write; the bytes serve when the character length
        // is NULL.
        const qint64 length = column.isNull("RDB$CHARACTER_LENGTH") ? column.number("RDB$FIELD_LENGTH")
                                                                    : column.number("RDB$CHARACTER_LENGTH");
        text += QStringLiteral("(%1)").arg(length);
    }
    return text;
}

QString TableDdlWriter::ownTypeText(const CatalogueRows& columns, int index, bool& collationFlag)
{
    const auto column = columns.row(index);
    const qint64 fieldType = column.number("RDB$FIELD_TYPE");
    const int subType = int(column.number("RDB$FIELD_SUB_TYPE"));
    QString text = typeAndLengthText(columns, index);
    // Array bounds are stored under the name of the column's domain, so that name is the one to
    // pass, not the column's.
    if (!column.isNull("RDB$DIMENSIONS"))
        text += m_context.arrayField(column.text("DOMAIN_NAME"));
    if (fieldType == TypeTexts::Blob)
        text += QStringLiteral(" SUB_TYPE ") + TypeTexts::blobSubTypeText(subType)
            + QStringLiteral(" SEGMENT SIZE %1").arg(column.number("RDB$SEGMENT_LENGTH"));
    // Id 0 is the character set NONE, which the second branch handles.
    const qint64 charSetId = column.number("RDB$CHARACTER_SET_ID");
    if ((isCharacterType(fieldType) || fieldType == TypeTexts::Blob) && charSetId != 0) {
        // Asks for the character set without a collation: COLLATE has to come after DEFAULT and
        // NOT NULL, so columnEntry adds it at the end.
        text += m_context.characterSets(int(charSetId), 0, false);
        collationFlag = true;
    } else if (isCharacterType(fieldType) && !column.isNull("RDB$CHARACTER_SET_ID")
               && m_context.hasDefaultCharacterSet()) {
        // Left out, NONE would become the database's default character set.
        text += QStringLiteral(" CHARACTER SET NONE");
    }
    if (!column.isNull("IDENTITY_TYPE")) {
        text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        // A start value of 100 adds " (START WITH 100)"; 0 is left to the plain clause.
        if (column.number("IDENTITY_START") != 0)
            text += QStringLiteral(" (START WITH %1)").arg(column.number("IDENTITY_START"));
    }
    return text;
}

// A computed column replays with the type the server gave it only when the
// type is written: undeclared, the server derives it again, and a text over
// columns without a character set takes the connection's one (and its width).
QString TableDdlWriter::computedTypeText(const CatalogueRows& columns, int index)
{
    const auto column = columns.row(index);
    const qint64 fieldType = column.number("RDB$FIELD_TYPE");
    const int subType = int(column.number("RDB$FIELD_SUB_TYPE"));
    QString text = typeAndLengthText(columns, index);
    if (fieldType == TypeTexts::Blob)
        text += QStringLiteral(" SUB_TYPE ") + TypeTexts::blobSubTypeText(subType);
    // Among the blobs, sub type 1 is text, and a character set has a meaning for that one alone.
    const bool hasCharacterSet = isCharacterType(fieldType) || (fieldType == TypeTexts::Blob && subType == 1);
    if (hasCharacterSet && !column.isNull("RDB$CHARACTER_SET_ID")) {
        // The server takes no COLLATE here: the character set's default one applies.
        const QString characterSet = m_context.characterSetName(int(column.number("RDB$CHARACTER_SET_ID")));
        if (!characterSet.isEmpty())
            text += QStringLiteral(" CHARACTER SET ") + characterSet;
    }
    return text;
}

// " COLLATE name" when a computed text column compares by another collation
// than its character set's default, empty otherwise.
QString TableDdlWriter::computedCollation(const CatalogueRows& columns, int index)
{
    const auto column = columns.row(index);
    const qint64 fieldType = column.number("RDB$FIELD_TYPE");
    const bool hasCharacterSet =
        isCharacterType(fieldType) || (fieldType == TypeTexts::Blob && column.number("RDB$FIELD_SUB_TYPE") == 1);
    // Taken from RDB$FIELDS, where the type of the computed expression is kept, and not from the
    // column's own collation id. The value 0 is the default collation of the character set and
    // needs no clause.
    const qint64 collation = column.number("DOMAIN_COLLATION_ID");
    if (!hasCharacterSet || column.isNull("RDB$CHARACTER_SET_ID") || collation == 0)
        return {};
    return m_context.characterSets(int(column.number("RDB$CHARACTER_SET_ID")), int(collation), true);
}

QString TableDdlWriter::columnEntry(const CatalogueRows& columns, int index, bool& collationFlag)
{
    const auto column = columns.row(index);
    const QString tableName = column.text("RDB$RELATION_NAME");
    const QString columnName = column.text("RDB$FIELD_NAME");
    QString entry = QStringLiteral("  ") + m_context.ident(columnName) + QLatin1Char('\t');
    // A computed column returns from within this block: it takes no DEFAULT, NOT NULL or identity
    // clause, so nothing below applies to it.
    if (column.number("IS_COMPUTED") != 0) {
        const QString source =
            column.isNull("RDB$COMPUTED_SOURCE") ? QString() : computedSourceText(column.text("RDB$COMPUTED_SOURCE"));
        const QString collate = computedCollation(columns, index);
        // A declared type would reset the collation to the character set's
        // default (the server takes no COLLATE beside it), so a column whose
        // text compares by another collation is written without one: the
        // expression, with that collation, gives the type again.
        if (!collate.isEmpty() && source.startsWith(QLatin1Char('(')))
            return entry + QStringLiteral("COMPUTED BY ") + collatedSource(source, collate);
        return entry + computedTypeText(columns, index) + QStringLiteral(" COMPUTED BY ") + source;
    }
    const qint64 fieldType = column.number("RDB$FIELD_TYPE");
    const QString domainName = column.text("DOMAIN_NAME");
    // The flag is the table's, not the domain's. The columns of a system table are thus written
    // with their plain types, although their domains have names like RDB$OWNER_NAME that
    // isColumnDomain does not accept.
    if (isColumnDomain(domainName) || column.number("RDB$SYSTEM_FLAG") == 1) {
        entry += ownTypeText(columns, index, collationFlag);
    } else {
        // Type, length and character set come from the domain, which must exist when the script
        // runs: a whole database writes its domains before the tables, a single table does so when
        // etDomain is asked for.
        entry += m_context.ident(domainName);
        if (isCharacterType(fieldType) && column.number("RDB$COLLATION_ID") != 0)
            collationFlag = true;
    }
    // The stored source already begins with the word DEFAULT, so a space is enough. The clause has
    // to come before NOT NULL and COLLATE.
    if (!column.isNull("RDB$DEFAULT_SOURCE"))
        entry += QLatin1Char(' ') + column.text("RDB$DEFAULT_SOURCE");
    // This is the column's own flag; a NOT NULL that belongs to a domain is written with the
    // domain by domainTypeText.
    if (column.number("RDB$NULL_FLAG") == 1)
        entry += notNullText(tableName, columnName);
    const qint64 charSetId = column.number("RDB$CHARACTER_SET_ID");
    if ((isCharacterType(fieldType) || fieldType == TypeTexts::Blob) && charSetId != 0 && collationFlag) {
        // The column's own COLLATE first: a domain's default (0) must not hide it.
        qint64 collation = column.number("RDB$COLLATION_ID");
        // With 0 on the column and 2 on the domain, 2 is written; with 3 on the column, 3 is
        // written whatever the domain has. If both are 0, no COLLATE is needed.
        if (collation == 0)
            collation = column.number("DOMAIN_COLLATION_ID");
        if (collation != 0)
            entry += m_context.characterSets(int(charSetId), int(collation), true);
    }
    return entry;
}

QString TableDdlWriter::notNullText(const QString& tableName, const QString& columnName)
{
    QString text;
    // A constraint the user named NN_CODE gives " CONSTRAINT NN_CODE NOT NULL". When there is no
    // entry for the column, or just a generated name, the text is a plain " NOT NULL".
    for (const QString& name : m_notNullNames.value(tableName + QLatin1Char('.') + columnName)) {
        if (!isGeneratedName(name))
            text += QStringLiteral(" CONSTRAINT ") + m_context.ident(name);
    }
    return text + QStringLiteral(" NOT NULL");
}

void TableDdlWriter::EmitDomains(const QString& name, bool byTable)
{
    QString sql;
    QVariantMap params;
    const QString columns = QString::fromLatin1(domainColumns);
    // The flag byTable counts only together with a name; an empty name asks for the domains of the
    // whole database whatever the flag says.
    if (name.isEmpty()) {
        sql = QStringLiteral("select %1 from RDB$FIELDS FLD order BY FLD.RDB$FIELD_NAME").arg(columns);
    } else if (byTable) {
        // DISTINCT because several columns of a table may share one domain, which the join would
        // otherwise return once per column.
        sql = QStringLiteral("SELECT distinct %1 FROM RDB$FIELDS FLD JOIN RDB$RELATION_FIELDS RFR ON   "
                             "RFR.RDB$FIELD_SOURCE = FLD.RDB$FIELD_NAME WHERE RFR.RDB$RELATION_NAME = :TABLE_NAME "
                             "ORDER BY FLD.RDB$FIELD_NAME")
                  .arg(columns);
        params.insert(QStringLiteral("TABLE_NAME"), name);
    } else {
        sql = QStringLiteral("SELECT %1 FROM RDB$FIELDS FLD WHERE FLD.RDB$FIELD_NAME = :DomainName "
                             "ORDER BY FLD.RDB$FIELD_NAME")
                  .arg(columns);
        params.insert(QStringLiteral("DomainName"), name);
    }
    const CatalogueRows domains = m_context.read(sql, params);
    bool headingWritten = false;
    for (int index = 0; index < domains.size(); ++index) {
        const auto domain = domains.row(index);
        const QString domainName = domain.text("RDB$FIELD_NAME");
        // A whole database replays only without the server's own domains:
        // system domains exist in every database, column domains come back
        // with their tables.
        if (name.isEmpty() && (domain.number("RDB$SYSTEM_FLAG") != 0 || isColumnDomain(domainName)))
            continue;
        // Written at the first domain that passes the filter, not at the first row, which may have
        // been skipped. A database without user domains gets no heading.
        if (!headingWritten) {
            m_context.append(QStringLiteral("/* Domain definitions */"));
            headingWritten = true;
        }
        m_context.append(
            QStringLiteral("CREATE DOMAIN %1 AS %2;").arg(m_context.ident(domainName), domainTypeText(domains, index)));
    }
}

QString TableDdlWriter::domainTypeText(const CatalogueRows& domains, int index)
{
    const auto domain = domains.row(index);
    const qint64 fieldType = domain.number("RDB$FIELD_TYPE");
    const int subType = int(domain.number("RDB$FIELD_SUB_TYPE"));
    // Unlike for table columns, the SQL dialect must be 3 as well before a domain is written in
    // the precision form.
    const bool precisionHolds = m_context.odsMajor() >= 10 && m_context.sqlDialect() >= 3
        && TypeTexts::precisionFormApplies(int(fieldType), !domain.isNull("RDB$FIELD_PRECISION"), subType);
    QString text = TypeTexts::numericTypeText(int(fieldType), int(domain.number("RDB$FIELD_SCALE")),
                                              int(domain.number("RDB$FIELD_PRECISION")), subType, precisionHolds);
    if (fieldType == TypeTexts::Blob) {
        text += QStringLiteral(" SUB_TYPE ") + TypeTexts::blobSubTypeText(subType)
            + QStringLiteral(" SEGMENT SIZE %1").arg(domain.number("RDB$SEGMENT_LENGTH"));
    } else if (isCharacterType(fieldType)) {
        // The length in characters, as in typeAndLengthText, with the bytes as the fallback when
        // it is NULL.
        const qint64 length = domain.isNull("RDB$CHARACTER_LENGTH") ? domain.number("RDB$FIELD_LENGTH")
                                                                    : domain.number("RDB$CHARACTER_LENGTH");
        text += QStringLiteral("(%1)").arg(length);
    }
    if (!domain.isNull("RDB$CHARACTER_SET_ID"))
        text += m_context.characterSets(int(domain.number("RDB$CHARACTER_SET_ID")), 0, false);
    if (isCharacterType(fieldType) && !domain.isNull("RDB$CHARACTER_SET_ID")
        && domain.number("RDB$CHARACTER_SET_ID") == 0 && m_context.hasDefaultCharacterSet())
        text += QStringLiteral(" CHARACTER SET NONE"); // left out, it would become the default one
    if (!domain.isNull("RDB$DIMENSIONS"))
        text += m_context.arrayField(domain.text("RDB$FIELD_NAME"));
    if (!domain.isNull("RDB$DEFAULT_SOURCE"))
        text += crlf + QStringLiteral("\t ") + domain.text("RDB$DEFAULT_SOURCE");
    if (!domain.isNull("RDB$VALIDATION_SOURCE")) {
        const QString source = domain.text("RDB$VALIDATION_SOURCE");
        // The upper-case copy serves the test alone: "check (value > 0)" passes and is written in
        // its own letters.
        if (source.toUpper().startsWith(QStringLiteral("CHECK")))
            text += crlf + QStringLiteral("\t ") + source;
        else
            text += crlf + QStringLiteral("\t /* ") + source + QStringLiteral(" */");
    }
    if (domain.number("RDB$NULL_FLAG") == 1)
        text += QStringLiteral(" NOT NULL");
    // COLLATE closes the definition: the server accepts it after the default, the check and NOT
    // NULL. The character set id goes along because a collation id is unique just within its
    // character set.
    if (domain.number("RDB$COLLATION_ID") != 0)
        text += m_context.characterSets(int(domain.number("RDB$CHARACTER_SET_ID")),
                                        int(domain.number("RDB$COLLATION_ID")), true);
    return text;
}

void TableDdlWriter::EmitIndices(const QString& name, bool byTable)
{
    QString condition;
    QVariantMap params;
    // With byTable the name is a table's and selects its indices; without it, the name is that of
    // one index. An empty name adds no condition and takes the indices of the user tables.
    if (!name.isEmpty() && byTable) {
        condition = QStringLiteral("AND   RELC.RDB$RELATION_NAME = :RelationName");
        params.insert(QStringLiteral("RelationName"), name);
    } else if (!name.isEmpty()) {
        condition = QStringLiteral("AND   IDX.RDB$INDEX_NAME = :IndexName");
        params.insert(QStringLiteral("IndexName"), name);
    }
    const CatalogueRows indices = m_context.read(QString::fromLatin1(indexSelect).arg(condition), params);
    for (int index = 0; index < indices.size(); ++index) {
        const auto row = indices.row(index);
        // The heading waits for the first row, so a table without indices of its own leaves no
        // heading in the script.
        if (index == 0) {
            m_context.append(name.isEmpty()
                                 ? crlf + QStringLiteral("/*  Index definitions for all user tables */") + crlf
                                 : crlf + QStringLiteral("/*  Index definitions for ") + name + QStringLiteral(" */")
                                     + crlf);
        }
        const QString indexName = m_context.ident(row.text("RDB$INDEX_NAME"));
        // The server expects UNIQUE before DESCENDING, as in "CREATE UNIQUE DESCENDING INDEX
        // IX_DATE ON ORDERS(DAY)". One arg call fills the four places in a single pass, so a
        // percent sign inside a name is not taken for another place.
        QString entry = QStringLiteral("CREATE%1%2 INDEX %3 ON %4")
                            .arg(row.number("RDB$UNIQUE_FLAG") == 1 ? QStringLiteral(" UNIQUE") : QString(),
                                 row.number("RDB$INDEX_TYPE") == 1 ? QStringLiteral(" DESCENDING") : QString(),
                                 indexName, m_context.ident(row.text("RDB$RELATION_NAME")));
        // An expression index has no column list; its stored source, parentheses included, follows
        // COMPUTED BY instead.
        if (!row.isNull("RDB$EXPRESSION_SOURCE"))
            entry += QStringLiteral(" COMPUTED BY ") + row.text("RDB$EXPRESSION_SOURCE") + QLatin1Char(';');
        else
            entry += QStringLiteral("(%1);").arg(m_context.indexColumns(row.text("RDB$INDEX_NAME")));
        m_context.append(entry);
        // An inactive index written as a plain CREATE INDEX would come back active.
        if (row.number("RDB$INDEX_INACTIVE") == 1)
            m_context.append(QStringLiteral("ALTER INDEX %1 INACTIVE;").arg(indexName));
    }
}

void TableDdlWriter::EmitForeignKeys(const QString& name, bool byTable)
{
    QString condition;
    QVariantMap params;
    // With byTable the name is that of the referring table, not of the one referred to; without
    // it, the name is the constraint's.
    if (!name.isEmpty() && byTable) {
        condition = QStringLiteral("RELC1.RDB$RELATION_NAME = :TableName AND   ");
        params.insert(QStringLiteral("TableName"), name);
    } else if (!name.isEmpty()) {
        condition = QStringLiteral("RELC1.RDB$CONSTRAINT_NAME = :ConstraintName AND   ");
        params.insert(QStringLiteral("ConstraintName"), name);
    }
    const CatalogueRows keys = m_context.read(QString::fromLatin1(foreignKeySelect).arg(condition), params);
    for (int index = 0; index < keys.size(); ++index) {
        const auto key = keys.row(index);
        QString entry = QStringLiteral("ALTER TABLE %1 ADD ").arg(m_context.ident(key.text("RELC1_RELATION_NAME")));
        const QString constraintName = key.text("RELC1_CONSTRAINT_NAME");
        // A generated name is left out, and the server gives the replayed key a new one.
        if (!key.isNull("RELC1_CONSTRAINT_NAME") && !isGeneratedName(constraintName))
            entry += QStringLiteral("CONSTRAINT %1 ").arg(m_context.ident(constraintName));
        // The referenced table in identifier form too: as read, a name that
        // needs its quotes would name another table or none.
        entry += QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 ")
                     .arg(m_context.indexColumns(key.text("RELC1_INDEX_NAME")),
                          m_context.ident(key.text("RELC2_RELATION_NAME")));
        entry += QStringLiteral("(%1)").arg(m_context.indexColumns(key.text("RELC2_INDEX_NAME")));
        const QString updateRule = key.text("REFC_UPDATE_RULE");
        // RESTRICT is what the catalogue holds for a key declared without a rule, so no clause is
        // written for it. A rule such as CASCADE gives " ON UPDATE CASCADE"; the delete rule below
        // works the same way.
        if (!key.isNull("REFC_UPDATE_RULE") && updateRule != QStringLiteral("RESTRICT"))
            entry += QStringLiteral(" ON UPDATE %1").arg(updateRule);
        const QString deleteRule = key.text("REFC_DELETE_RULE");
        if (!key.isNull("REFC_DELETE_RULE") && deleteRule != QStringLiteral("RESTRICT"))
            entry += QStringLiteral(" ON DELETE %1").arg(deleteRule);
        m_context.append(entry + QLatin1Char(';'));
    }
}

void TableDdlWriter::EmitChecks(const QString& name, bool byTable)
{
    QString condition;
    QVariantMap params;
    // With byTable the name is a table's; without it, the name is matched against the trigger that
    // holds the check, not against the constraint.
    if (!name.isEmpty() && byTable) {
        condition = QStringLiteral("TRG.RDB$RELATION_NAME = :TableName AND   ");
        params.insert(QStringLiteral("TableName"), name);
    } else if (!name.isEmpty()) {
        condition = QStringLiteral("TRG.RDB$TRIGGER_NAME = :TriggerName AND   ");
        params.insert(QStringLiteral("TriggerName"), name);
    }
    const CatalogueRows checks = m_context.read(QString::fromLatin1(checkSelect).arg(condition), params);
    for (int index = 0; index < checks.size(); ++index) {
        const auto check = checks.row(index);
        QStringList lines{QStringLiteral("ALTER TABLE %1 ADD").arg(m_context.ident(check.text("RDB$RELATION_NAME")))};
        const QString constraintName = check.text("RDB$CONSTRAINT_NAME");
        if (!isGeneratedName(constraintName))
            lines << QStringLiteral("\tCONSTRAINT %1 ").arg(m_context.ident(constraintName));
        if (!check.isNull("RDB$TRIGGER_SOURCE")) {
            // The stored source already begins with the word CHECK, so it can follow the ALTER
            // TABLE lines as it is.
            const QString text = lines.join(crlf) + crlf + check.text("RDB$TRIGGER_SOURCE");
            // Splits the statement so that each line becomes an entry of its own. The pattern
            // tries CR LF before LF, so no CR is left at the end of a line. For table T, an
            // unnamed check stored as "CHECK (A > 0", line break, "OR B > 0)" gives three entries,
            // the first being "ALTER TABLE T ADD".
            lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        }
        // The semicolon belongs to the last line, whichever that is after the split. The line
        // break after it leaves an empty line between this statement and the next.
        lines.last() += QLatin1Char(';') + crlf;
        for (const QString& line : lines)
            m_context.append(line);
    }
}

} // namespace wyn
