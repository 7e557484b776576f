#pragma once
// "Data...": the datasets the report uses, the application's published ones
// and the report's queries, each ticked or not, and the queries themselves:
// their names, SQL lines and parameters (name, data type, expression such
// as "<V_NUM_SUIVI>"). "Tester" prepares a query's SQL on the report
// connection and lists its fields. Accepted, the queries and the list of
// datasets used change as one undo step; the data tree then shows the
// queries' fields.

#include "platform/report/report_template.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class CodeEditor;
}

namespace report {

class DataTree;
class DesignDocument;

class DataEditor : public QDialog {
    Q_OBJECT
public:
    DataEditor(DesignDocument& document, DataTree& sources, QWidget* parent = nullptr);

    // The data types a parameter may have.
    static QStringList dataTypes();
    // The datasets ticked in the template's list of those used, by name.
    static QStringList usedDataSets(const ReportTemplate& reportTemplate);

    QTreeWidget* dataSets() const { return m_dataSets; }
    QLineEdit* queryName() const { return m_name; }
    ui::CodeEditor* sql() const { return m_sql; }
    QTableWidget* parameters() const { return m_parameters; }
    QListWidget* fields() const { return m_fields; }
    QLabel* error() const { return m_error; }

    void addQuery();
    void removeQuery();
    // The query edited; -1: an application's dataset or none.
    int currentQuery() const;
    void setCurrentQuery(int index);
    void addParameter(const QString& name, const QString& dataType, const QString& expression);
    void removeParameter();
    void test();
    QString problem();

    void accept() override;

private:
    void keepCurrent();
    void showCurrent();
    QTreeWidgetItem* queryItem(int index) const;

    DesignDocument& m_document;
    DataTree& m_sources;
    std::vector<ReportQueryDefinition> m_queries;
    int m_shown = -1;
    QTreeWidget* m_dataSets;
    QTreeWidgetItem* m_queryGroup;
    QTreeWidgetItem* m_publishedGroup;
    QLineEdit* m_name;
    ui::CodeEditor* m_sql;
    QTableWidget* m_parameters;
    QListWidget* m_fields;
    QLabel* m_error;
};

} // namespace report
