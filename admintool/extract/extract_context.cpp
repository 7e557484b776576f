/*
 * Answers the lookups that DDL writers make against the system tables: quoted names, character set
 * clauses, array bounds and index columns. Each cached table is filled on first use by a load
 * method that returns at once when its flag is set, and later lookups are served from memory.
 * Reads go through the one database and transaction given at construction. Call refresh before the
 * first lookup on an attachment: until then the dialect is 3 and the ODS version 0, and it is also
 * what empties the caches for a new extraction.
 */
#include "admintool/extract/extract_context.h"

#include "admintool/extract/ib_utils.h"

#include "platform/db/database.h"

namespace wyn {

namespace {

const char* const characterSetsSql =
    "SELECT CST.RDB$CHARACTER_SET_ID, CST.RDB$CHARACTER_SET_NAME, CST.RDB$DEFAULT_COLLATE_NAME "
    "FROM RDB$CHARACTER_SETS CST ORDER BY CST.RDB$CHARACTER_SET_NAME";
const char* const collationsSql = "SELECT COL.RDB$CHARACTER_SET_ID, COL.RDB$COLLATION_ID, COL.RDB$COLLATION_NAME "
                                  "FROM RDB$COLLATIONS COL ORDER BY COL.RDB$COLLATION_NAME";
// The order by field position gives the column lists their sequence, since loadIndexColumns
// appends rows as they arrive.
const char* const indexSegmentsSql = "SELECT SEG.RDB$INDEX_NAME, SEG.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS SEG "
                                     "ORDER BY SEG.RDB$INDEX_NAME, SEG.RDB$FIELD_POSITION";
// Sorted by dimension because loadDimensions appends bounds in row order and takes dimension 0 as
// the first.
const char* const dimensionsSql =
    "SELECT FDIM.RDB$FIELD_NAME, FDIM.RDB$DIMENSION, FDIM.RDB$LOWER_BOUND, FDIM.RDB$UPPER_BOUND "
    "FROM RDB$FIELD_DIMENSIONS FDIM ORDER BY FDIM.RDB$FIELD_NAME, FDIM.RDB$DIMENSION";
const char* const relationExistsSql = "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :RELATION_NAME";

// Packs both ids into one hash key. The collation must fit in the low 16 bits for keys to stay
// unique: character set 4 with collation 1 gives 262145.
qint64 collationKey(qint64 charSetId, qint64 collation)
{
    return (charSetId << 16) | collation;
}

} // namespace

ExtractContext::ExtractContext(db::Database* database, db::Transaction* transaction, QStringList& items)
    : m_database(database),
      m_transaction(transaction),
      m_items(items)
{}

void ExtractContext::refresh()
{
    const db::DatabaseInfo info = m_database->info();
    m_sqlDialect = info.sqlDialect;
    m_odsMajor = info.odsMajor;
    m_pageSize = info.pageSize;
    // Flags and tables are reset together. A flag left true over an emptied table would make
    // lookups come back empty, and a kept table under a cleared flag would have its columns and
    // bounds appended a second time.
    m_characterSetsLoaded = false;
    m_characterSets.clear();
    m_collationNames.clear();
    m_indexColumnsLoaded = false;
    m_indexColumns.clear();
    m_dimensionsLoaded = false;
    m_dimensions.clear();
    m_defaultCharacterSetKnown = -1;
}

QString ExtractContext::ident(const QString& name) const
{
    return IBUtils::IdentifierForm(name, m_sqlDialect);
}

QString ExtractContext::asReadName(const QString& name) const
{
    return IBUtils::AsReadForm(name, m_sqlDialect);
}

CatalogueRows ExtractContext::read(const QString& sql, const QVariantMap& params) const
{
    return CatalogueRows::read(m_database, m_transaction, sql, params);
}

bool ExtractContext::relationExists(const QString& relationName) const
{
    return !read(QString::fromLatin1(relationExistsSql), {{QStringLiteral("RELATION_NAME"), relationName}}).isEmpty();
}

void ExtractContext::loadCharacterSets()
{
    if (m_characterSetsLoaded)
        return;
    const CatalogueRows sets = read(QString::fromLatin1(characterSetsSql));
    for (int index = 0; index < sets.size(); ++index) {
        const auto row = sets.row(index);
        m_characterSets.insert(int(row.number("RDB$CHARACTER_SET_ID")),
                               {row.text("RDB$CHARACTER_SET_NAME"), row.text("RDB$DEFAULT_COLLATE_NAME")});
    }
    const CatalogueRows collations = read(QString::fromLatin1(collationsSql));
    for (int index = 0; index < collations.size(); ++index) {
        const auto row = collations.row(index);
        m_collationNames.insert(collationKey(row.number("RDB$CHARACTER_SET_ID"), row.number("RDB$COLLATION_ID")),
                                row.text("RDB$COLLATION_NAME"));
    }
    // Set only after both reads, so if one throws, the next call loads again; the inserts replace
    // by key, so repeating them is harmless.
    m_characterSetsLoaded = true;
}

// The clause starts with a blank so that it can follow a type directly. For a set named UTF8 whose
// default collation is UTF8, a collation named UNICODE gives " CHARACTER SET UTF8 COLLATE
// UNICODE", or just " COLLATE UNICODE" with collateOnly. Ids that are not in the tables give an
// empty string.
QString ExtractContext::characterSets(int charSetId, int collation, bool collateOnly)
{
    loadCharacterSets();
    if (collation != 0) {
        const auto set = m_characterSets.constFind(charSetId);
        const auto collationName = m_collationNames.constFind(collationKey(charSetId, collation));
        if (set == m_characterSets.constEnd() || collationName == m_collationNames.constEnd())
            return {};
        // The catalogue stores a set's default collation by name, so names are compared, not ids.
        // The default needs no COLLATE, as naming the set already implies it.
        if (set->defaultCollation != *collationName) {
            if (collateOnly)
                return QStringLiteral(" COLLATE ") + *collationName;
            return QStringLiteral(" CHARACTER SET ") + set->name + QStringLiteral(" COLLATE ") + *collationName;
        }
        return collateOnly ? QString() : QStringLiteral(" CHARACTER SET ") + set->name;
    }
    if (charSetId != 0) {
        const auto set = m_characterSets.constFind(charSetId);
        return set == m_characterSets.constEnd() ? QString() : QStringLiteral(" CHARACTER SET ") + set->name;
    }
    return {};
}

QString ExtractContext::characterSetName(int charSetId)
{
    loadCharacterSets();
    return m_characterSets.value(charSetId).name;
}

bool ExtractContext::hasDefaultCharacterSet()
{
    // The query runs only while the field is -1. A missing row, an empty name and NONE are all
    // remembered as 0.
    if (m_defaultCharacterSetKnown < 0) {
        const CatalogueRows rows = read(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
        const QString name = rows.isEmpty() ? QString() : rows.row(0).text("RDB$CHARACTER_SET_NAME");
        m_defaultCharacterSetKnown = !name.isEmpty() && name != QStringLiteral("NONE") ? 1 : 0;
    }
    return m_defaultCharacterSetKnown == 1;
}

void ExtractContext::loadDimensions()
{
    if (m_dimensionsLoaded)
        return;
    const CatalogueRows rows = read(QString::fromLatin1(dimensionsSql));
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        // The subscript creates an empty string on a field's first row, and later rows extend it.
        // Bounds 1 to 10 in dimension 0 and 0 to 4 in dimension 1 end as "1:10, 0:4".
        QString& bounds = m_dimensions[row.text("RDB$FIELD_NAME")];
        if (row.number("RDB$DIMENSION") > 0)
            bounds += QStringLiteral(", ");
        bounds += QStringLiteral("%1:%2").arg(row.number("RDB$LOWER_BOUND")).arg(row.number("RDB$UPPER_BOUND"));
    }
    m_dimensionsLoaded = true;
}

// Wraps the stored bounds in brackets with a blank after them, as in "[1:10, 0:4] ". A field
// without dimension rows gives empty brackets.
QString ExtractContext::arrayField(const QString& fieldName)
{
    loadDimensions();
    return QLatin1Char('[') + m_dimensions.value(fieldName.trimmed()) + QStringLiteral("] ");
}

void ExtractContext::loadIndexColumns()
{
    if (m_indexColumnsLoaded)
        return;
    const CatalogueRows rows = read(QString::fromLatin1(indexSegmentsSql));
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        m_indexColumns[row.text("RDB$INDEX_NAME")] << row.text("RDB$FIELD_NAME");
    }
    m_indexColumnsLoaded = true;
}

QStringList ExtractContext::indexColumnNames(const QString& indexName)
{
    loadIndexColumns();
    return m_indexColumns.value(indexName.trimmed());
}

// Same lookup as indexColumnNames, but each name is put in the identifier form of the dialect and
// the result is ready for a column list. An unknown index gives an empty string.
QString ExtractContext::indexColumns(const QString& indexName)
{
    loadIndexColumns();
    QStringList quoted;
    for (const QString& column : m_indexColumns.value(indexName.trimmed()))
        quoted << ident(column);
    return quoted.join(QStringLiteral(", "));
}

} // namespace wyn
