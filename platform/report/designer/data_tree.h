#pragma once
// The data tree: the report's datasets with their fields (a report query's
// from preparing its SQL on the report connection), the datasets the
// application publishes, the report's variables by category, the system
// values and the functions by category with their descriptions. Its items
// are dragged onto the canvas or into a memo's text as expressions.

#include <QHash>
#include <QTreeWidget>

namespace db {
class Database;
}

namespace report {

class DesignDocument;
class UserFunctions;

class DataTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int expressionRole = Qt::UserRole + 1;
    static constexpr int widthRole = Qt::UserRole + 2; // a field's display width in template units
    static QString mimeType() { return QStringLiteral("application/x-tamro-report-expression"); }
    static QStringList systemValues();

    explicit DataTree(DesignDocument& document, QWidget* parent = nullptr);

    // Not owned; the queries' fields are read on it.
    void setConnection(db::Database* database);
    void publishDataSet(const QString& name, const QStringList& fields);
    void setFunctions(const UserFunctions* functions);
    // The same sources as another tree (the memo editor's copy).
    void copySourcesFrom(const DataTree& other);
    void rebuild();

    QStringList fieldsOf(const QString& dataSet) const;
    // The application's datasets by their names.
    QStringList publishedDataSets() const;
    // The fields of a query's SQL, prepared again on the connection (the
    // tables may have changed since); error is why it could not be.
    QStringList testQuery(const QString& sql, QString& error);
    QTreeWidgetItem* dataSetItem(const QString& name) const;
    QTreeWidgetItem* itemWithExpression(const QString& expression) const;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

signals:
    void expressionActivated(const QString& expression);

private:
    struct Field {
        QString name;
        double width = 0;
    };
    struct Fields {
        QList<Field> fields;
        QString error;
    };
    Fields queryFields(const QString& sql);
    QTreeWidgetItem* category(const QString& caption);
    void addDataSet(QTreeWidgetItem* parent, const QString& name, const Fields& fields);

    DesignDocument& m_document;
    db::Database* m_database = nullptr;
    const UserFunctions* m_functions = nullptr;
    QList<QPair<QString, QStringList>> m_published;
    QHash<QString, Fields> m_preparedFields; // by SQL text, prepared once
};

} // namespace report
