#pragma once
// The statements a query writes its rows back with. In them :COLUMN is the
// row's new value and :OLD_COLUMN the value it had when read, so a statement can
// find a row whose key itself changes ("where NUM = :OLD_NUM"). The refresh
// statement, when set, reads back what triggers computed after a write.

#include <QObject>
#include <QStringList>

namespace db {

class UpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit UpdateSQL(QObject* parent = nullptr) : QObject(parent) {}

    QStringList modifySQL;
    QStringList insertSQL;
    QStringList deleteSQL;
    QStringList refreshSQL;

    void setModifySQL(const QString& sql) { modifySQL = QStringList{sql}; }
    void setInsertSQL(const QString& sql) { insertSQL = QStringList{sql}; }
    void setDeleteSQL(const QString& sql) { deleteSQL = QStringList{sql}; }
    void setRefreshSQL(const QString& sql) { refreshSQL = QStringList{sql}; }
};

} // namespace db
