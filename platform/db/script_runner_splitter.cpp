#include "platform/db/script_runner_splitter.h"

#include <QRegularExpression>
#include <QStringList>

namespace db {

namespace {

// Walks the script one character at a time and knows whether the current
// character is SQL text or sits inside a literal, an identifier or a comment.
class ScriptScanner {
public:
    explicit ScriptScanner(const QString& text) : m_text(text) {}

    std::vector<ScriptStatement> run()
    {
        QString terminator = QStringLiteral(";");
        while (m_pos < m_text.size()) {
            if (skipQuotedOrComment())
                continue;
            if (m_text.mid(m_pos, terminator.size()) == terminator) {
                QString newTerminator;
                if (isSetTerm(currentText(), &newTerminator)) {
                    // The command itself is the splitter's business, not the server's.
                    m_pos += terminator.size();
                    m_statementStart = m_pos;
                    m_firstLine = 0;
                    if (!newTerminator.isEmpty())
                        terminator = newTerminator;
                    continue;
                }
                emitStatement();
                m_pos += int(terminator.size());
                m_statementStart = m_pos;
                continue;
            }
            markSignificant();
            advance();
        }
        emitStatement();
        return std::move(m_statements);
    }

private:
    QChar at(qsizetype pos) const { return pos >= 0 && pos < m_text.size() ? m_text.at(pos) : QChar(); }

    void advance()
    {
        if (m_text.at(m_pos) == QLatin1Char('\n'))
            ++m_line;
        ++m_pos;
    }

    void markSignificant()
    {
        if (m_firstLine == 0 && !m_text.at(m_pos).isSpace())
            m_firstLine = m_line;
    }

    // Consumes a literal, quoted identifier or comment starting at m_pos.
    bool skipQuotedOrComment()
    {
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('-') && at(m_pos + 1) == QLatin1Char('-')) {
            while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                advance();
            return true;
        }
        if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('*')) {
            advance();
            advance();
            while (m_pos < m_text.size() && !(m_text.at(m_pos) == QLatin1Char('*') && at(m_pos + 1) == QLatin1Char('/')))
                advance();
            if (m_pos < m_text.size()) {
                advance();
                advance();
            }
            return true;
        }
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && at(m_pos + 1) == QLatin1Char('\'')
            && !isIdentifierChar(at(m_pos - 1)) && m_pos + 2 < m_text.size()) {
            markSignificant();
            skipAlternativeLiteral();
            return true;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            markSignificant();
            advance();
            // A doubled quote inside is read as the end and the start of two
            // adjacent quoted parts, which splits the same way.
            while (m_pos < m_text.size() && m_text.at(m_pos) != c)
                advance();
            if (m_pos < m_text.size())
                advance();
            return true;
        }
        return false;
    }

    // q'<open>text<close>' where the closing delimiter is the matching bracket.
    void skipAlternativeLiteral()
    {
        advance();   // q
        advance();   // '
        const QChar open = m_text.at(m_pos);
        QChar close = open;
        if (open == QLatin1Char('(')) close = QLatin1Char(')');
        else if (open == QLatin1Char('{')) close = QLatin1Char('}');
        else if (open == QLatin1Char('[')) close = QLatin1Char(']');
        else if (open == QLatin1Char('<')) close = QLatin1Char('>');
        advance();
        while (m_pos < m_text.size() && !(m_text.at(m_pos) == close && at(m_pos + 1) == QLatin1Char('\'')))
            advance();
        if (m_pos < m_text.size()) {
            advance();
            advance();
        }
    }

    static bool isIdentifierChar(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    }

    QString currentText() const { return m_text.mid(m_statementStart, m_pos - m_statementStart); }

    // "SET TERM <new>" ended by the current terminator.
    bool isSetTerm(const QString& text, QString* newTerminator)
    {
        const QStringList words = ScriptSplitter::leadingWords(text, 2);
        if (words.size() < 2 || words.at(0) != QLatin1String("SET") || words.at(1) != QLatin1String("TERM"))
            return false;
        static const QRegularExpression pattern(QStringLiteral("TERM\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(text);
        *newTerminator = match.hasMatch() ? match.captured(1) : QString();
        return true;
    }

    void emitStatement()
    {
        const QString sql = currentText().trimmed();
        if (m_firstLine != 0 && !sql.isEmpty())
            m_statements.push_back({sql, m_firstLine});
        m_firstLine = 0;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    qsizetype m_statementStart = 0;
    int m_line = 1;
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
    QStringList words;
    qsizetype pos = 0;
    const qsizetype size = sql.size();
    while (pos < size && words.size() < count) {
        const QChar c = sql.at(pos);
        if (c.isSpace()) {
            ++pos;
        } else if (c == QLatin1Char('-') && pos + 1 < size && sql.at(pos + 1) == QLatin1Char('-')) {
            while (pos < size && sql.at(pos) != QLatin1Char('\n'))
                ++pos;
        } else if (c == QLatin1Char('/') && pos + 1 < size && sql.at(pos + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), pos + 2);
            pos = end < 0 ? size : end + 2;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const qsizetype start = pos;
            while (pos < size && (sql.at(pos).isLetterOrNumber() || sql.at(pos) == QLatin1Char('_')))
                ++pos;
            words << sql.mid(start, pos - start).toUpper();
        } else {
            words << QString(c);
            ++pos;
        }
    }
    return words;
}

} // namespace db
