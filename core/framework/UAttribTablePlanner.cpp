/*
 * Compares the definitions with the catalogue and turns the differences into an ordered list of
 * steps. One builder does this in five passes over a shared plan: create type tables, create item
 * tables, drop obsolete tables, then align the columns of type tables and of item tables. Creation
 * must come before alignment, whose statements may alter a table made earlier in the same plan.
 * The catalogue does not know those new tables, so the builder remembers them with their fields.
 * The naming functions at the end must stay in step with the parsers at the start.
 */
#include "core/framework/UAttribTablePlanner.h"

#include "core/framework/UAttribKinds.h"
#include "core/framework/UStringClean.h"

#include "platform/db/sql_quoting.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using Plan = TAttribTablePlanner::Plan;
using Item = TAttribTablePlanner::Item;

QString name(const QString& text)
{
    return db::quoteIdentifier(text);
}

// The numbers a generated table's name carries: ATTR_<type> or ATTR_<type>_C_<item>.
struct GeneratedName {
    qint64 type = 0;
    // Empty for a type's own table.
    std::optional<qint64> item;
};

// ATTR_12 gives type 12 and no item, ATTR_12_C_345 gives type 12 and item 345, and ATTR_12_X gives
// none. A number too large for 64 bits gives none as well.
std::optional<GeneratedName> parseGeneratedName(const QString& table)
{
    static const QRegularExpression shape(QStringLiteral("^ATTR_([0-9]+)(?:_C_([0-9]+))?$"));
    const QRegularExpressionMatch match = shape.match(table);
    if (!match.hasMatch())
        return std::nullopt;
    bool typeOk = false;
    GeneratedName parsed{match.captured(1).toLongLong(&typeOk), std::nullopt};
    if (!typeOk)
        return std::nullopt;
    if (match.hasCaptured(2)) {
        bool itemOk = false;
        parsed.item = match.captured(2).toLongLong(&itemOk);
        if (!itemOk)
            return std::nullopt;
    }
    return parsed;
}

