/*
 * Edits a memo's text in a dialog that works on its own copy until it is accepted. The constructor
 * loads the text from the document, expressions activated in the data tree go through
 * insertExpression into the editor, and accept writes the result back. Rejecting the dialog leaves
 * the document alone, as nothing is written before accept.
 */
#include "platform/report/designer/memo_editor.h"

#include "platform/report/designer/data_tree.h"
#include "platform/report/designer/design_document.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace report {

MemoEditor::MemoEditor(DesignDocument& document, const QString& memoName, const DataTree& sources, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_memoName(memoName),
      m_editor(new QPlainTextEdit(this)),
      m_dataTree(new DataTree(document, this))
{
    setWindowTitle(tr("Texte de %1").arg(memoName));
    m_dataTree->copySourcesFrom(sources);
    // An unknown name leaves the editor empty instead of failing.
    if (const ReportObject* memo = document.object(memoName))
        m_editor->setPlainText(memo->text);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_dataTree);
    splitter->setStretchFactor(0, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MemoEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MemoEditor::reject);
    connect(m_dataTree, &DataTree::expressionActivated, this, &MemoEditor::insertExpression);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(buttons);
    resize(640, 400);
}

void MemoEditor::insertExpression(const QString& expression)
{
    // A selection in the editor is replaced by the expression. The focus then returns from the
    // tree, so typing continues behind it.
    m_editor->textCursor().insertText(expression);
    m_editor->setFocus();
}

void MemoEditor::accept()
{
    const QString text = m_editor->toPlainText();
    // The lambda refers to the local text, so it is valid only during this call.
    m_document.changeObjects(
        {m_memoName}, [&](ReportObject& memo) { memo.text = text; }, tr("Modifier le texte"));
    QDialog::accept();
}

} // namespace report
