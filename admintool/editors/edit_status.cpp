/*
 * Fills the status message from the editor's caret, text and selection.
 */
#include "admintool/editors/edit_status.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "platform/ui/code_editor.h"

namespace wyn {

QString EditStatus::text(const ui::CodeEditor& editor)
{
    int line = 0;
    int column = 0;
    editor.getCursorPosition(&line, &column);
    QString lineText = editor.text(line);
    // The line's text may carry its break. Left on, a caret at the end of the line would show 13
    // or 10 instead of 0.
    while (lineText.endsWith(u'\n') || lineText.endsWith(u'\r'))
        lineText.chop(1);
    const int character = column < lineText.size() ? lineText.at(column).unicode() : 0;
    return formatMessage(lc("lc_EditStatus"), line + 1, column + 1, character, editor.lines(),
                         int(editor.selectedText().size()));
}

} // namespace wyn