// The item number a column C_<n> stands for, or none when the rest is not a number.
std::optional<int> columnItem(const QString& field)
{
    if (!field.startsWith(QStringLiteral("C_")))
        return std::nullopt;
    const QString rest = field.mid(2);
    // QChar::isDigit also accepts digits of other scripts, hence the extra limit to ASCII.
    for (const QChar c : rest)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    // The conversion fails for a bare "C_" and for a number beyond the range of int, and the
    // column then stands for no item.
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Builds one plan and is then discarded. It keeps references to the definitions and the catalogue,
// which must outlive it, and nothing resets the plan between two builds.
class PlanBuilder {
public:
    // The account name is upper-cased before it is quoted, because a quoted name keeps its case.
    // The table items are picked out once here, in definition order, for the passes that need
    // them.
    PlanBuilder(const TAttribTablePlanner::Definitions& definitions, const TAttribTablePlanner::Catalogue& catalogue,
                const QString& preLoginUser)
        : m_definitions(definitions),
          m_catalogue(catalogue),
          m_preLoginUser(name(preLoginUser.toUpper()))
    {
        for (const Item& item : definitions.items)
            if (TAttribKinds::isTableau(item.kind))
                m_tableItems << item;
    }

    Plan build()
    {
        createTypeTables();
        createItemTables();
        dropObsoleteTables();
        alignTypeColumns();
        alignItemColumns();
        return m_plan;
    }

private:
    void statement(const QString& sql)
    {
        m_plan.steps << TAttribTablePlanner::Step{TAttribTablePlanner::Step::Statement, sql};
    }

    // Expects a table name that is already quoted, as it goes into the statements unchanged.
    void grants(const QString& table)
    {
        statement(QStringLiteral("GRANT SELECT ON TABLE ") + table + QStringLiteral(" TO PELMOR"));
        const QString all =
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE ") + table + QStringLiteral(" TO ");
        statement(all + m_preLoginUser);
        statement(all + QStringLiteral("USERRUO"));
    }

    void createTypeTables()
    {
        for (const TAttribTablePlanner::Type& type : m_definitions.types) {
            const QString table = TAttribTablePlanner::typeTableName(type.number);
            // An existing table is not compared or remade here; its columns are dealt with later
            // by alignTypeColumns.
            if (m_catalogue.contains(table))
                continue;
            const QString quoted = name(table);
            statement(QStringLiteral("CREATE TABLE ") + quoted + QStringLiteral(" (NUM_SUIV ID_NUM NOT NULL)"));
            // The constraint name is more than a label: dropObsoleteTables recognises a generated
            // table by it, for example PK_ATTR_12 on ATTR_12.
            statement(QStringLiteral("ALTER TABLE ") + quoted + QStringLiteral(" ADD CONSTRAINT ")
                      + name(QStringLiteral("PK_") + table) + QStringLiteral(" PRIMARY KEY (NUM_SUIV)"));
            grants(quoted);
            // Lets fieldsOf answer for this table during alignment, since the catalogue was read
            // before it existed.
            m_created.insert(table, {QStringLiteral("NUM_SUIV")});
            m_plan.changed = true;
        }
    }

    void createItemTables()
    {
        for (const Item& item : m_tableItems) {
            const QString table = TAttribTablePlanner::itemTableName(item.activite, item.number);
            // Checking the tables of this plan too keeps a repeated definition from creating the
            // same table twice.
            if (m_catalogue.contains(table) || m_created.contains(table))
                continue;
            const QString quoted = name(table);
            QString create = QStringLiteral("CREATE TABLE ") + quoted
                + QStringLiteral(" (NUM_SUIV ID_NUM NOT NULL,  NUM_DON ID_NUM NOT NULL");
            QStringList fields{QStringLiteral("NUM_SUIV"), QStringLiteral("NUM_DON")};
            // Only an item that itself has a parent gets this third column. It must also be added
            // to the field list, which has to match the created table.
            if (item.parent) {
                create += QStringLiteral(",  NUM_DON_PARENT ID_NUM NOT NULL");
                fields << QStringLiteral("NUM_DON_PARENT");
            }
            statement(create + u')');
            // NUM_DON alone is the key. The trigger below draws it from INC_NUM_DON_ATTR when an
            // insert leaves it null, and a value given by the insert is kept.
            statement(QStringLiteral("ALTER TABLE ") + quoted + QStringLiteral(" ADD CONSTRAINT ")
                      + name(QStringLiteral("PK_") + table) + QStringLiteral(" PRIMARY KEY (NUM_DON)"));
            // One statement: the terminator switch of a script is no SQL.
            statement(QStringLiteral("CREATE TRIGGER ") + name(table + QStringLiteral("_BI")) + QStringLiteral(" FOR ")
                      + quoted
                      + QStringLiteral("\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\nIF (NEW.NUM_DON IS NULL) THEN\n"
                                       "NEW.NUM_DON = GEN_ID(INC_NUM_DON_ATTR,1);\nEND"));
            grants(quoted);
            m_created.insert(table, fields);
            m_plan.changed = true;
        }
    }

    // Only tables of the generator's own shape and key are ever dropped: a
    // hand-made ATTR_ table is named in the log and left as it is.
    void dropObsoleteTables()
    {
        // 64-bit numbers, to match those parsed from table names.
        QSet<qint64> types;
        for (const TAttribTablePlanner::Type& type : m_definitions.types)
            types.insert(type.number);
        QSet<qint64> tableItems;
        for (const Item& item : m_tableItems)
            tableItems.insert(item.number);

        // A QHash gives its keys in no fixed order; sorting makes the same input give the same
        // plan. Only catalogue tables are looked at, so a table created by this plan is not
        // dropped by it.
        QStringList names = m_catalogue.keys();
        names.sort();
        for (const QString& table : names) {
            if (!table.startsWith(QStringLiteral("ATTR_")))
                continue;
            const std::optional<GeneratedName> parsed = parseGeneratedName(table);
            // Both the name and the key must fit. ATTR_12 with the key PK_ATTR_12 goes on to the
            // next test; with another key name, or none, it is listed as foreign.
            if (!parsed || m_catalogue.value(table).primaryKey != QStringLiteral("PK_") + table) {
                m_plan.foreignTables << table;
                continue;
            }
            // An item table is judged by its item number alone, not by the type in its name.
            // ATTR_12_C_345 stays as long as item 345 is a 'Tableau' item, and goes once that item
            // is removed or changes kind.
            const bool kept = parsed->item ? tableItems.contains(*parsed->item) : types.contains(parsed->type);
            if (kept)
                continue;
            statement(QStringLiteral("DROP TABLE ") + name(table));
            m_plan.changed = true;
        }
    }

    // Tables made by this plan come first; a table known to neither source gives an empty list.
    QStringList fieldsOf(const QString& table) const
    {
        if (m_created.contains(table))
            return m_created.value(table);
        return m_catalogue.value(table).fields;
    }

    // Adds the missing columns of items, then drops the C_ columns no item claims.
    void alignColumns(const QString& table, const QList<Item>& items)
    {
        const QString quoted = name(table);
        const QStringList fields = fieldsOf(table);
        QSet<int> claimed;
        for (const Item& item : items) {
            // Claimed before the test for an existing column, because the drop loop below must
            // also spare the columns already there.
            claimed.insert(item.number);
            const QString column = TAttribTablePlanner::columnName(item.number);
            if (fields.contains(column))
                continue;
            m_plan.changed = true;
            // Both callers leave out 'Tableau' items, so an empty type here means a word the kinds
            // table does not know.
            const QString type = TAttribKinds::columnType(item.kind);
            if (type.isEmpty())
                continue;
            statement(QStringLiteral("ALTER TABLE ") + quoted + QStringLiteral(" ADD ") + name(column) + u' ' + type);
        }
        for (const QString& field : fields) {
            if (!field.startsWith(QStringLiteral("C_")))
                continue;
            // Columns are matched by number, not by text, so item 7 claims C_007 as well as C_7. A
            // name such as C_OLD stands for no item and is dropped.
            const std::optional<int> item = columnItem(field);
            if (item && claimed.contains(*item))
                continue;
            statement(QStringLiteral("ALTER TABLE ") + quoted + QStringLiteral("\n DROP ") + name(field));
        }
    }

    void alignTypeColumns()
    {
        // A type's table holds only the items directly under the type. With type 12, a 'Date' item
        // 30 without a parent becomes C_30 DATE in ATTR_12, while an item under table item 345
        // belongs in that item's table.
        for (const TAttribTablePlanner::Type& type : m_definitions.types) {
            QList<Item> items;
            for (const Item& item : m_definitions.items)
                if (item.activite == type.number && !item.parent && !TAttribKinds::isTableau(item.kind))
                    items << item;
            alignColumns(TAttribTablePlanner::typeTableName(type.number), items);
            // Added for each type, even one whose table needs no change, so that a missing folder
            // is made on a later run. The label is cleaned here because the run uses the text as
            // it is.
            m_plan.steps << TAttribTablePlanner::Step{TAttribTablePlanner::Step::ReportFolder,
                                                      strRemovePonct(type.label)};
        }
    }

    void alignItemColumns()
    {
        // Children are found by their parent number alone. An item without a parent does not
        // match, as an empty optional is unequal to any number.
        for (const Item& table : m_tableItems) {
            QList<Item> children;
            for (const Item& item : m_definitions.items)
                if (item.parent == table.number && !TAttribKinds::isTableau(item.kind))
                    children << item;
            alignColumns(TAttribTablePlanner::itemTableName(table.activite, table.number), children);
        }
    }

    const TAttribTablePlanner::Definitions& m_definitions;
    const TAttribTablePlanner::Catalogue& m_catalogue;
    const QString m_preLoginUser;
    QList<Item> m_tableItems;
    // Tables made by this run, with the fields they are made with.
    QHash<QString, QStringList> m_created;
    Plan m_plan;
};

} // namespace

// Leaves out the report folder steps and keeps the order of the rest.
QStringList TAttribTablePlanner::Plan::statements() const
{
    QStringList texts;
    for (const Step& step : steps)
        if (step.kind == Step::Statement)
            texts << step.text;
    return texts;
}

TAttribTablePlanner::Plan TAttribTablePlanner::plan(const Definitions& definitions, const Catalogue& catalogue,
                                                    const QString& preLoginUser)
{
    return PlanBuilder(definitions, catalogue, preLoginUser).build();
}

QString TAttribTablePlanner::typeTableName(int type)
{
    return QStringLiteral("ATTR_") + QString::number(type);
}

// Type 12 and item 345 give ATTR_12_C_345. If this form changed without parseGeneratedName, new
// tables would be reported as foreign and no longer dropped.
QString TAttribTablePlanner::itemTableName(int type, int item)
{
    return typeTableName(type) + QStringLiteral("_C_") + QString::number(item);
}

// Item 7 gives C_7, which columnItem reads back as 7.
QString TAttribTablePlanner::columnName(int item)
{
    return QStringLiteral("C_") + QString::number(item);
}
