#pragma once
// "Recherche avancée": the user builds a list's filter as a table of
// conditions (column, operator, value) instead of typing SQL. The conditions
// are written as an SQL condition in an editable SQL box, which becomes the
// window's result; the filter definition block at its end lets the window show
// the same conditions when it is opened on the filtered list again. Opened on a
// query without statement it is the query assistant, which starts from a
// chosen table or view.

#include "core/framework/UMainLstSearchSql.h"
#include "core/framework/URuoForm.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TBMDBGrid;

namespace db {
class DataSource;
class MemTable;
class Query;
class Transaction;
} // namespace db

namespace ui {
class CellOverlay;
class CodeEditor;
class CodeEditorFiles;
} // namespace ui

class TFMainLstSearch : public TRUOForm {
    Q_OBJECT
public:
    explicit TFMainLstSearch(QWidget* parent = nullptr);
    ~TFMainLstSearch() override;

    // The list's "Avancée...": the builder on the list's query, modal; the
    // condition chosen, empty for none.
    static QString Run(db::Query& query, bool useAliases, QWidget* parent);
    // Makes every list window created from now on offer the builder behind
    // "Avancée..."; the application's start-up calls it once.
    static void offerInLists();

    // Writes the SQL box from the conditions.
    void EcritSQL();
    // Fills the pick list of grid column colonne with the distinct values of champ in requete.
    void CreatePicklist(const QString& requete, const QString& champ, int colonne);
    static QString GetTable(const QString& requete) { return QStringLiteral(" ( ") + requete + QStringLiteral(" ) "); }

    // Handlers reached from the widgets; public so that tests run them.
    void dataGridColEnter();
    void cbTablesChange(const QString& name);
    void BtCreerClick();
    void BtAnnulClick();
    void btOpenClick();
    void btSaveClick();
    // The date picker: a changed date while a condition is edited, a
    // completed entry or one left empty.
    void DatePickerChange();
    void DatePickerFinished();
    // Whether the focused cell takes the date picker: "Valeur" of a date row.
    bool datePickerWanted() const;

    // The label offered in the "Donnée" pick list of each column the user may filter on.
    QStringList dataLabels() const { return m_dataLabels; }

    // Set by the caller before showing.
    db::Query* QData = nullptr;
    bool UseAliases = false;
    // The result: empty = no filter.
    QString WhereClause;
    bool Query = false;
    int nbConditions = 0;
    int selField = -1;

    db::MemTable* memData;
    db::DataSource* dsData;
    TBMDBGrid* dataGrid;
    QWidget* panTables;
    QLabel* lbTables;
    QComboBox* cbTables;
    QWidget* panSQL;
    QLabel* lbSQL;
    ui::CodeEditor* memoSQL;
    QToolButton* btOpen;
    QToolButton* btSave;
    QPushButton* BtCreer;
    QPushButton* BtAnnul;
    db::Transaction* trData;
    db::Query* QTemp;
    db::Query* QView;
    // Shows "dd/mm/yyyy" ("!99/99/0000;1;_"); its minimum stands for no date.
    QDateEdit* DatePicker;
    ui::CellOverlay* datePickerOverlay;
    std::unique_ptr<ui::CodeEditorFiles> sqlFiles;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildConditionTable();
    void buildSqlPanel();
    void buildTableChooser();
    void showFilterMode();
    void showAssistantMode();
    void fillDataLabels(bool allFields);
    void restoreConditions();
    void checkRow();
    void postPendingCondition();
    std::optional<TSearchColumn> columnOf(const QString& label) const;
    db::Field* fieldOfLabel(const QString& label) const;
    int gridColumnOf(const QString& fieldName) const;
    QStringList assistantLines() const;
    void buildDatePicker();
    void showCellDate();
    void writePickedDate();

    QStringList m_dataLabels;
    QString m_tableName;
    bool m_restoring = false;
    bool m_showingDate = false;
};
