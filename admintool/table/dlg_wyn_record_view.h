#pragma once
// The record view of the table window's data page: the current row as a
// list of column name, SQL type and value, and the row as "name = value"
// lines for the clipboard.

#include <QDialog>
#include <QStringList>

class QTreeWidget;

namespace wyn {

class TTableData;

class Tdlg_wyn_RecordView : public QDialog {
    Q_OBJECT
public:
    explicit Tdlg_wyn_RecordView(QWidget* parent = nullptr);

    // One line per field of the current row; the caption names the row's number.
    void fill(TTableData& data);
    // The "name = value" lines joined with CR LF.
    QString clipboardText() const { return m_lines.join(QStringLiteral("\r\n")); }
    QTreeWidget* list() const { return m_list; }

    // Creates the dialog over owner, fills it, shows it modally.
    static void ShowRecordView(TTableData& data, QWidget* owner);

private:
    QTreeWidget* m_list;
    QStringList m_lines;
};

} // namespace wyn
