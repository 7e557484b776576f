/*
 * Cuts a text into statements at the current terminator and hands them one by one to the executor.
 * run resets the state and picks one of two readers: token mode works on SqlTokenizer tokens,
 * simple mode searches the plain text beside a mask of comment positions. Both send each non-empty
 * piece through handleStatement, where a directive is absorbed and may change m_terminator, and
 * the rest is executed. Both readers ask mayContinue before each further step, so a stop or a
 * counted error takes effect between statements.
 */
#include "admintool/sql/statement_splitter.h"

#include "admintool/sql/sql_tokenizer.h"

#include <QRegularExpression>

namespace wyn {

namespace {

// Each directive is matched at the start of the statement only.
const QRegularExpression& autoDdlOff()
{
    // The word boundary keeps a longer word that merely begins with OFF from matching.
    static const QRegularExpression pattern(QStringLiteral("^\\s*SET\\s+AUTODDL\\s+OFF\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& autoDdlOn()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*SET\\s+AUTODDL\\s+ON\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& autoDdlAny()
{
    // Catches what the OFF and ON patterns leave over, such as a bare SET AUTODDL, so it has to be
    // tried after them.
    static const QRegularExpression pattern(QStringLiteral("^\\s*SET\\s+AUTODDL(\\s|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& setTerm()
{
    // The dot also matches line breaks here, so the capture runs to the end of the statement even
    // over several lines.
    static const QRegularExpression pattern(QStringLiteral("^\\s*SET\\s+TERM\\s+(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression& setSqlDialect()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*SET\\s+SQL\\s+DIALECT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

constexpr int kMaximumTerminatorLength = 255;

} // namespace

StatementSplitter::StatementSplitter(BatchExecutor& executor, Mode mode, bool stopOnError)
    : m_executor(executor),
      m_mode(mode),
      m_stopOnError(stopOnError)
{}

StatementSplitter::Result StatementSplitter::run(const QString& text)
{
    // A SET TERM or an error from an earlier run must not carry over, so each run starts with zero
    // counts and a semicolon.
    m_result = Result();
    m_terminator = QStringLiteral(";");
    if (m_mode == Mode::Token)
        runTokenMode(text);
    else
        runSimpleMode(text);
    return m_result;
}

bool StatementSplitter::mayContinue() const
{
    return m_executor.keepRunning() && !(m_stopOnError && m_result.errorCount > 0);
}

void StatementSplitter::runTokenMode(const QString& text)
{
    SqlTokenizer tokenizer(text, m_terminator);
    QString statement;
    while (mayContinue()) {
        // This reference shows the tokenizer's current token and changes with next(), so it is
        // used only before that call at the end of the loop.
        const SqlToken& token = tokenizer.current();
        // A comment belongs to the statement it stands in (a procedure keeps
        // its author's notes); one before the statement's first word stays out.
        if (token.kind != SqlTokenKind::Comment || !statement.trimmed().isEmpty())
            statement += tokenizer.source(token);
        const bool atEnd = token.kind == SqlTokenKind::EndOfText;
        // The end of the text closes a last statement that has no terminator. The comparison
        // ignores case, so a word terminator GO is also found as "go".
        if (atEnd
            || (token.kind == SqlTokenKind::OtherSymbol
                && token.text.trimmed().compare(m_terminator, Qt::CaseInsensitive) == 0)) {
            statement = statement.trimmed();
            // The terminator's own token was appended above and is taken off again: "SELECT 1 ;"
            // becomes "SELECT 1". At the end of the text no such token was added.
            if (!atEnd && statement.endsWith(m_terminator, Qt::CaseInsensitive))
                statement = statement.chopped(m_terminator.size()).trimmed();
            if (!statement.trimmed().isEmpty()) {
                // Counted before the call, so numbering starts at 1, and directives use up a
                // number as well.
                ++m_result.statementCount;
                handleStatement(statement);
                // SET TERM changes how the rest of the text is read.
                tokenizer.setTerminator(m_terminator);
            }
            statement.clear();
            if (atEnd)
                break;
        }
        tokenizer.next();
    }
}

QString StatementSplitter::removeComments(const QString& text)
{
    const std::vector<bool> inComment = commentMask(text);
    QString result;
    result.reserve(text.size());
    for (qsizetype position = 0; position < text.size(); ++position) {
        if (!inComment[std::size_t(position)])
            result += text.at(position);
    }
    return result;
}

// Gives one flag per character of the text, so positions in the mask and in the text are
// interchangeable.
std::vector<bool> StatementSplitter::commentMask(const QString& text)
{
    std::vector<bool> inComment(std::size_t(text.size()), false);
    auto mark = [&inComment](qsizetype from, qsizetype to) {
        for (qsizetype position = from; position < to; ++position)
            inComment[std::size_t(position)] = true;
    };
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype block = text.indexOf(QLatin1String("/*"), position);
        const qsizetype line = text.indexOf(QLatin1String("--"), position);
        if (block < 0 && line < 0)
            break;
        if (line >= 0 && (block < 0 || line < block)) {
            qsizetype end = line;
            while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
                ++end;
            mark(line, end); // the line break stays
            position = end;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1String("*/"), block + 2);
        if (close < 0)
            break; // unclosed: the rest stays as written
        mark(block, close + 2);
        position = close + 2;
    }
    return inComment;
}

// The terminator is looked for outside comments, as if they were removed;
// the statement sent keeps the comments that stand inside it and loses those
// before its first word, which lie between statements.
void StatementSplitter::runSimpleMode(const QString& text)
{
    const std::vector<bool> inComment = commentMask(text);
    auto isCode = [&](qsizetype position) { return !inComment[std::size_t(position)]; };
    // Reads m_terminator at each call, so a SET TERM handled in the loop below applies to the very
    // next search. A hit that touches a comment, even with one character of a longer terminator,
    // is passed over and the search resumes one position later.
    auto findTerminator = [&](qsizetype from) -> qsizetype {
        for (qsizetype cut = text.indexOf(m_terminator, from); cut >= 0; cut = text.indexOf(m_terminator, cut + 1)) {
            bool outside = true;
            for (qsizetype position = cut; position < cut + m_terminator.size() && outside; ++position)
                outside = isCode(position);
            if (outside)
                return cut;
        }
        return -1;
    };
    qsizetype position = 0;
    while (position < text.size() && mayContinue()) {
        const qsizetype cut = findTerminator(position);
        const qsizetype end = cut < 0 ? text.size() : cut;
        qsizetype first = position;
        // Finds the first character that is neither blank nor in a comment; reaching end means the
        // piece holds no statement.
        while (first < end && (!isCode(first) || text.at(first).isSpace()))
            ++first;
        QString statement;
        // Blanks and line breaks before the first word are kept and only the comments dropped: a
        // line "-- note" followed by "SELECT 1" gives a line break and then "SELECT 1".
        for (qsizetype leading = position; leading < first; ++leading) {
            if (isCode(leading))
                statement += text.at(leading);
        }
        statement += QStringView(text).mid(first, end - first);
        // Moved on before the test for an empty piece; otherwise the continue would meet the same
        // piece for ever.
        position = cut < 0 ? text.size() : cut + m_terminator.size();
        // An empty piece (";;", trailing blanks, a comment alone) is skipped, the run goes on.
        if (first == end)
            continue;
        ++m_result.statementCount;
        handleStatement(statement);
    }
}

// True means the statement is used up here and must not reach the executor, even if it changed
// nothing.
bool StatementSplitter::handleDirective(const QString& statement)
{
    if (autoDdlOff().match(statement).hasMatch()) {
        if (m_executor.autoDDL())
            m_executor.setAutoDDL(false);
        return true;
    }
    if (autoDdlOn().match(statement).hasMatch()) {
        if (!m_executor.autoDDL())
            m_executor.setAutoDDL(true);
        return true;
    }
    const QRegularExpressionMatch term = setTerm().match(statement);
    if (term.hasMatch()) {
        const QString terminator = term.captured(1).left(kMaximumTerminatorLength).trimmed();
        // An empty terminator would cut nowhere and swallow the rest of the text.
        if (!terminator.isEmpty())
            m_terminator = terminator;
        return true;
    }
    // SET SQL DIALECT and the remaining AUTODDL forms are accepted without any effect.
    return setSqlDialect().match(statement).hasMatch() || autoDdlAny().match(statement).hasMatch();
}

void StatementSplitter::handleStatement(const QString& statement)
{
    if (handleDirective(statement))
        return;
    // A false result only raises the count; mayContinue decides from it, before the next
    // statement, whether the run goes on.
    if (!m_executor.executeStatement(statement, m_result.statementCount))
        ++m_result.errorCount;
}

} // namespace wyn
