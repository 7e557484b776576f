/*
 * Answers questions about a table's metadata with queries on the Firebird system tables and turns
 * the rows into plain nodes. A public reader hands its query to run() with a callback, and the
 * callback picks values out of the current row by column name through text(), integer() and
 * isNull(). The readers share one statement, so none may be started from within another's
 * callback. fields() and indices() rely on the sort order of their queries: rows of one column or
 * one index arrive together and are folded into the last node.
 */
#include "admintool/table/table_catalogue.h"

#include "admintool/extract/ib_utils.h"
#include "platform/db/database_info.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QScopeGuard>

namespace wyn {

namespace {

// The left joins keep columns that have no array dimensions, character set or collation. A
// collation is matched by its own id and the character set's, as its id alone is not unique. An
// array column gives one row per dimension, in a run thanks to the ORDER BY. Some names occur
// twice, the table column's before the domain's, and are told apart by occurrence. %1 takes the
// description column or nothing.
const char* const kFieldsSql =
    "SELECT f.rdb$field_name,f.rdb$field_source,f.rdb$null_flag,f.rdb$default_source,fs.rdb$null_flag,"
    "fs.rdb$field_name,fs.rdb$field_type,fs.rdb$field_length,fs.rdb$field_scale,fs.rdb$field_sub_type,"
    "fs.rdb$segment_length,fs.rdb$dimensions,d.rdb$dimension,d.rdb$lower_bound,d.rdb$upper_bound,"
    "fs.rdb$character_set_id,f.rdb$collation_id,cr.rdb$character_set_name,co.rdb$collation_name,"
    "f.rdb$field_position,fs.rdb$computed_source,fs.rdb$character_length,fs.rdb$default_source,"
    "fs.rdb$field_precision %1 from rdb$relation_fields f left join rdb$fields fs on fs.rdb$field_name = "
    "f.rdb$field_source left join rdb$field_dimensions d on d.rdb$field_name = fs.rdb$field_name left join "
    "rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id left join rdb$collations co on "
    "((f.rdb$collation_id = co.rdb$collation_id) and (fs.rdb$character_set_id = co.rdb$character_set_id)) where "
    "f.rdb$relation_name = ? order by f.rdb$field_position, d.rdb$dimension";

// Gives one row per column of the key, in key order. %1 is the constraint type and stands inside
// the quotes, so it must be a plain literal such as PRIMARY KEY; the table name is a parameter.
const char* const kKeyConstraintSql =
    "SELECT rc.rdb$constraint_name,rc.rdb$relation_name,i.rdb$field_name,i.rdb$field_position,"
    "rc.rdb$constraint_type from rdb$relation_constraints rc, rdb$index_segments i where (i.rdb$index_name = "
    "rc.rdb$index_name) and (rc.rdb$constraint_type = '%1') and (rc.rdb$relation_name = ?) order by "
    "rc.rdb$relation_name, i.rdb$field_position";

// A is the foreign key and C the key it refers to, found by name through B. E yields the referring
// columns as ONFIELD, D the referred ones as FK_FIELD. foreignKeys() reads them by these aliases,
// since both source columns are called RDB$FIELD_NAME.
const char* const kForeignKeysSql =
    "SELECT A.RDB$RELATION_NAME,A.RDB$CONSTRAINT_NAME,A.RDB$CONSTRAINT_TYPE,B.RDB$CONST_NAME_UQ,"
    "B.RDB$UPDATE_RULE,B.RDB$DELETE_RULE,C.RDB$RELATION_NAME as FK_Table,A.RDB$INDEX_NAME,D.RDB$FIELD_NAME as "
    "FK_Field,E.RDB$FIELD_NAME as OnField from RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS A, "
    "RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS D, RDB$INDEX_SEGMENTS E where (A.RDB$CONSTRAINT_TYPE = "
    "'FOREIGN KEY') and (A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) and "
    "(B.RDB$CONST_NAME_UQ=C.RDB$CONSTRAINT_NAME) and (C.RDB$INDEX_NAME=D.RDB$INDEX_NAME) and "
    "(A.RDB$INDEX_NAME=E.RDB$INDEX_NAME) and (A.RDB$RELATION_NAME = ?) order by A.RDB$RELATION_NAME, "
    "A.RDB$CONSTRAINT_NAME, D.RDB$FIELD_POSITION, E.RDB$FIELD_POSITION";

// The condition text is kept by the trigger that carries the constraint, reached by name through
// B. The condition on the trigger type keeps out the constraint's other triggers, which would list
// the same check again.
const char* const kChecksSql =
    "SELECT A.RDB$CONSTRAINT_NAME,A.RDB$CONSTRAINT_TYPE,A.RDB$RELATION_NAME,C.RDB$TRIGGER_SOURCE from "
    "RDB$RELATION_CONSTRAINTS A, RDB$CHECK_CONSTRAINTS B, RDB$TRIGGERS C where (A.RDB$CONSTRAINT_TYPE = 'CHECK') "
    "and (A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) and (B.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME) and "
    "(C.RDB$TRIGGER_TYPE = 1) and (A.RDB$RELATION_NAME = ?)";

// One row per index segment, sorted by index name so that indices() can fold a run of rows into
// one node. The left join also keeps an index that has no segments.
const char* const kIndicesSql =
    "SELECT i.rdb$index_name,i.rdb$relation_name,i.rdb$unique_flag,i.rdb$index_inactive,i.rdb$index_type,"
    "isg.rdb$field_name,isg.rdb$field_position, i.rdb$statistics, i.rdb$foreign_key %1 from rdb$indices i left "
    "join rdb$index_segments isg on isg.rdb$index_name = i.rdb$index_name where (i.rdb$relation_name = ?) order "
    "by i.rdb$index_name, isg.rdb$field_position";

// Type codes whose length is counted in characters.
bool lengthInCharacters(int type)
{
    // Chooses between the domain's two length columns in fields(). In a character set of up to
    // four bytes, a text of 10 characters has a field length of 40 and a character length of 10.
    switch (type) {
    case 14:
    case 15:
    case 37:
    case 38:
    case 40:
    case 41: return true;
    default: return false;
    }
}

QStringList commaList(const QString& text)
{
    // Blanks around a name and empty entries are dropped: "ID, NAME," gives ID and NAME, and an
    // empty text gives no names.
    QStringList items = text.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items;
}

} // namespace

// The statement and the database information are held by reference and must outlive the catalogue.
TTableCatalogue::TTableCatalogue(db::Statement& statement, const db::DatabaseInfo& info,
                                 const QString& descriptionColumn)
    : m_statement(statement),
      m_info(info),
      m_descriptionColumn(descriptionColumn)
{}

// Runs one query from start to commit and calls eachRow on every row fetched. The callback must
// copy what it needs, as the row is gone after the next fetch.
void TTableCatalogue::run(const QString& sql, const QString& objectName, const std::function<void()>& eachRow)
{
    db::Transaction* transaction = m_statement.transaction();
    if (transaction && !transaction->active())
        transaction->start();
    // Runs on a normal end and on an exception alike, closing the statement before the commit. A
    // transaction that was already active on entry is committed too, so callers must not have
    // unfinished work in it.
    const auto end = qScopeGuard([&] {
        if (m_statement.isOpen())
            m_statement.close();
        if (transaction && transaction->active())
            transaction->commit();
    });
    m_statement.prepare(sql);
    m_statement.setParam(0, objectName);
    m_statement.execute();
    while (m_statement.fetch())
        eachRow();
}

// Finds a column by the name the result shows, without regard to case; occurrence counts from 1
// and -1 means not found. In kFieldsSql, RDB$NULL_FLAG gives index 2 for the first occurrence, the
// column's flag, and 4 for the second, the domain's.
int TTableCatalogue::columnOf(const char* column, int occurrence) const
{
    const QString name = QString::fromLatin1(column);
    int seen = 0;
    for (int index = 0; index < m_statement.columnCount(); ++index)
        if (m_statement.column(index).displayName().compare(name, Qt::CaseInsensitive) == 0 && ++seen == occurrence)
            return index;
    return -1;
}

// System table names can come padded with blanks; trimming lets them be compared with the key
// lists. A null and a column the query did not select, such as the optional description, both give
// an empty string.
QString TTableCatalogue::text(const char* column, int occurrence) const
{
    const int index = columnOf(column, occurrence);
    return index < 0 || m_statement.isNull(index) ? QString() : m_statement.value(index).toString().trimmed();
}

// Reads the first column of that name. The fallback, 0 by default, serves for null as well as for
// a column not selected, so flags left null count as not set.
int TTableCatalogue::integer(const char* column, int fallback) const
{
    const int index = columnOf(column, 1);
    return index < 0 || m_statement.isNull(index) ? fallback : m_statement.value(index).toInt();
}

bool TTableCatalogue::isNull(const char* column, int occurrence) const
{
    const int index = columnOf(column, occurrence);
    return index < 0 || m_statement.isNull(index);
}

QString TTableCatalogue::cutDefault(const QString& source)
{
    // Firebird keeps the clause as it was typed: "default 0" is as much a default clause as "DEFAULT 0".
    const qsizetype at = source.indexOf(QLatin1String("DEFAULT"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return source;
    // The keyword has seven letters and the eighth character is the blank after it: "default 0"
    // leaves "0". At most 255 characters are kept. A source without the keyword comes back whole.
    return source.mid(at + 8, 255).trimmed();
}

QList<TFieldNode> TTableCatalogue::fields(const QString& objectName, const QString& primaryKeys,
                                          const QString& foreignFields, const QString& uniqueFields)
{
    const QStringList primary = commaList(primaryKeys);
    const QStringList foreign = commaList(foreignFields);
    const QStringList unique = commaList(uniqueFields);
    QList<TFieldNode> nodes;
    QString description = m_descriptionColumn;
    // The joined tables carry description columns of their own, so the name needs the alias:
    // ",RDB$DESCRIPTION" becomes ",f.RDB$DESCRIPTION". An empty text stays empty.
    description.replace(QLatin1Char(','), QLatin1String(",f."));
    run(QString::fromLatin1(kFieldsSql).arg(description), objectName, [&] {
        const QString name = text("RDB$FIELD_NAME");
        const bool array = integer("RDB$DIMENSIONS") > 0;
        // A further dimension of the array column read just before: only its bounds are new. After
        // "1:5", a row with the bounds 0 and 3 makes "1:5, 0:3", and no second node is added.
        if (array && !nodes.isEmpty() && nodes.last().name == name) {
            nodes.last().arrayBounds = QStringLiteral("%1, %2:%3")
                                           .arg(nodes.last().arrayBounds)
                                           .arg(integer("RDB$LOWER_BOUND"))
                                           .arg(integer("RDB$UPPER_BOUND"));
            return;
        }
        TFieldNode node;
        // Counts the nodes from 1 and does not repeat the stored field position, which may have
        // gaps.
        node.position = int(nodes.size()) + 1;
        node.name = name;
        node.domain = text("RDB$FIELD_SOURCE");
        const int type = integer("RDB$FIELD_TYPE");
        // Both lengths go to GetSQLTypeInfo: the stored field length, and this one, which is in
        // characters for text types.
        const int lengthSource =
            lengthInCharacters(type) ? integer("RDB$CHARACTER_LENGTH") : integer("RDB$FIELD_LENGTH");
        const SQLTypeInfo info =
            IBUtils::GetSQLTypeInfo(m_info, type, integer("RDB$FIELD_SUB_TYPE"), integer("RDB$FIELD_LENGTH"),
                                    integer("RDB$FIELD_PRECISION"), lengthSource, integer("RDB$FIELD_SCALE"));
        node.typeName = info.baseName;
        node.length = info.length;
        node.scale = info.scale;
        node.subType = info.blobSubType;
        const bool blob = type == 261;
        // For a blob the length shown is the segment length, replacing what the type information
        // gave.
        if (blob)
            node.length = integer("RDB$SEGMENT_LENGTH");
        if (array)
            node.arrayBounds = QStringLiteral("%1:%2").arg(integer("RDB$LOWER_BOUND")).arg(integer("RDB$UPPER_BOUND"));
        // The column's own flag decides when it has one, else the domain's.
        node.notNull =
            !isNull("RDB$NULL_FLAG", 1) ? text("RDB$NULL_FLAG", 1).toInt() == 1 : text("RDB$NULL_FLAG", 2).toInt() == 1;
        if (!blob) {
            node.charset = text("RDB$CHARACTER_SET_NAME");
            node.collation = text("RDB$COLLATION_NAME");
        }
        node.description = text("RDB$DESCRIPTION");
        node.computedSource = text("RDB$COMPUTED_SOURCE");
        // The first occurrence is the column's own default. The domain's, also selected, is not
        // read here.
        node.defaultSource = cutDefault(text("RDB$DEFAULT_SOURCE"));
        // The names are compared exactly, case included, so the key lists must spell them as the
        // catalogue does.
        node.inPrimaryKey = primary.contains(name);
        node.inForeignKey = foreign.contains(name);
        node.inUnique = unique.contains(name);
        nodes << node;
    });
    return nodes;
}

// Shared by primaryKey() and uniques(). Each row holds one column of a constraint, so a key over
// two columns gives two rows with the same name.
QList<TPrimaryKeyNode> TTableCatalogue::keyConstraint(const QString& objectName, const char* constraintType)
{
    QList<TPrimaryKeyNode> rows;
    run(QString::fromLatin1(kKeyConstraintSql).arg(QLatin1String(constraintType)), objectName, [&] {
        rows << TPrimaryKeyNode{text("RDB$CONSTRAINT_NAME"), text("RDB$FIELD_NAME")};
    });
    return rows;
}

QList<TPrimaryKeyNode> TTableCatalogue::primaryKey(const QString& objectName)
{
    // A table has at most one primary key, so all rows belong to it. Rows for ID and LINE become a
    // single node with the columns "ID,LINE"; without a key the list is empty.
    const QList<TPrimaryKeyNode> rows = keyConstraint(objectName, "PRIMARY KEY");
    if (rows.isEmpty() || rows.first().name.isEmpty())
        return {};
    QStringList columns;
    for (const TPrimaryKeyNode& row : rows)
        columns << row.columns;
    return {TPrimaryKeyNode{rows.first().name, columns.join(QLatin1Char(','))}};
}

QList<TForeignKeyNode> TTableCatalogue::foreignKeys(const QString& objectName)
{
    QList<TForeignKeyNode> nodes;
    run(QString::fromLatin1(kForeignKeysSql), objectName, [&] {
        nodes << TForeignKeyNode{
            text("RDB$CONSTRAINT_NAME"), text("ONFIELD"),        text("FK_TABLE"), text("FK_FIELD"),
            text("RDB$UPDATE_RULE"),     text("RDB$DELETE_RULE")};
    });
    return nodes;
}

QList<TCheckNode> TTableCatalogue::checks(const QString& objectName)
{
    QList<TCheckNode> nodes;
    run(QString::fromLatin1(kChecksSql), objectName, [&] {
        nodes << TCheckNode{text("RDB$CONSTRAINT_NAME"), text("RDB$TRIGGER_SOURCE")};
    });
    return nodes;
}

QList<TUniqueNode> TTableCatalogue::uniques(const QString& objectName)
{
    QList<TUniqueNode> nodes;
    // The rows are not joined here: a constraint over two columns shows as two nodes of the same
    // name.
    for (const TPrimaryKeyNode& row : keyConstraint(objectName, "UNIQUE"))
        nodes << TUniqueNode{row.name, row.columns};
    return nodes;
}

QList<TIndexNode> TTableCatalogue::indices(const QString& objectName, const QString& primaryKeys)
{
    QList<TIndexNode> nodes;
    run(QString::fromLatin1(kIndicesSql).arg(m_descriptionColumn), objectName, [&] {
        const QString name = text("RDB$INDEX_NAME");
        const QString column = text("RDB$FIELD_NAME");
        // A further segment of the same index. Its column is appended without a blank, the form
        // the primary test below compares.
        if (!nodes.isEmpty() && nodes.last().name == name) {
            nodes.last().columns += QLatin1Char(',') + column;
        } else {
            TIndexNode node;
            node.number = int(nodes.size()) + 1;
            node.name = name;
            node.columns = column;
            node.unique = integer("RDB$UNIQUE_FLAG") == 1;
            // A null flag reads as 0, so an index counts as active unless it is marked inactive.
            node.active = integer("RDB$INDEX_INACTIVE") == 0;
            node.descending = integer("RDB$INDEX_TYPE") == 1;
            const int statistics = columnOf("RDB$STATISTICS", 1);
            // Read as a double, because integer() would cut a selectivity such as 0.25 to 0.
            node.selectivity = m_statement.isNull(statistics) ? 0.0 : m_statement.value(statistics).toDouble();
            node.foreignKey = text("RDB$FOREIGN_KEY");
            node.description = text("RDB$DESCRIPTION");
            nodes << node;
        }
        // Repeated after every segment, as the column list is still growing. With the key
        // "ID,LINE" the first row gives "ID" and false, the second "ID,LINE" and true. The key
        // text must have the same order and no blanks.
        nodes.last().primary = nodes.last().columns.compare(primaryKeys, Qt::CaseInsensitive) == 0;
    });
    return nodes;
}

} // namespace wyn
