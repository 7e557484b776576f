/*
 * Builds three linked queries, domains over axes over cube definitions, each with its own write
 * statements, key generator and data source. Moving in a master changes what its detail shows, and
 * a detail takes its owner's key from the master's current row just before it is posted. The
 * constructor only prepares the queries; open must be called before rows can be read, and
 * postPendingEdits stores what remains unsent.
 */
#include "modules/analysis/domainfile/AnalysisDomainDatasets.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

namespace analysis {

namespace {

// Only a null is replaced: an order already entered, 0 included, stays as it is.
void zeroWhenEmpty(db::DataSet& dataSet, const QString& fieldName)
{
    db::Field* field = dataSet.fieldByName(fieldName);
    if (field->isNull())
        field->setValue(0);
}

// Derives the three write statements from one column list. With key NUM_DOM and columns NUM_DOM
// and LIBELLE_DOM, the update reads "update STAT_CUBE_DOM set LIBELLE_DOM = :LIBELLE_DOM where
// NUM_DOM = :OLD_NUM_DOM", and the insertion names both columns. The list must hold the key, or
// new rows would be inserted without it, and at least one other column, or the update would have
// nothing to set.
db::UpdateSQL* updateObject(QObject* owner, const QString& table, const QString& key, const QStringList& columns)
{
    auto* update = new db::UpdateSQL(owner);
    QStringList assignments;
    QStringList values;
    for (const QString& column : columns) {
        if (column != key)
            assignments.append(column + QStringLiteral(" = :") + column);
        values.append(u':' + column);
    }
    // The marker %1 stands twice and one arg call fills both places, giving for instance "NUM_DOM
    // = :OLD_NUM_DOM".
    const QString byOldKey = QStringLiteral(" where %1 = :OLD_%1").arg(key);
    update->setModifySQL(QStringLiteral("update %1 set %2").arg(table, assignments.join(QStringLiteral(", ")))
                         + byOldKey);
    update->setInsertSQL(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), values.join(u',')));
    update->setDeleteSQL(QStringLiteral("delete from %1").arg(table) + byOldKey);
    return update;
}

} // namespace

AnalysisDomainDatasets::AnalysisDomainDatasets(db::Database* database, db::Transaction* transaction, QObject* parent)
    : QObject(parent),
      m_transaction(transaction)
{
    // The order matters: the axes query is attached to the source made by buildDomains, and the
    // cubes query to the one made by buildAxes.
    buildDomains(database);
    buildAxes(database);
    buildCubes(database);
}

void AnalysisDomainDatasets::buildDomains(db::Database* database)
{
    m_domains = new db::Query(database, m_transaction, this);
    m_domains->setObjectName(QStringLiteral("QDomaine"));
    m_domains->setSql(QStringLiteral("select * from STAT_CUBE_DOM order by ORDER_DOM, LIBELLE_DOM"));
    m_domains->setUpdateObject(updateObject(this, QStringLiteral("STAT_CUBE_DOM"), QStringLiteral("NUM_DOM"),
                                            {QStringLiteral("NUM_DOM"), QStringLiteral("LIBELLE_DOM"),
                                             QStringLiteral("ORDER_DOM"), QStringLiteral("DROIT_DOM")}));
    m_domains->setGenerator(QStringLiteral("NUM_DOM"), QStringLiteral("INC_NUM_CUBE_DOM"));
    m_domains->setKeyFields(QStringLiteral("NUM_DOM"));
    m_domains->events.beforePost = [](db::DataSet& dataSet) { zeroWhenEmpty(dataSet, QStringLiteral("ORDER_DOM")); };
    sendAtOnce(m_domains);
    m_domainSource = new db::DataSource(m_domains, this);
}

