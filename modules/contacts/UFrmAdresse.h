#pragma once
// The addresses of a live contact, one tab per address in their order (the
// main address first), the postal text of the chosen one, and the
// contact's telephone, fax, mail and mobile. Read through the frame's own
// transaction, committed before each reading.

#include <QFrame>

class QGroupBox;
class QTabBar;

namespace db {
class DataSource;
class Database;
class Query;
class Transaction;
} // namespace db

namespace ui {
class DBEdit;
class DBMemo;
} // namespace ui

class TFrmAdresse : public QFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TFrmAdresse(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TFrmAdresse() override;

    void SetAdresse(int mNumIndiv);
    // The chosen tab's address becomes the current row; the change is always allowed.
    void tabSetAdresseChanging(int index);

    ui::DBMemo* mmAdresse;
    QTabBar* tabSetAdresse;
    QGroupBox* gbContact;
    ui::DBEdit* edTel;
    ui::DBEdit* edFax;
    ui::DBEdit* edMail;
    ui::DBEdit* edPortable;
    db::Transaction* trAdresse;
    db::Query* QAdresse;
    db::DataSource* DSAdresse;

private:
    bool m_filling = false;
};
