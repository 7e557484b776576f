/*
 * Shows the DDL of a database object as read-only text and reports the caret state through the
 * status callback, both after each fill and whenever the caret or selection changes.
 */
#include "admintool/table/table_ddl_page.h"

#include "admintool/editors/edit_status.h"
#include "admintool/editors/sql_editor_style.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "platform/ui/code_editor.h"

#include <QVBoxLayout>

namespace wyn {

TTableDdlPage::TTableDdlPage(TTablePageServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_editor(new ui::CodeEditor)
{
    setObjectName(QStringLiteral("tsDDL"));
    m_editor->setObjectName(QStringLiteral("edDDL"));
    styleDdlEditor(*m_editor);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, [this] { showCaret(); });
    connect(m_editor, &QsciScintilla::selectionChanged, this, [this] { showCaret(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
}

void TTableDdlPage::styleDdlEditor(ui::CodeEditor& editor)
{
    // The shared style goes first so that the settings below override it.
    SqlEditorStyle::apply(editor);
    editor.setLineNumbering(0);
    editor.setActiveLineColour(Qt::yellow);
    editor.setReadOnly(true);
}

void TTableDdlPage::fill(const QString& objectName, TObjectType objectType)
{
    QStringList lines;
    m_services.dataModule->ExtractObject(objectName, objectType, false, lines);
    m_editor->setReadOnly(false);
    m_editor->setText(lines.join(QStringLiteral("\r\n")));
    m_editor->setReadOnly(true);
    // Called directly because replacing the text need not move the caret, and then no signal would
    // refresh the status.
    showCaret();
}

void TTableDdlPage::showCaret()
{
    // The status callback is optional; without one nothing is reported.
    if (m_services.status)
        m_services.status(0, EditStatus::text(*m_editor));
}

} // namespace wyn
