/*
 * Loads the planner's two inputs with plain selects, each run through one helper that owns the
 * transaction and passes the rows to a lambda. The lambdas fill a local result captured by
 * reference, which works because the helper has gone through the rows before it returns. The
 * catalogue is built in three passes, and the table names must come first, since the field and key
 * passes only complete entries that already exist.
 */
#include "core/framework/UAttribCatalogueReader.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <functional>

namespace {

// Runs a select in a read transaction of its own and hands each row over.
void forEachRow(db::Database& database, const QString& sql, const std::function<void(db::Statement&)>& row)
{
    db::Transaction transaction(&database);
    // With rec_version, a row that another transaction is changing is read in its last committed
    // version instead of raising a conflict.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    // Sets the ending for a transaction that never reaches the commit below, as when a select or a
    // row callback throws.
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    {
        // The inner block ends the statement's life before the commit, so its cursor is not still
        // open on the transaction.
        db::Statement select(&database, &transaction);
        select.prepare(sql);
        select.execute();
        while (select.fetch())
            row(select);
    }
    transaction.commit();
}

QString trimmedText(const db::Statement& row, int column)
{
    // Firebird pads the names in its RDB$ tables with blanks; untrimmed, they would not match
    // names built in code such as ATTR_12.
    return row.value(column).toString().trimmed();
}

} // namespace

TAttribTablePlanner::Definitions TAttribCatalogueReader::definitions(db::Database& database)
{
    TAttribTablePlanner::Definitions definitions;
    forEachRow(database,
               QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 900 "
                              "order by NUM_REF_SP"),
               [&definitions](db::Statement& row) {
                   definitions.types << TAttribTablePlanner::Type{row.value(0).toInt(), row.value(1).toString()};
               });
    forEachRow(database,
               QStringLiteral("select NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, TYPE_MOD_DON "
                              "from REF_MODELE_DON order by NUM_MOD_DON"),
               [&definitions](db::Statement& row) {
                   TAttribTablePlanner::Item item;
                   item.number = row.value(0).toInt();
                   item.activite = row.value(1).toInt();
                   // A null parent stays an empty optional, which marks an item directly under its
                   // type, and is not mistaken for a parent numbered 0.
                   if (!row.isNull(2))
                       item.parent = row.value(2).toInt();
                   item.kind = row.value(3).toString();
                   definitions.items << item;
               });
    return definitions;
}

TAttribTablePlanner::Catalogue TAttribCatalogueReader::catalogue(db::Database& database)
{
    TAttribTablePlanner::Catalogue catalogue;
    // A null system flag counts as 0, so such a table is taken as a user table.
    forEachRow(database,
               QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                              "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"),
               [&catalogue](db::Statement& row) { catalogue.insert(trimmedText(row, 0), {}); });
    // Only the generated tables' fields are ever looked at.
    forEachRow(database,
               QStringLiteral("select F.RDB$RELATION_NAME, F.RDB$FIELD_NAME from RDB$RELATION_FIELDS F "
                              "where F.RDB$RELATION_NAME starting with 'ATTR_' "
                              "order by F.RDB$RELATION_NAME, F.RDB$FIELD_POSITION"),
               [&catalogue](db::Statement& row) {
                   // Views have rows in RDB$RELATION_FIELDS too. Looking up with find, not with
                   // the index operator, drops the fields of a view named ATTR_ instead of adding
                   // it as a table.
                   const auto table = catalogue.find(trimmedText(row, 0));
                   if (table != catalogue.end())
                       table->fields << trimmedText(row, 1);
               });
    forEachRow(database,
               QStringLiteral("select RDB$RELATION_NAME, RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS "
                              "where RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and RDB$RELATION_NAME starting with 'ATTR_'"),
               [&catalogue](db::Statement& row) {
                   const auto table = catalogue.find(trimmedText(row, 0));
                   // A table without a primary key has no row here and keeps an empty key name, so
                   // the planner does not take it for a generated one.
                   if (table != catalogue.end())
                       table->primaryKey = trimmedText(row, 1);
               });
    return catalogue;
}
