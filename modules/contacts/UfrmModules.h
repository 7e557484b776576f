#pragma once
// The grid in which an administrator switches the optional modules on and
// off ("Actif", the only editable column). Its host opens QModules, applies
// and commits trModules on save, and rolls it back on cancel.

#include <QFrame>

class QLabel;
class TBMDBGrid;

namespace db {
class DataSource;
class Database;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TfrmModules : public QFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TfrmModules(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TfrmModules() override;

    QLabel* lbModules;
    TBMDBGrid* dbgModules;
    db::Transaction* trModules;
    db::Query* QModules;
    db::UpdateSQL* upModules;
    db::DataSource* DSModules;

    static inline const QString Note = QStringLiteral("Précisez ci-dessous les modules à activer :");
    static constexpr int kImageColumnWidth = 42;
    static constexpr int kTitleHeight = 25;
    static constexpr int kRowHeight = 45;

private:
    void buildData(db::Database* database);
    void buildGrid();
};
