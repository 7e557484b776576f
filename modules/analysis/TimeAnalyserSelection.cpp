/*
 * Keeps the period, the selections and their models in database tables, through one transaction
 * that starts with whichever call comes first. Reads use that same transaction, so they see
 * changes not yet committed; commit keeps these and destruction drops them. Selections are stored
 * under category numbers but model rows under text codes, and saveModel and loadModel copy between
 * the two with categoryCode, category by category in copyOrder.
 */
#include "modules/analysis/TimeAnalyserSelection.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QVariant>

namespace analysis {

// Nothing starts here: the parameters must be set before ensureStarted first runs. With
// "rec_version" a read takes the last committed version of a row that another transaction is
// changing, instead of failing on it.
TimeAnalyserSelection::TimeAnalyserSelection(db::Database* database)
    : m_database(database),
      m_transaction(std::make_unique<db::Transaction>(database))
{
    // Shared rows that the lock guards: waiting would only hide a stale lock.
    m_transaction->setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
}

TimeAnalyserSelection::~TimeAnalyserSelection()
{
    // What was not applied is not kept.
    if (m_transaction->active())
        m_transaction->rollback();
}

// Values bind by position, values[0] to the first marker. The method can be const, and so serve
// the reading methods' helpers, because it changes only what the member pointers lead to.
void TimeAnalyserSelection::exec(const QString& sql, const QVariantList& values) const
{
    m_transaction->ensureStarted();
    db::Statement statement(m_database, m_transaction.get());
    statement.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(i, values.at(i));
    statement.execute();
}

// Gives the first column of the first row. No row and a null column both come back as a null
// variant, so a caller cannot tell them apart.
QVariant TimeAnalyserSelection::scalar(const QString& sql, const QVariantList& values) const
{
    m_transaction->ensureStarted();
    db::Statement statement(m_database, m_transaction.get());
    statement.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(i, values.at(i));
    statement.execute();
    const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
    statement.close();
    return value;
}

QDate TimeAnalyserSelection::periodStart() const
{
    // A missing row or a null date converts to an invalid QDate, which setPeriod in turn stores as
    // null: an unset bound survives the round trip.
    return scalar(QStringLiteral("select DEB_DATE from STAT_DATE where NUM_DATE = 1")).toDate();
}

QDate TimeAnalyserSelection::periodEnd() const
{
    return scalar(QStringLiteral("select FIN_DATE from STAT_DATE where NUM_DATE = 1")).toDate();
}

void TimeAnalyserSelection::setPeriod(const QDate& start, const QDate& end)
{
    // Matching on NUM_DATE overwrites row 1 when it exists and creates it otherwise, so the table
    // needs no preparation.
    exec(QStringLiteral("update or insert into STAT_DATE (NUM_DATE, DEB_DATE, FIN_DATE) values (1, ?, ?) "
                        "matching (NUM_DATE)"),
         {start.isValid() ? QVariant(start) : QVariant(), end.isValid() ? QVariant(end) : QVariant()});
}

QList<int> TimeAnalyserSelection::numbers(int category) const
{
    m_transaction->ensureStarted();
    db::Statement read(m_database, m_transaction.get());
    read.prepare(QStringLiteral("select NUM_TPS_REF from STAT_TPS_REF where NUM_CAT_TPS_REF = ? order by 1"));
    read.setParam(0, category);
    read.execute();
    QList<int> found;
    while (read.fetch())
        found << read.value(0).toInt();
    read.close();
    return found;
}

// Going through add drops repeats: 3, 5, 3 stores 3 and 5. An empty list just empties the
// category.
void TimeAnalyserSelection::setNumbers(int category, const QList<int>& numbers)
{
    clear(category);
    for (const int number : numbers)
        add(category, number);
}

bool TimeAnalyserSelection::add(int category, int number)
{
    // The count also sees rows added earlier in this transaction, before any commit.
    if (scalar(QStringLiteral("select count(*) from STAT_TPS_REF where NUM_CAT_TPS_REF = ? and NUM_TPS_REF = ?"),
               {category, number})
            .toInt()
        > 0)
        return false;
    exec(QStringLiteral("insert into STAT_TPS_REF (NUM_CAT_TPS_REF, NUM_TPS_REF) values (?, ?)"), {category, number});
    return true;
}

void TimeAnalyserSelection::clear(int category)
{
    exec(QStringLiteral("delete from STAT_TPS_REF where NUM_CAT_TPS_REF = ?"), {category});
}

QList<TimeAnalyserSelection::Choice> TimeAnalyserSelection::choices(int category) const
{
    QString sql;
    switch (category) {
    case Advisers:
        sql = QStringLiteral("select NUM_CONS, FULL_NOM_CONS from V_GEN_CONSEILLER where VISU_PLAN_CONS = 1 "
                             "order by FULL_NOM_CONS, NUM_CONS");
        break;
    case Individuals:
        // Joining a null first name gives null, which coalesce turns into an empty text, so the
        // surname alone remains instead of the whole label being lost. The sort is by column
        // position: label, then number.
        sql = QStringLiteral("select distinct NUM_INDIV, trim(NOM_INDIV || coalesce(' ' || PNOM_INDIV, '')) "
                             "from GEN_INDIV where trim(coalesce(NOM_INDIV, '')) <> '' order by 2, 1");
        break;
    case ActionTypes:
        sql = QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 920 "
                             "and NUM_REF_SP <> 920005 order by LIBELLE_REF_SP, NUM_REF_SP");
        break;
    default: return {};
    }
    m_transaction->ensureStarted();
    db::Statement read(m_database, m_transaction.get());
    read.prepare(sql);
    read.execute();
    QList<Choice> found;
    while (read.fetch())
        found.append({read.value(0).toInt(), read.value(1).toString()});
    read.close();
    return found;
}

