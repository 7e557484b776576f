#pragma once
// The change log of one contact version, newest first, read through the
// frame's own transaction, committed before each reading so that the
// changes other users saved meanwhile show.

#include "modules/contacts/UAM009CFrames.h"

#include <QFrame>

class QLabel;
class TBMDBGrid;

namespace db {
class DataSource;
class Database;
class Query;
class Transaction;
} // namespace db

class TfrmLogTable : public QFrame, public TContactChangeLogFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TfrmLogTable(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TfrmLogTable() override;

    void SetLog(int mKeyValueField1, int mKeyValueField2) override;

    QLabel* Panel1;
    TBMDBGrid* gridLog;
    db::Transaction* trLog;
    db::Query* QLog;
    db::DataSource* DSLog;
};
