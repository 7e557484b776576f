/*
 * Splits script text into statements by walking the lexer's tokens and cutting at each terminator.
 * The scanner remembers where the current statement began and the line of its first meaningful
 * token. A SET TERM command is consumed here and changes the lexer's terminator before the next
 * token is read.
 */
#include "platform/db/script_runner_splitter.h"

#include "platform/db/sql_lexer.h"

#include <QRegularExpression>
#include <QStringList>

namespace db {

namespace {

// "SET TERM <new>" ended by the current terminator.
bool isSetTerm(const QString& text, QString* newTerminator)
{
    const QStringList words = SqlLexer::leadingWords(text, 2);
    if (words.size() < 2 || words.at(0) != QLatin1String("SET") || words.at(1) != QLatin1String("TERM"))
        return false;
    // The text stops before the current terminator, so "SET TERM ^ ;" is seen as "SET TERM ^ " and
    // captures "^". When nothing matches, the result is empty and the caller keeps the terminator
    // it has.
    static const QRegularExpression pattern(QStringLiteral("TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    *newTerminator = match.hasMatch() ? match.captured(1) : QString();
    return true;
}

// Reads the script token by token; a statement ends at each terminator token,
// so the lexer decides what is a literal, a quoted name or a comment.
class ScriptScanner {
public:
    explicit ScriptScanner(const QString& text) : m_lexer(text) {}

    std::vector<ScriptStatement> run()
    {
        for (SqlToken token = m_lexer.next(); token.kind != SqlTokenKind::End; token = m_lexer.next()) {
            if (token.kind == SqlTokenKind::Terminator)
                endStatementAt(token);
            else if (m_firstLine == 0 && !token.isBlank())
                m_firstLine = token.line;
        }
        // The last statement may end with the text instead of a terminator.
        emitStatement(m_lexer.text().size());
        return std::move(m_statements);
    }

private:
    QString textUpTo(qsizetype end) const { return m_lexer.text().mid(m_statementStart, end - m_statementStart); }

    void endStatementAt(const SqlToken& terminator)
    {
        QString newTerminator;
        if (isSetTerm(textUpTo(terminator.offset), &newTerminator)) {
            // The command itself is the splitter's business, not the server's.
            if (!newTerminator.isEmpty())
                m_lexer.setTerminator(newTerminator);
            m_firstLine = 0;
        } else {
            emitStatement(terminator.offset);
        }
        m_statementStart = terminator.end();
    }

    void emitStatement(qsizetype end)
    {
        const QString sql = textUpTo(end).trimmed();
        // Lines count from 1, so 0 means that just blanks and comments were read: a trailing
        // comment or a doubled terminator gives no statement.
        if (m_firstLine != 0 && !sql.isEmpty())
            m_statements.push_back({sql, m_firstLine});
        m_firstLine = 0;
    }

    SqlLexer m_lexer;
    qsizetype m_statementStart = 0;
    int m_firstLine = 0;
    std::vector<ScriptStatement> m_statements;
};

} // namespace

std::vector<ScriptStatement> ScriptSplitter::split(const QString& script)
{
    return ScriptScanner(script).run();
}

QStringList ScriptSplitter::leadingWords(const QString& sql, int count)
{
    return SqlLexer::leadingWords(sql, count);
}

} // namespace db
