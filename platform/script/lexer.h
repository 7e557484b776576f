#pragma once
// Splits script text into tokens: case-insensitive keywords, 'quoted''strings'
// with #13 character codes, $hex numbers, and the three comment forms.

#include "platform/script/token.h"

namespace script {

class Lexer {
public:
    explicit Lexer(const QString& text);

    // Throws CompileError on a malformed token.
    Token next();

private:
    QChar peek(int ahead = 0) const;
    void advance();
    void skipBlanksAndComments();
    Token lexNumber(Token token);
    Token lexString(Token token);
    Token lexSymbol(Token token);
    [[noreturn]] void fail(const QString& message, int line, int column) const;

    QString m_text;
    int m_position = 0;
    int m_line = 1;
    int m_column = 1;
};

} // namespace script