void AnalysisDomainDatasets::buildAxes(db::Database* database)
{
    m_axes = new db::Query(database, m_transaction, this);
    m_axes->setObjectName(QStringLiteral("QAxe"));
    // The parameter bears the name of the domain's key field, which ties the axes to the current
    // row of the master source. Renaming one without the other would break the link.
    m_axes->setSql(QStringList{QStringLiteral("select * from STAT_CUBE_AXE where NUM_DOM_AXE = :NUM_DOM"),
                               QStringLiteral("order by ORDER_AXE, LIBELLE_AXE")});
    m_axes->setDataSource(m_domainSource);
    m_axes->setUpdateObject(
        updateObject(this, QStringLiteral("STAT_CUBE_AXE"), QStringLiteral("NUM_AXE"),
                     {QStringLiteral("NUM_AXE"), QStringLiteral("LIBELLE_AXE"), QStringLiteral("ORDER_AXE"),
                      QStringLiteral("NUM_DOM_AXE"), QStringLiteral("SQL_AXE")}));
    m_axes->setGenerator(QStringLiteral("NUM_AXE"), QStringLiteral("INC_NUM_CUBE_AXE"));
    m_axes->setKeyFields(QStringLiteral("NUM_AXE"));
    // Runs at every post, not just for new rows, and overwrites whatever owner key the row held:
    // with domain 7 current, NUM_DOM_AXE becomes 7. The domain cursor must therefore stand on the
    // intended owner when an axis is posted.
    m_axes->events.beforePost = [this](db::DataSet& dataSet) {
        zeroWhenEmpty(dataSet, QStringLiteral("ORDER_AXE"));
        dataSet.fieldByName(QStringLiteral("NUM_DOM_AXE"))
            ->setValue(m_domains->fieldByName(QStringLiteral("NUM_DOM"))->value());
    };
    sendAtOnce(m_axes);
    m_axisSource = new db::DataSource(m_axes, this);
}

void AnalysisDomainDatasets::buildCubes(db::Database* database)
{
    m_cubes = new db::Query(database, m_transaction, this);
    m_cubes->setObjectName(QStringLiteral("QCubeDef"));
    m_cubes->setSql(QStringList{QStringLiteral("select * from STAT_CUBE_DEF where NUM_CUBE_AXE_DEF = :NUM_AXE"),
                                QStringLiteral("order by LIB_CUBE_DEF")});
    m_cubes->setDataSource(m_axisSource);
    m_cubes->setUpdateObject(updateObject(this, QStringLiteral("STAT_CUBE_DEF"), QStringLiteral("NUM_CUBE_DEF"),
                                          {QStringLiteral("NUM_CUBE_DEF"), QStringLiteral("NUM_CUBE_AXE_DEF"),
                                           QStringLiteral("LIB_CUBE_DEF"), QStringLiteral("SCHEMA_CUBE_DEF")}));
    m_cubes->setGenerator(QStringLiteral("NUM_CUBE_DEF"), QStringLiteral("INC_NUM_CUBE_DEF"));
    m_cubes->setKeyFields(QStringLiteral("NUM_CUBE_DEF"));
    // Cube definitions have no order column and sort by label, so only the owner's key is filled
    // in, from the current axis.
    m_cubes->events.beforePost = [this](db::DataSet& dataSet) {
        dataSet.fieldByName(QStringLiteral("NUM_CUBE_AXE_DEF"))
            ->setValue(m_axes->fieldByName(QStringLiteral("NUM_AXE"))->value());
    };
    sendAtOnce(m_cubes);
    m_cubeSource = new db::DataSource(m_cubes, this);
}

// Shared by the three queries so that they store changes alike; a query built without it would not
// follow the same rule of sending each change.
void AnalysisDomainDatasets::sendAtOnce(db::Query* query)
{
    query->setCachedUpdates(true);
    query->setFetchOnDemand(false);
    query->setApplyEachChange(true);
}

void AnalysisDomainDatasets::open()
{
    // The transaction is started first, then masters are opened before details, so that each
    // detail finds a current owner row to take its parameter from.
    m_transaction->ensureStarted();
    m_domains->open();
    m_axes->open();
    m_cubes->open();
}

void AnalysisDomainDatasets::postPendingEdits()
{
    // An exception from one dataset leaves the loop, so those after it are not reached: a failure
    // on the cubes leaves the axes and domains unstored by this call.
    for (db::Query* query : {m_cubes, m_axes, m_domains})
        query->storeChanges();
}

} // namespace analysis
