#pragma once
// The condition grid that the mailing-list wizard and the query assistant
// share: a table of condition rows in a grid, each column's drop-down list
// rebuilt from its row when the column is entered, the connector rules of
// the wizard's first column, the fields a change makes meaningless cleared,
// and a masked date editor laid over the value cell of a date-like row. The
// window owning it says what each list holds and which rows are date-like,
// and rewrites its SQL when rowsChanged is signalled.

#include "modules/dossiers/UConditionSql.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QLineEdit;
class TBMDBGrid;

namespace db {
class DataSource;
class MemTable;
} // namespace db

namespace ui {
class CellOverlay;
}

class TConditionGrid : public QObject {
    Q_OBJECT
public:
    enum class Kind { Wizard, Assistant };

    // Field names of the rows.
    static const QString Condition, Suivi, Donnee, Operateur, Valeur; // wizard
    static const QString DONNEE, OPERATEUR, VALEUR; // assistant
    static constexpr int kDropDownRows = 15;
    static constexpr const char* DateMask = "99/99/9999;_";

    TConditionGrid(Kind kind, QWidget* parentWidget);
    ~TConditionGrid() override;

    Kind kind() const { return m_kind; }
    TBMDBGrid* grid() const { return m_grid; }
    db::MemTable* table() const { return m_table; }
    QLineEdit* datePicker() const { return m_datePicker; }
    ui::CellOverlay* dateOverlay() const { return m_overlay; }

    // The owner's rules, asked for the current row: the drop-down list of a
    // column (by field name), and whether the row is date-like.
    std::function<QStringList(const QString& fieldName)> pickList;
    std::function<bool()> dateLikeRow;

    // Opens the table; the wizard starts with its empty "Quand" row.
    void open();
    // Removes every row (the wizard keeps its empty "Quand" row).
    void clear();
    // Posts a row being edited, so that what the user sees is what is built.
    void postPending();
    // The value of a field of the current row.
    QString value(const QString& fieldName) const;

    QList<TConditionSql::WizardRow> wizardRows() const;
    QList<TConditionSql::AssistantRow> assistantRows() const;

    // The wizard's widths for a grid width: (width - 30) * w / 570.
    static QList<int> wizardWidths(int gridWidth);
    void fitColumns();

    // Reached from the grid; public so that tests run them.
    void colEnter();
    // The column of a field name in the grid, -1 when none.
    int columnOf(const QString& fieldName) const;

signals:
    // A row was posted or deleted: the owner rewrites its SQL.
    void rowsChanged();
    // The wizard's source of the current row changed.
    void suiviChanged(const QString& suivi);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWizardFields();
    void buildAssistantFields();
    void buildDatePicker();
    bool datePickerWanted() const;
    void showCellDate();
    void writePickedDate();
    void afterDelete();
    void setField(const QString& fieldName, const QString& text);

    Kind m_kind;
    TBMDBGrid* m_grid;
    db::MemTable* m_table;
    db::DataSource* m_source;
    QLineEdit* m_datePicker = nullptr;
    ui::CellOverlay* m_overlay = nullptr;
    bool m_showingDate = false;
    bool m_settingUp = false;
};
