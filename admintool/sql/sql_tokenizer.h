#pragma once
// Splits SQL text into the tokens the statement splitter cuts on. Literals
// (including Firebird 3's q'{...}' form), quoted identifiers and comments are
// single tokens, so a terminator inside them is never seen; the current
// terminator ("^", "!!", even a word such as "GO") comes back as one
// other-symbol token. Every token keeps its exact source text, so the text
// rebuilt from the non-comment tokens is the source without its comments.
// db::SqlLexer reads the text; this gives its tokens the editor's kinds.

#include "platform/db/sql_lexer.h"

#include <QString>

namespace wyn {

enum class SqlTokenKind {
    Identifier, // identifier or keyword
    QuotedIdentifier, // text without the enclosing double quotes
    StringLiteral, // text without the enclosing quotes, inner doubled quotes as written
    Parameter, // name without the leading colon
    Number,
    Comment, // "--" (up to the line break) or "/* */"
    WhiteSpace,
    Comma,
    Period,
    Equals,
    LeftParenthesis,
    RightParenthesis,
    OtherSymbol,
    EndOfText
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::EndOfText;
    QString text; // as described by the kind
    qsizetype start = 0; // position in the tokenizer's text
    qsizetype length = 0;
};

class SqlTokenizer {
public:
    explicit SqlTokenizer(const QString& text = {}, const QString& terminator = QStringLiteral(";"));

    // Starts again on new text, positioned on its first token.
    void reset(const QString& text);
    // Takes effect from the next token read.
    void setTerminator(const QString& terminator) { m_lexer.setTerminator(terminator); }
    QString terminator() const { return m_lexer.terminator(); }

    const SqlToken& current() const { return m_current; }
    // Moves on by one token; at the end of text it stays there.
    const SqlToken& next();
    QStringView source(const SqlToken& token) const { return QStringView(text()).mid(token.start, token.length); }
    const QString& text() const { return m_lexer.text(); }

private:
    void readToken();

    db::SqlLexer m_lexer;
    SqlToken m_current;
};

} // namespace wyn
