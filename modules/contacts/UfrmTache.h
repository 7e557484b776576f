#pragma once
// The current user's tasks about one contact, as recipient or requester: a
// read-only to-do list (priority, status, subject, dates, progress, project,
// recipient). Read through the frame's own transaction, committed before each
// reading, so that it shows what other users committed. A double click opens
// the task.

#include <QFrame>

class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

class TfrmTache : public QFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TfrmTache(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TfrmTache() override;

    void SetTache(int mNumIndiv);
    void dbTodoDblClick(QTreeWidgetItem* item);

    QTreeWidget* dbTodo;
    db::Transaction* trTache;
    db::Query* QTache;

    enum Column { Handle, Priority, Status, Subject, Start, Due, Progress, Project, Recipient };
    // "dd/MM/yyyy", or three hyphens for no date.
    static QString dateText(const QVariant& date);
    static constexpr int kTaskImage = 60;

private:
    void fill();
};
