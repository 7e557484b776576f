#pragma once
// Cuts SQL text into tokens, so that whatever must tell code from the text
// of literals, quoted names and comments (named parameters, script splitting,
// clause search, the editors) reads Firebird 3 SQL the same way. Text cut short
// (a literal or comment still open at the end) ends in one token that runs to
// the end of the text and is marked as not closed.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace db {

enum class SqlTokenKind {
    Word, // keyword or plain name: a letter or "_", then letters, digits, "_" and "$"
    QuotedName, // "..." where "" stands for one quote
    StringLiteral, // '...' where '' stands for one quote, or q'{...}' with any delimiter
    Number, // 12, 12.5, .5, 1e3
    Parameter, // :NAME, :"Name" or ?
    Comment, // "--" up to the line break, or /* ... */
    WhiteSpace,
    Punctuation, // one character, or "::" (so that a::b holds no parameter)
    Terminator, // the statement terminator in force
    End,
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::End;
    qsizetype offset = 0;
    qsizetype length = 0;
    int line = 1; // of the token's first character, counted from 1
    bool closed = true; // false when the text ends inside the literal, quoted name or block comment

    qsizetype end() const { return offset + length; }
    bool isBlank() const { return kind == SqlTokenKind::WhiteSpace || kind == SqlTokenKind::Comment; }
};

class SqlLexer {
public:
    // An empty terminator reads the text as one statement: ";" is then punctuation.
    explicit SqlLexer(const QString& text, const QString& terminator = QStringLiteral(";"));

    // Takes effect from the next token read (a script's SET TERM). A
    // terminator that begins with a letter or digit ("GO") counts only as a
    // whole word; any other one ends a statement wherever it stands outside
    // literals, quoted names and comments, even straight after a word (END^,
    // END$$). Letters match without regard to case.
    void setTerminator(const QString& terminator) { m_terminator = terminator; }
    const QString& terminator() const { return m_terminator; }

    // Reads the token at the current position; at the end of the text an End
    // token, as often as it is asked for.
    SqlToken next();
    QStringView source(const SqlToken& token) const { return QStringView(m_text).mid(token.offset, token.length); }
    const QString& text() const { return m_text; }

    // Every token of the text, the final End left out.
    static std::vector<SqlToken> tokenize(const QString& text, const QString& terminator = QStringLiteral(";"));
    // The first `count` tokens that are neither blank nor comment, upper-cased
    // ("COMMIT", "WORK", "RETAIN").
    static QStringList leadingWords(const QString& sql, int count);

private:
    QChar at(qsizetype position) const { return position < m_text.size() ? m_text.at(position) : QChar(); }
    bool terminatorAt(qsizetype position) const;
    bool terminatorCutsWords() const;
    bool alternativeLiteralAt(qsizetype position) const;
    bool parameterAt(qsizetype position) const;
    qsizetype endOfLineComment(qsizetype position) const;
    qsizetype endOfBlockComment(qsizetype position, bool* closed) const;
    qsizetype endOfQuoted(qsizetype position, bool* closed) const;
    qsizetype endOfAlternativeLiteral(qsizetype position, bool* closed) const;
    qsizetype endOfWord(qsizetype position) const;
    qsizetype endOfNumber(qsizetype position) const;
    qsizetype endOfWhiteSpace(qsizetype position) const;
    qsizetype endOfParameter(qsizetype position, bool* closed) const;
    SqlToken readAt(qsizetype position) const;

    QString m_text;
    QString m_terminator;
    qsizetype m_position = 0;
    int m_line = 1;
};

} // namespace db