// The label order matters beyond display: TimeAnalyserTree::build keeps the order of its items
// among siblings. A null master reads as 0.
QList<TimeAnalyserTree::Item> TimeAnalyserSelection::treeItems(int category) const
{
    QString sql;
    if (category == DossierItems)
        sql = QStringLiteral("select NUM_ACTION_TPS, MASTER_ACTION_TPS, TYPE_TPS, LIBELLE_TPS from REF_PLAN_TPS_SUIVI "
                             "where TYPE_TPS in ('PRG', 'ACT', 'TAC') order by LIBELLE_TPS, NUM_ACTION_TPS");
    else if (category == ProgrammeItems)
        sql = QStringLiteral("select NUM_ACTION_PRG, MASTER_ACTION_PRG, TYPE_PRG, LIBELLE_PRG from REF_PLAN_TPS_PRG "
                             "where TYPE_PRG in ('PRG', 'ACT', 'TAC') order by LIBELLE_PRG, NUM_ACTION_PRG");
    else
        return {};
    m_transaction->ensureStarted();
    db::Statement read(m_database, m_transaction.get());
    read.prepare(sql);
    read.execute();
    QList<TimeAnalyserTree::Item> found;
    while (read.fetch())
        found.append(
            {read.value(0).toInt(), read.value(1).toInt(), read.value(2).toString(), read.value(3).toString()});
    read.close();
    return found;
}

QList<TimeAnalyserSelection::Model> TimeAnalyserSelection::models() const
{
    m_transaction->ensureStarted();
    db::Statement read(m_database, m_transaction.get());
    read.prepare(QStringLiteral("select NUM_MOD, LIBELLE_MOD from STAT_TPS_REF_MOD order by LIBELLE_MOD, NUM_MOD"));
    read.execute();
    QList<Model> found;
    while (read.fetch())
        found.append({read.value(0).toInt(), read.value(1).toString()});
    read.close();
    return found;
}

