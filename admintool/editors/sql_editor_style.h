#pragma once
// How the tool's SQL texts look in every window that shows one (the SQL
// editor, the codebase, the DDL pages): the SQL colours, the fixed font, line
// numbers and the yellow active line.

namespace ui {
class CodeEditor;
}

namespace wyn {

class SqlEditorStyle {
public:
    // Sets the SQL language and its colours on the editor.
    static void apply(ui::CodeEditor& editor);
    // "Courier New" when installed, else the system's fixed font.
    static void applyFont(ui::CodeEditor& editor, int pointSize);
};

} // namespace wyn
