#pragma once
// The caret line of the tool's text windows' status bars: line, column, the
// code of the character at the caret, the line count and the selection's length.

#include <QString>

namespace ui {
class CodeEditor;
}

namespace wyn {

class EditStatus {
public:
    // lc_EditStatus filled for the editor; line and column count from 1, the
    // character is 0 when the caret stands beyond its line's text.
    static QString text(const ui::CodeEditor& editor);
};

} // namespace wyn