int TimeAnalyserSelection::saveModel(const QString& label)
{
    // The label compares as stored, case included.
    QVariant model = scalar(QStringLiteral("select min(NUM_MOD) from STAT_TPS_REF_MOD where LIBELLE_MOD = ?"), {label});
    // An aggregate returns a row even when nothing matches, so null here means the label is new.
    // If several models bear the label, min settles on the lowest number.
    if (model.isNull()) {
        model = scalar(QStringLiteral("select next value for INC_NUM_MOD_STAT_TPS_REF from RDB$DATABASE"));
        exec(QStringLiteral("insert into STAT_TPS_REF_MOD (NUM_MOD, LIBELLE_MOD) values (?, ?)"), {model, label});
    }
    // The old rows go first, so that saving under an existing label replaces the model instead of
    // merging with it.
    exec(QStringLiteral("delete from STAT_TPS_REF_MOD_DET where NUM_MOD_DET = ?"), {model});
    // The server copies the rows itself; a number selected under category 2 is stored with the
    // code "SUIV".
    for (const int category : copyOrder())
        exec(QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) "
                            "select ?, NUM_TPS_REF, ? from STAT_TPS_REF where NUM_CAT_TPS_REF = ?"),
             {model, categoryCode(category), category});
    return model.toInt();
}

// Every category is emptied first, so one without rows in the model ends up empty rather than
// keeping its former numbers. Repeated model rows are reduced to one by distinct, in keeping with
// what add guarantees.
void TimeAnalyserSelection::loadModel(int model)
{
    exec(QStringLiteral("delete from STAT_TPS_REF"));
    for (const int category : copyOrder())
        exec(QStringLiteral("insert into STAT_TPS_REF (NUM_CAT_TPS_REF, NUM_TPS_REF) "
                            "select distinct ?, NUM_TPS_DET from STAT_TPS_REF_MOD_DET "
                            "where NUM_MOD_DET = ? and NUM_TYP_DET = ?"),
             {category, model, categoryCode(category)});
}

void TimeAnalyserSelection::renameModel(int model, const QString& label)
{
    exec(QStringLiteral("update STAT_TPS_REF_MOD set LIBELLE_MOD = ? where NUM_MOD = ?"), {label, model});
}

void TimeAnalyserSelection::deleteModel(int model)
{
    // Details go before their model, so that no detail row is left without one.
    exec(QStringLiteral("delete from STAT_TPS_REF_MOD_DET where NUM_MOD_DET = ?"), {model});
    exec(QStringLiteral("delete from STAT_TPS_REF_MOD where NUM_MOD = ?"), {model});
}

// Does nothing when no transaction is active. The next read or write after a commit starts a new
// one.
void TimeAnalyserSelection::commit()
{
    if (m_transaction->active())
        m_transaction->commit();
}

// These codes are stored in the model rows: changing one would make loadModel miss the rows saved
// under the old code.
QString TimeAnalyserSelection::categoryCode(int category)
{
    switch (category) {
    case Advisers: return QStringLiteral("CONS");
    case DossierItems: return QStringLiteral("SUIV");
    case ActionTypes: return QStringLiteral("TYPE");
    case Individuals: return QStringLiteral("INDIV");
    case ProgrammeItems: return QStringLiteral("PRG");
    default: return QString();
    }
}

int TimeAnalyserSelection::categoryOfCode(const QString& code)
{
    // Relies on the categories being numbered without gaps from Advisers to ProgrammeItems; "PRG"
    // is found last, at 5.
    for (int category = Advisers; category <= ProgrammeItems; ++category)
        if (categoryCode(category) == code)
            return category;
    return 0;
}

// Must list each category once: loadModel empties them all but refills only those named here.
const QList<int>& TimeAnalyserSelection::copyOrder()
{
    static const QList<int> order{ActionTypes, DossierItems, ProgrammeItems, Individuals, Advisers};
    return order;
}

} // namespace analysis
