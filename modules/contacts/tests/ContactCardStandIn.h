#pragma once
// A small form with the contact card's names, on which the address tools and
// the checks are put as the card puts them: the main address's boxes on
// "Individu", the empty "Adresses" page, the bank and social boxes and the
// card's buttons, over a record query of GEN_INDIV in the card's transaction.

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace ui {
class DBEdit;
}

class ContactCardStandIn : public QWidget {
    Q_OBJECT
public:
    explicit ContactCardStandIn(std::unique_ptr<db::Database> database);
    ~ContactCardStandIn() override;

    void open(int number, int sequence = 0);
    // "Ok": posts what is being edited and commits; "Fermer": rolls back.
    void ok();
    void close();

    ui::DBEdit* edit(const QString& fieldName) const;
    QString value(const QString& fieldName) const;

    std::unique_ptr<db::Database> database;
    db::Transaction* trDetail;
    db::Query* QDetail;
    db::UpdateSQL* upDetail;
    db::DataSource* dsDetail;
    QWidget* tsIndiv;
    QWidget* tsAdresses;

signals:
    void pageArrived(QWidget* page);
    // After every opening of the record, as the card says it.
    void recordLoaded();

private:
    void addEdit(QWidget* page, const QString& fieldName);
};
