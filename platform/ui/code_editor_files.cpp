/*
 * Moves an editor's text to and from a Windows-1252 file whose path comes from the chooser, or
 * from a Qt file dialog when none is set. Both directions first ask for a path and stop with false
 * when it is empty; after that, failures leave as exceptions and not as a return value.
 */
#include "platform/ui/code_editor_files.h"

#include "platform/os/os_error.h"
#include "platform/text/code_page.h"
#include "platform/ui/code_editor.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace ui {

namespace {

QString dialogFile(CodeEditorFiles::Purpose purpose, QWidget* parent, const QString& folder, const QString& filter,
                   const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(purpose == CodeEditorFiles::Purpose::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Opening accepts just a file that exists, while saving may name a new one.
    dialog.setFileMode(purpose == CodeEditorFiles::Purpose::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

CodeEditorFiles::CodeEditorFiles(QString filter, QString defaultExtension, QWidget* dialogParent)
    : m_filter(std::move(filter)),
      m_defaultSuffix(std::move(defaultExtension)),
      m_dialogParent(dialogParent)
{
    // Both ".pas" and "pas" are kept as "pas", so a chooser receives the same suffix either way.
    if (m_defaultSuffix.startsWith(QLatin1Char('.')))
        m_defaultSuffix.remove(0, 1);
}

QString CodeEditorFiles::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs, and a last description without patterns is dropped: "A|*.a|B"
    // yields the single entry "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        const QString patterns = parts.at(i + 1).trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so the description's own
        // "(*.pas)" goes and the real patterns take its place.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // "Script (*.pas)|*.pas;*.inc" is cut to "Script" here and becomes "Script (*.pas *.inc)".
        // A description that starts with its only parenthesis is left whole, as cutting it would
        // leave nothing.
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

QString CodeEditorFiles::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw os::OsError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, file.errorString()));
    return text::CodePage::fromWindows1252(file.readAll());
}

void CodeEditorFiles::writeFile(const QString& path, const QString& text)
{
    // Converted before the file is opened, because opening truncates it: a character that cannot
    // be converted throws while the old contents are still there.
    const QByteArray bytes = text::CodePage::toWindows1252(text);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw os::OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
}

QString CodeEditorFiles::choose(Purpose purpose) const
{
    const QString filter = qtFilter(m_filter);
    if (m_chooser)
        return m_chooser(purpose, m_folder, filter, m_defaultSuffix);
    return dialogFile(purpose, m_dialogParent, m_folder, filter, m_defaultSuffix);
}

bool CodeEditorFiles::openInto(CodeEditor& editor)
{
    // Checked before choosing, so that a read-only editor brings up no dialog.
    if (editor.isReadOnly())
        return false;
    const QString path = choose(Purpose::Open);
    if (path.isEmpty())
        return false;
    // Read before the undo action begins: if this throws, the editor's text is untouched and no
    // undo action is left open.
    const QString contents = readFile(path);
    // One undoable step, and the data-aware link sees a change as typing would.
    editor.beginUndoAction();
    editor.selectAll();
    editor.replaceSelectedText(contents);
    editor.endUndoAction();
    return true;
}

bool CodeEditorFiles::saveFrom(const CodeEditor& editor)
{
    const QString path = choose(Purpose::Save);
    if (path.isEmpty())
        return false;
    writeFile(path, editor.text());
    return true;
}

} // namespace ui
