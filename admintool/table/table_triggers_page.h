#pragma once
// The " Triggers " page of the table window: a group per action (before
// insert ... after delete) holding every trigger that fires on it, so a
// trigger for insert and update stands under both; the focused trigger's
// DDL in the "Trigger Source" panel.

#include "admintool/table/table_page_services.h"

#include <QWidget>

class QLabel;
class QMenu;
class QTreeWidget;

namespace ui {
class CodeEditor;
}

namespace wyn {

class TTableTriggersPage : public QWidget {
    Q_OBJECT
public:
    explicit TTableTriggersPage(TTablePageServices services, QWidget* parent = nullptr);

    void fill(const QString& objectName);
    QTreeWidget* tree() const { return m_tree; }
    // Trigger nodes: all nodes but the groups.
    int triggerCount() const { return m_count; }
    QWidget* sourcePanel() const { return m_panel; }
    QLabel* sourceCaption() const { return m_caption; }
    ui::CodeEditor* source() const { return m_source; }
    QMenu* popup() const { return m_popup; }
    bool openFocused();

private:
    void focusChanged();

    TTablePageServices m_services;
    QTreeWidget* m_tree;
    QWidget* m_panel;
    QLabel* m_caption;
    ui::CodeEditor* m_source;
    QMenu* m_popup;
    int m_count = 0;
};

} // namespace wyn
