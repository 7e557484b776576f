/*
 * Gives an SQL editor its look: apply sets the language, active line, line numbers and a 10-point
 * font, then recolours the lexer's styles, while applyFont can also be called alone to change the
 * size. Both work on the editor's lexer when there is one; without it the settings on the editor
 * itself still take effect.
 */
#include "admintool/editors/sql_editor_style.h"

#include "platform/ui/code_editor.h"

#include <Qsci/qscilexersql.h>

#include <QFontDatabase>

namespace wyn {

namespace {

QFont fixedFont(int pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::families().contains(QStringLiteral("Courier New")))
        font = QFont(QStringLiteral("Courier New"));
    // Set last, since choosing Courier New replaces the whole font object, its size included.
    font.setPointSize(pointSize);
    return font;
}

} // namespace

void SqlEditorStyle::apply(ui::CodeEditor& editor)
{
    editor.setLanguage(ui::CodeEditor::Language::Sql);
    editor.setActiveLineColour(QColor(Qt::yellow));
    editor.setLineNumbersVisible(true);
    applyFont(editor, 10);
    QsciLexer* lexer = editor.lexer();
    if (!lexer)
        return;
    const QColor green(0x00, 0x80, 0x00);
    for (int comment :
         {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc, QsciLexerSQL::CommentLineHash})
        lexer->setColor(green, comment);
    lexer->setColor(QColor(Qt::black), QsciLexerSQL::Keyword);
    lexer->setColor(QColor(0x00, 0x00, 0x80), QsciLexerSQL::KeywordSet6); // the data types, navy
    lexer->setColor(QColor(Qt::blue), QsciLexerSQL::Number);
    lexer->setColor(QColor(Qt::red), QsciLexerSQL::SingleQuotedString);
    lexer->setColor(QColor(Qt::red), QsciLexerSQL::DoubleQuotedString);
}

void SqlEditorStyle::applyFont(ui::CodeEditor& editor, int pointSize)
{
    const QFont font = fixedFont(pointSize);
    if (QsciLexer* lexer = editor.lexer()) {
        lexer->setDefaultFont(font);
        // With no style number given this covers all styles, so keywords, strings and comments
        // share the one font.
        lexer->setFont(font);
    }
    editor.setFont(font);
    editor.setMarginsFont(font);
}

} // namespace wyn
