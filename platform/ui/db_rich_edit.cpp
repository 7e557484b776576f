/*
 * Reads the field's text into the document with RtfReader and writes it back with RtfWriter when
 * the link runs the update callback. Keys and pastes call beginEdit() before they touch the
 * document; the textChanged handler catches changes that arrive another way. m_showing marks
 * changes made by the program, and showField() does nothing while it is set.
 */
#include "platform/ui/db_rich_edit.h"

#include "platform/db/field.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QKeyEvent>

namespace ui {

DBRichEdit::DBRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onEditingChange = [this] { setReadOnly(!m_link.canModify()); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setValue(rtfText());
    };
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_showing && !m_link.modified() && !beginEdit())
            showField();
    });
}

bool DBRichEdit::beginEdit()
{
    const bool showing = m_showing;
    m_showing = true; // the dataset going into edit state must not reload the document
    const bool editing = m_link.modify();
    // The earlier value is restored rather than false, since a ProgramChange may already hold the
    // flag.
    m_showing = showing;
    return editing;
}

void DBRichEdit::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys carry no text, so moving the cursor does not start an edit.
    const bool changesText = !event->text().isEmpty() || event->key() == Qt::Key_Delete
        || event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut);
    // When the edit is refused the key is swallowed and the document stays as it was.
    if (changesText && !m_link.modified() && !beginEdit())
        return;
    QTextEdit::keyPressEvent(event);
}

void DBRichEdit::insertFromMimeData(const QMimeData* source)
{
    if (!m_link.modified() && !beginEdit())
        return;
    QTextEdit::insertFromMimeData(source);
}

QString DBRichEdit::rtfText() const
{
    return richtext::RtfWriter::writeText(*document());
}

void DBRichEdit::loadRtf(const QString& text)
{
    m_showing = true;
    richtext::RtfReader::read(text, *document());
    document()->setModified(false);
    m_showing = false;
}

void DBRichEdit::focusOutEvent(QFocusEvent* event)
{
    m_link.commitPending();
    QTextEdit::focusOutEvent(event);
}

void DBRichEdit::showField()
{
    if (m_link.modified() || m_showing)
        return;
    db::Field* f = m_link.field();
    loadRtf(f ? f->asString() : QString());
    setReadOnly(!m_link.canModify());
}

} // namespace ui
