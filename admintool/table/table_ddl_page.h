#pragma once
// The " DDL " page of the table window: the object's DDL, read-only, with
// the caret's place in status panel 0.

#include "admintool/table/table_page_services.h"

#include <QWidget>

namespace ui {
class CodeEditor;
}

namespace wyn {

class TTableDdlPage : public QWidget {
    Q_OBJECT
public:
    explicit TTableDdlPage(TTablePageServices services, QWidget* parent = nullptr);

    void fill(const QString& objectName, TObjectType objectType);
    ui::CodeEditor* editor() const { return m_editor; }

    // A read-only SQL text as the object windows show their DDL: line numbers from 0, the active line yellow.
    static void styleDdlEditor(ui::CodeEditor& editor);

private:
    void showCaret();

    TTablePageServices m_services;
    ui::CodeEditor* m_editor;
};

} // namespace wyn
