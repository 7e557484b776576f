#pragma once
// The three analysis tables as master-detail datasets on one transaction:
// every domain, the axes of the current domain, the cube definitions of the
// current axis. Each post and delete goes to the server at once and nothing
// is committed here; new rows take the order 0 and their owner's key.

#include <QObject>

namespace db {
class Database;
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace analysis {

class AnalysisDomainDatasets : public QObject {
    Q_OBJECT
public:
    AnalysisDomainDatasets(db::Database* database, db::Transaction* transaction, QObject* parent = nullptr);

    void open();

    db::Query* domains() const { return m_domains; }
    db::Query* axes() const { return m_axes; }
    db::Query* cubes() const { return m_cubes; }
    db::DataSource* domainSource() const { return m_domainSource; }
    db::DataSource* axisSource() const { return m_axisSource; }
    db::DataSource* cubeSource() const { return m_cubeSource; }
    db::Transaction* transaction() const { return m_transaction; }

    // Posts an edit in progress of every dataset, details first, and writes
    // what is still pending: raises when anything was not stored.
    void postPendingEdits();

private:
    void buildDomains(db::Database* database);
    void buildAxes(db::Database* database);
    void buildCubes(db::Database* database);
    void sendAtOnce(db::Query* query);

    db::Transaction* m_transaction;
    db::Query* m_domains = nullptr;
    db::Query* m_axes = nullptr;
    db::Query* m_cubes = nullptr;
    db::DataSource* m_domainSource = nullptr;
    db::DataSource* m_axisSource = nullptr;
    db::DataSource* m_cubeSource = nullptr;
};

} // namespace analysis
