/*
 * Refills the RMA_ tables from an outside source in four stages: match the columns, take the
 * import lock, empty, copy. The run function first turns each step into a Plan, which the insert
 * text and the copy loop then follow without looking at either structure again. All the database
 * work shares one transaction, so an exception at any stage, cancellation included, leaves before
 * the single commit.
 */
#include "modules/analysis/RmaImport.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/extdb/source.h"
#include "platform/job/cancelled.h"

#include <memory>

namespace RmaImport {

namespace {

// A column copied: where the source row holds it, and its name in the copy.
struct Match {
    // Position in the list given by columnNames, counted from 0; run hands it to Reader::value, so
    // both must number the columns alike.
    int sourceColumn;
    QString target;
};

// The order of columns is also that of the insert's parameters: columns[0] fills the first marker,
// whatever its place in the source row.
struct Plan {
    Step step;
    QString sourceName;
    QList<Match> columns;
};

// The lock conflicts Firebird gives a transaction that does not wait.
bool isLockConflict(const db::DatabaseError& error)
{
    constexpr long lockConflict = 335544345;
    constexpr long deadlock = 335544336;
    constexpr long updateConflict = 335544451;
    return error.firebirdCode() == lockConflict || error.firebirdCode() == deadlock
        || error.firebirdCode() == updateConflict;
}

QStringList targetColumns(db::Database& database, db::Transaction& transaction, const QString& table)
{
    db::Statement query(&database, &transaction);
    // The system table pads its names with blanks; without trim, shorter names would not equal the
    // source's.
    query.prepare(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ? "
                                 "order by rdb$field_position"));
    query.setParam(0, table);
    query.execute();
    QStringList names;
    while (query.fetch())
        names << query.value(0).toString();
    // A table has at least one column, so no row at all means there is no such table.
    if (names.isEmpty())
        throw db::DatabaseError(QStringLiteral("La table %1 est absente de la base de données.").arg(table));
    return names;
}

// With two columns matched, both lists get two entries and the statement ends in "values (?, ?)".
// An empty plan would give empty brackets, which is not valid SQL; run skips such a plan
// beforehand.
QString insertSql(const Plan& plan)
{
    QStringList names;
    QStringList markers;
    for (const Match& match : plan.columns) {
        names << db::quoteIdentifier(match.target);
        markers << QStringLiteral("?");
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(db::quoteIdentifier(plan.step.target), names.join(QStringLiteral(", ")),
             markers.join(QStringLiteral(", ")));
}

void check(const std::atomic_bool* cancelled)
{
    if (cancelled && cancelled->load())
        throw job::Cancelled();
}

} // namespace

// Built once, on the first call. The list must hold stepCount entries, as stepText shows that
// constant as the total.
const QList<Step>& steps()
{
    static const QList<Step> list = [] {
        QList<Step> made;
        for (const char* table :
             {"O_INDIV", "O_INDIVP", "O_SOCIET", "V_GEN_IND_INDIV", "V_GEN_IND_INDIVP", "V_GEN_IND_SOCIET", "O_PREST",
              "O_ACTION", "O_REFPRE", "O_UTILIS", "O_VOLPRE", "O_INDPRE", "O_VOLACT", "O_PROG"})
            made.append({QString::fromLatin1(table), QStringLiteral("RMA_") + QString::fromLatin1(table)});
        return made;
    }();
    return list;
}

// Must name the same tables as the targets of steps(): one left out would keep its old rows beside
// the new ones.
const QStringList& emptyingOrder()
{
    static const QStringList order{
        QStringLiteral("RMA_O_INDIV"),          QStringLiteral("RMA_O_INDIVP"),
        QStringLiteral("RMA_O_SOCIET"),         QStringLiteral("RMA_O_ACTION"),
        QStringLiteral("RMA_O_PREST"),          QStringLiteral("RMA_O_REFPRE"),
        QStringLiteral("RMA_O_UTILIS"),         QStringLiteral("RMA_O_VOLPRE"),
        QStringLiteral("RMA_O_INDPRE"),         QStringLiteral("RMA_O_VOLACT"),
        QStringLiteral("RMA_O_PROG"),           QStringLiteral("RMA_V_GEN_IND_INDIV"),
        QStringLiteral("RMA_V_GEN_IND_INDIVP"), QStringLiteral("RMA_V_GEN_IND_SOCIET"),
    };
    return order;
}

QString sourceTable(const QString& table, Mode mode)
{
    // O_PROG becomes CNASEA.O_PROG in Database mode and CNASEA_O_PROG in Archive mode.
    return QStringLiteral("CNASEA") + (mode == Mode::Database ? u'.' : u'_') + table;
}

QString stepText(int step)
{
    return QStringLiteral("Intégration des données RMA (%1/%2)").arg(step).arg(stepCount);
}

void run(db::Database& database, const QString& connection, Mode mode, const Listener& listener,
         const std::atomic_bool* cancelled)
{
    const auto label = [&listener](const QString& text) {
        if (listener.label)
            listener.label(text);
    };
    const auto progress = [&listener](qint64 done, qint64 total) {
        if (listener.progress)
            listener.progress(done, total);
    };

    // Every source is there, and its columns known, before anything is touched.
    std::unique_ptr<extdb::Source> opened;
    try {
        opened = std::make_unique<extdb::Source>(connection);
    } catch (const extdb::SourceError& error) {
        // ConnectionFailed derives from SourceError, so a caller that tells them apart must catch
        // it first.
        throw ConnectionFailed(error.message());
    }
    const extdb::Source& source = *opened;
    db::Transaction transaction(&database);
    transaction.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
    transaction.start();
    QList<Plan> plans;
    for (const Step& step : steps()) {
        check(cancelled);
        Plan plan{step, sourceTable(step.source, mode), {}};
        if (!source.hasTable(plan.sourceName))
            throw extdb::SourceError(MissingSourceText.arg(plan.sourceName));
        const QStringList sourceColumns = source.columnNames(plan.sourceName);
        const QStringList targets = targetColumns(database, transaction, step.target);
        for (int column = 0; column < sourceColumns.size(); ++column)
            for (const QString& target : targets)
                if (target.compare(sourceColumns[column], Qt::CaseInsensitive) == 0)
                    plan.columns.append({column, target});
        plans.append(plan);
    }

    // A second import meanwhile waits for nothing: it is refused here.
    try {
        // The updated row stays held until this transaction ends. With "nowait", the same update
        // from another import fails at once instead of queueing, and isLockConflict recognises the
        // error.
        db::Statement lock(&database, &transaction);
        lock.prepare(QStringLiteral("update RMA_IMPORT set DAT_RMA_IMPORT = current_timestamp "
                                    "where NUM_RMA_IMPORT = 1"));
        lock.execute();
    } catch (const db::DatabaseError& error) {
        if (isLockConflict(error))
            throw db::DatabaseError(BusyText, error.firebirdCode(), error.sqlCode());
        throw;
    }

    label(EmptyingText);
    for (const QString& table : emptyingOrder()) {
        check(cancelled);
        db::Statement emptying(&database, &transaction);
        emptying.prepare(QStringLiteral("delete from ") + db::quoteIdentifier(table));
        emptying.execute();
    }

    constexpr int rowsPerTelling = 200;
    for (int index = 0; index < plans.size(); ++index) {
        const Plan& plan = plans[index];
        label(stepText(index + 1));
        const qint64 total = source.rowCount(plan.sourceName);
        progress(0, total);
        if (plan.columns.isEmpty())
            continue; // nothing in common: no row could be told from another
        db::Statement insert(&database, &transaction);
        // Prepared once per table; each row then sets every parameter again, so no value of the
        // row before can remain.
        insert.prepare(insertSql(plan));
        extdb::Reader rows = source.read(plan.sourceName);
        qint64 done = 0;
        while (rows.next()) {
            check(cancelled);
            for (int param = 0; param < plan.columns.size(); ++param)
                insert.setParam(param, rows.value(plan.columns[param].sourceColumn));
            insert.execute();
            // With 450 rows the listener hears 200 and 400 here, then 450 after the loop.
            if (++done % rowsPerTelling == 0)
                progress(done, total);
        }
        // The count was taken before the reading: had it said 100 and 103 rows came, this tells
        // 103 of 103.
        progress(done, std::max(total, done));
    }
    check(cancelled);
    transaction.commit();
    label(DoneText);
}

} // namespace RmaImport
