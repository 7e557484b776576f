#pragma once
// The datasets a report reads, found by name without regard to case: the
// application's own datasets published by name, and the template's queries,
// made on the report connection and (re)opened with their parameters
// evaluated as expressions.

#include "platform/report/expression_context.h"
#include "platform/report/report_query_definition.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace report {

class ReportDataSets {
public:
    ReportDataSets();
    ~ReportDataSets();

    void publish(const QString& name, db::DataSet* dataSet);
    void unpublish(const QString& name);
    void setConnection(db::Database* database, db::Transaction* transaction);
    db::Database* database() const { return m_database; }
    // The application's datasets, by upper-case name (those still alive).
    QHash<QString, db::DataSet*> published() const;
    // Makes the template's queries (replacing those of the previous template).
    void setQueries(const std::vector<ReportQueryDefinition>& definitions);

    // nullptr when nothing of that name exists.
    db::DataSet* find(const QString& name) const;
    bool isQuery(const QString& name) const;
    // Opens every enabled query; raises ReportError without a connection.
    void openQueries(ExpressionContext& context);
    // Closes and opens one query with its parameters evaluated now.
    void reopenQuery(const QString& name, ExpressionContext& context);
    // Ends what the run opened (its own read transaction, the queries).
    void finishRun();

private:
    struct QueryEntry {
        ReportQueryDefinition definition;
        std::unique_ptr<db::Query> query;
    };
    QueryEntry* findQuery(const QString& name);
    const QueryEntry* findQuery(const QString& name) const;
    void open(QueryEntry& entry, ExpressionContext& context);
    db::Transaction* runTransaction();

    QHash<QString, QPointer<db::DataSet>> m_published; // by upper-case name
    std::vector<QueryEntry> m_queries;
    QPointer<db::Database> m_database;
    QPointer<db::Transaction> m_transaction;
    std::unique_ptr<db::Transaction> m_ownTransaction;
};

} // namespace report
