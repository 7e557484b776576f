/*
 * Translates the tokens of db::SqlLexer into the editor's own kinds. readToken is the one place
 * that pulls from the lexer: it classifies the token, records its position and derives its text,
 * and the constructor, reset and next all go through it. So a current token exists as soon as the
 * object is built.
 */
#include "admintool/sql/sql_tokenizer.h"

namespace wyn {

namespace {

SqlTokenKind punctuationKind(QChar character)
{
    switch (character.unicode()) {
    case u',': return SqlTokenKind::Comma;
    case u'.': return SqlTokenKind::Period;
    case u'=': return SqlTokenKind::Equals;
    case u'(': return SqlTokenKind::LeftParenthesis;
    case u')': return SqlTokenKind::RightParenthesis;
    default: return SqlTokenKind::OtherSymbol;
    }
}

SqlTokenKind kindOf(const db::SqlToken& token, QStringView source)
{
    switch (token.kind) {
    case db::SqlTokenKind::Word: return SqlTokenKind::Identifier;
    case db::SqlTokenKind::QuotedName: return SqlTokenKind::QuotedIdentifier;
    case db::SqlTokenKind::StringLiteral: return SqlTokenKind::StringLiteral;
    case db::SqlTokenKind::Number: return SqlTokenKind::Number;
    // A bare "?" has no name to give, so it becomes a symbol; ":ID" stays a parameter with the
    // text "ID".
    case db::SqlTokenKind::Parameter: return source == u"?" ? SqlTokenKind::OtherSymbol : SqlTokenKind::Parameter;
    case db::SqlTokenKind::Comment: return SqlTokenKind::Comment;
    case db::SqlTokenKind::WhiteSpace: return SqlTokenKind::WhiteSpace;
    case db::SqlTokenKind::Punctuation:
        // Punctuation longer than one character is not looked up and comes back as OtherSymbol.
        return source.size() == 1 ? punctuationKind(source.front()) : SqlTokenKind::OtherSymbol;
    case db::SqlTokenKind::Terminator: return SqlTokenKind::OtherSymbol;
    case db::SqlTokenKind::End: break;
    }
    return SqlTokenKind::EndOfText;
}

// The text between the quotes; an unclosed one keeps what follows its opening quote.
QString quotedContent(QStringView source, QChar quote)
{
    // The size test keeps a lone quote from passing as its own closing quote. 'ab' has 4
    // characters and yields mid(1, 2); the unclosed 'ab has 3 and yields the same two.
    const bool closedHere = source.size() > 1 && source.endsWith(quote);
    return source.mid(1, source.size() - (closedHere ? 2 : 1)).toString();
}

QString textOf(SqlTokenKind kind, QStringView source)
{
    switch (kind) {
    case SqlTokenKind::StringLiteral:
        // Three characters go at the front and two at the back: q'{a}' has 6, so mid(3, 1) gives
        // "a". An unclosed form shorter than 5 gives an empty text, not a negative length.
        if (source.front() != u'\'') // q'x...x'
            return source.mid(3, qMax<qsizetype>(0, source.size() - 5)).toString();
        return quotedContent(source, u'\'');
    case SqlTokenKind::QuotedIdentifier: return quotedContent(source, u'"');
    case SqlTokenKind::Parameter: return source.mid(1).toString();
    default: return source.toString();
    }
}

} // namespace

SqlTokenizer::SqlTokenizer(const QString& text, const QString& terminator) : m_lexer(text, terminator)
{
    readToken();
}

void SqlTokenizer::reset(const QString& text)
{
    // The new lexer takes over the terminator now in force, so an earlier setTerminator survives
    // the reset.
    m_lexer = db::SqlLexer(text, m_lexer.terminator());
    readToken();
}

const SqlToken& SqlTokenizer::next()
{
    if (m_current.kind != SqlTokenKind::EndOfText)
        readToken();
    return m_current;
}

void SqlTokenizer::readToken()
{
    const db::SqlToken token = m_lexer.next();
    const QStringView source = m_lexer.source(token);
    m_current.kind = kindOf(token, source);
    m_current.start = token.offset;
    m_current.length = token.length;
    // Needs the kind set above, as that decides which quotes or prefix are cut off.
    m_current.text = textOf(m_current.kind, source);
}

} // namespace wyn
