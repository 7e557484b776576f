/*
 * Turns script text into tokens, one per call of next(). Each call skips blanks and comments,
 * records the line and column where the token starts, then picks a branch from the first
 * character: word, number, string or symbol. The branches share one cursor, read with peek() and
 * moved with advance(), and leave it just after the token, where the next call resumes. Malformed
 * input ends in a CompileError carrying a position in the text.
 */
#include "platform/script/lexer.h"

#include "platform/script/compileerror.h"

#include <QHash>

namespace script {

namespace {
// Keys are in upper case because next() upper-cases a word before looking it up; a key with a
// lower-case letter would never match. The table is built once, on first use.
const QHash<QString, TokenKind>& keywords()
{
    static const QHash<QString, TokenKind> table = {
        {"AND", TokenKind::And},
        {"ARRAY", TokenKind::Array},
        {"BEGIN", TokenKind::Begin},
        {"CASE", TokenKind::Case},
        {"CLASS", TokenKind::Class},
        {"CONST", TokenKind::Const},
        {"CONSTRUCTOR", TokenKind::Constructor},
        {"DESTRUCTOR", TokenKind::Destructor},
        {"DIV", TokenKind::Div},
        {"DO", TokenKind::Do},
        {"DOWNTO", TokenKind::Downto},
        {"ELSE", TokenKind::Else},
        {"END", TokenKind::End},
        {"EXCEPT", TokenKind::Except},
        {"EXIT", TokenKind::Exit},
        {"FINALLY", TokenKind::Finally},
        {"FOR", TokenKind::For},
        {"FORWARD", TokenKind::Forward},
        {"FUNCTION", TokenKind::Function},
        {"IF", TokenKind::If},
        {"IN", TokenKind::In},
        {"IS", TokenKind::Is},
        {"AS", TokenKind::As},
        {"MOD", TokenKind::Mod},
        {"NIL", TokenKind::Nil},
        {"NOT", TokenKind::Not},
        {"OF", TokenKind::Of},
        {"OR", TokenKind::Or},
        {"PROCEDURE", TokenKind::Procedure},
        {"PROGRAM", TokenKind::Program},
        {"RAISE", TokenKind::Raise},
        {"RECORD", TokenKind::Record},
        {"REPEAT", TokenKind::Repeat},
        {"SET", TokenKind::Set},
        {"SHL", TokenKind::Shl},
        {"SHR", TokenKind::Shr},
        {"THEN", TokenKind::Then},
        {"TO", TokenKind::To},
        {"TRY", TokenKind::Try},
        {"TYPE", TokenKind::Type},
        {"UNTIL", TokenKind::Until},
        {"USES", TokenKind::Uses},
        {"VAR", TokenKind::Var},
        {"WHILE", TokenKind::While},
        {"WITH", TokenKind::With},
        {"XOR", TokenKind::Xor},
        {"OUT", TokenKind::Out},
        {"LABEL", TokenKind::Label},
        {"GOTO", TokenKind::Goto},
    };
    return table;
}

// QChar::isLetter follows Unicode, so accented letters are accepted in identifiers. A digit may
// follow but not start one, which leaves words beginning with a digit to lexNumber().
bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

Lexer::Lexer(const QString& text) : m_text(text) {}

// Past the end this gives a null QChar, which the scanning loops use as their stop mark, so they
// need no bounds check of their own. A null character inside the text therefore reads as the end
// too.
QChar Lexer::peek(int ahead) const
{
    const int index = m_position + ahead;
    return index < m_text.size() ? m_text.at(index) : QChar();
}

// Moves one character and keeps line and column in step with the position. Going through here for
// every move is what keeps error positions right; at the end of the text it does nothing.
void Lexer::advance()
{
    if (m_position >= m_text.size())
        return;
    if (m_text.at(m_position) == QLatin1Char('\n')) {
        ++m_line;
        m_column = 1;
    } else {
        ++m_column;
    }
    ++m_position;
}

// Always throws, so callers carry on after it as if the bad case could not occur.
void Lexer::fail(const QString& message, int line, int column) const
{
    throw CompileError(message, line, column);
}

void Lexer::skipBlanksAndComments()
{
    for (;;) {
        const QChar c = peek();
        if (c.isNull())
            return;
        if (c.isSpace()) {
            advance();
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
            while (!peek().isNull() && peek() != QLatin1Char('\n'))
                advance();
        } else if (c == QLatin1Char('{')) {
            // The opening position is kept so that an unterminated comment is reported where it
            // starts, not at the end of the text. Comments do not nest: the first closing mark
            // ends them.
            const int line = m_line, column = m_column;
            while (!peek().isNull() && peek() != QLatin1Char('}'))
                advance();
            if (peek().isNull())
                fail(QStringLiteral("Commentaire non terminé"), line, column);
            advance();
        } else if (c == QLatin1Char('(') && peek(1) == QLatin1Char('*')) {
            const int line = m_line, column = m_column;
            // Both opening characters are passed before the search, otherwise the star of "(*)"
            // would also count as the start of the closing mark.
            advance();
            advance();
            while (!peek().isNull() && !(peek() == QLatin1Char('*') && peek(1) == QLatin1Char(')')))
                advance();
            if (peek().isNull())
                fail(QStringLiteral("Commentaire non terminé"), line, column);
            advance();
            advance();
        } else {
            return;
        }
    }
}

Token Lexer::next()
{
    skipBlanksAndComments();
    Token token;
    token.line = m_line;
    token.column = m_column;
    const QChar c = peek();
    // At the end of the text the token keeps its default kind and carries only its position.
    if (c.isNull())
        return token;
    if (isIdentifierStart(c)) {
        const int start = m_position;
        while (isIdentifierPart(peek()))
            advance();
        token.text = m_text.mid(start, m_position - start);
        // Keywords match in any case, while token.text keeps the spelling of the source: "Begin"
        // gives TokenKind::Begin with the text "Begin".
        token.kind = keywords().value(token.text.toUpper(), TokenKind::Identifier);
        return token;
    }
    if (c.isDigit() || c == QLatin1Char('$'))
        return lexNumber(token);
    if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
        return lexString(token);
    return lexSymbol(token);
}

Token Lexer::lexNumber(Token token)
{
    const int start = m_position;
    if (peek() == QLatin1Char('$')) {
        advance();
        const int digitsStart = m_position;
        while (peek().isDigit() || (peek().toLower() >= QLatin1Char('a') && peek().toLower() <= QLatin1Char('f')))
            advance();
        bool ok = false;
        // "$FF" gives 255. The conversion fails for a lone "$", whose digit string is empty, and
        // for values too large for a signed 64-bit integer.
        token.integer = m_text.mid(digitsStart, m_position - digitsStart).toLongLong(&ok, 16);
        if (!ok)
            fail(QStringLiteral("Nombre hexadécimal incorrect"), token.line, token.column);
        token.kind = TokenKind::Integer;
        return token;
    }
    while (peek().isDigit())
        advance();
    bool isFloat = false;
    // The point belongs to the number only when a digit follows. In "1..5" the number stops at 1,
    // leaving ".." to lexSymbol().
    if (peek() == QLatin1Char('.') && peek(1).isDigit()) {
        isFloat = true;
        advance();
        while (peek().isDigit())
            advance();
    }
    // An exponent needs a digit after the "e" or after its sign; otherwise the "e" is left for the
    // next token. "2e-3" is one number, "2e" is the integer 2 followed by an identifier.
    if (peek().toLower() == QLatin1Char('e')
        && (peek(1).isDigit() || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
        isFloat = true;
        advance();
        // A non-digit here can only be the sign, given the condition above.
        if (!peek().isDigit())
            advance();
        while (peek().isDigit())
            advance();
    }
    const QString digits = m_text.mid(start, m_position - start);
    bool ok = false;
    // An integer literal too large for 64 bits is not an error: it falls through and becomes a
    // Float, as 9223372036854775808 does.
    if (!isFloat) {
        token.integer = digits.toLongLong(&ok);
        if (ok) {
            token.kind = TokenKind::Integer;
            return token;
        }
    }
    token.floating = digits.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("Nombre incorrect"), token.line, token.column);
    token.kind = TokenKind::Float;
    return token;
}

// Joins adjacent quoted parts and character codes into one token: 'a'#13'b' gives a
// three-character string. The loop ends at the first character that opens neither kind of part.
Token Lexer::lexString(Token token)
{
    token.kind = TokenKind::String;
    for (;;) {
        if (peek() == QLatin1Char('\'')) {
            advance();
            for (;;) {
                const QChar c = peek();
                if (c.isNull() || c == QLatin1Char('\n'))
                    fail(QStringLiteral("Chaîne non terminée"), token.line, token.column);
                advance();
                if (c == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote: the second is skipped and the first
                    // appended, so 'l''eau' reads as l'eau. A single quote closes the part.
                    if (peek() != QLatin1Char('\''))
                        break;
                    advance();
                }
                token.text.append(c);
            }
        } else if (peek() == QLatin1Char('#')) {
            advance();
            qint64 code = 0;
            bool hasDigits = false;
            if (peek() == QLatin1Char('$')) {
                advance();
                while (peek().isDigit()
                       || (peek().toLower() >= QLatin1Char('a') && peek().toLower() <= QLatin1Char('f'))) {
                    code = code * 16 + QString(peek()).toInt(nullptr, 16);
                    hasDigits = true;
                    advance();
                    // Stopping as soon as the value leaves the 16-bit range keeps a long run of
                    // digits from overflowing code; the check after the loops then rejects it.
                    if (code > 0xFFFF)
                        break;
                }
            } else {
                while (peek().isDigit()) {
                    code = code * 10 + peek().digitValue();
                    hasDigits = true;
                    advance();
                    if (code > 0xFFFF)
                        break;
                }
            }
            // A code fills exactly one UTF-16 unit, hence the limit. #65 and #$41 both give "A".
            if (!hasDigits || code > 0xFFFF)
                fail(QStringLiteral("Code de caractère incorrect"), token.line, token.column);
            token.text.append(QChar(char16_t(code)));
        } else {
            return token;
        }
    }
}

// Tries two-character symbols before their one-character prefixes, so "<=" is never split into "<"
// and "=".
Token Lexer::lexSymbol(Token token)
{
    const QChar c = peek();
    const QChar following = peek(1);
    // Both helpers consume the symbol's characters before returning, so the next call starts after
    // it.
    auto single = [&](TokenKind kind) {
        advance();
        token.kind = kind;
        return token;
    };
    auto pair = [&](TokenKind kind) {
        advance();
        advance();
        token.kind = kind;
        return token;
    };
    switch (c.unicode()) {
    case '+': return single(TokenKind::Plus);
    case '-': return single(TokenKind::Minus);
    case '*': return single(TokenKind::Star);
    case '/': return single(TokenKind::Slash);
    case '=': return single(TokenKind::Equal);
    case '<':
        if (following == QLatin1Char('>'))
            return pair(TokenKind::NotEqual);
        if (following == QLatin1Char('='))
            return pair(TokenKind::LessEqual);
        return single(TokenKind::Less);
    case '>':
        if (following == QLatin1Char('='))
            return pair(TokenKind::GreaterEqual);
        return single(TokenKind::Greater);
    case ':':
        if (following == QLatin1Char('='))
            return pair(TokenKind::Assign);
        return single(TokenKind::Colon);
    case '(': return single(TokenKind::LeftParen);
    case ')': return single(TokenKind::RightParen);
    case '[': return single(TokenKind::LeftBracket);
    case ']': return single(TokenKind::RightBracket);
    case ',': return single(TokenKind::Comma);
    case ';': return single(TokenKind::Semicolon);
    case '.':
        if (following == QLatin1Char('.'))
            return pair(TokenKind::DotDot);
        return single(TokenKind::Dot);
    case '^': return single(TokenKind::Caret);
    case '@': return single(TokenKind::At);
    default: break;
    }
    fail(QStringLiteral("Caractère inattendu : %1").arg(c), token.line, token.column);
}

} // namespace script
