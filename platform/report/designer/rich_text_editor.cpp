/*
 * Lets the user edit one object's RTF in a dialog of its own. The constructor finds the object by
 * name and fills a QTextEdit from its text; accept() turns the document back into RTF and hands it
 * to the DesignDocument. Cancelling goes through reject(), so nothing is written.
 */
#include "platform/report/designer/rich_text_editor.h"

#include "platform/report/designer/design_document.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace report {

RichTextEditor::RichTextEditor(DesignDocument& document, const QString& objectName, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_objectName(objectName),
      m_editor(new QTextEdit(this))
{
    setWindowTitle(tr("Texte riche de %1").arg(objectName));
    // With no object of that name the editor opens empty.
    if (const ReportObject* object = document.object(objectName))
        richtext::RtfReader::read(object->text, *m_editor->document());
    // Reading the RTF fills the document and may mark it modified. Cleared here, the flag tells of
    // the user's edits alone, which is what accept() tests before writing.
    m_editor->document()->setModified(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RichTextEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RichTextEditor::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editor);
    layout->addWidget(buttons);
    resize(640, 420);
}

void RichTextEditor::accept()
{
    // Written again only when edited: a round trip through the editor would
    // otherwise rewrite RTF the user never touched.
    if (m_editor->document()->isModified()) {
        const QString rtf = richtext::RtfWriter::writeText(*m_editor->document());
        m_document.changeObjects(
            {m_objectName}, [&](ReportObject& object) { object.text = rtf; }, tr("Modifier le texte riche"));
    }
    QDialog::accept();
}

} // namespace report
