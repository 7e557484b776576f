#pragma once
// Cuts a text into statements and runs them one by one, handling the
// client-side directives (SET TERM, SET AUTODDL, SET SQL DIALECT) itself.
// The token mode cuts on terminator tokens, so literals, quoted names and
// comments keep theirs; the simple mode finds comments by text search and
// cuts at every occurrence of the terminator outside them. Both send a
// statement with the comments inside it and drop those between statements.
// Directives count only at the start of a statement, so a literal that
// mentions one still runs.

#include "admintool/sql/batch_executor.h"

#include <QString>

#include <vector>

namespace wyn {

class StatementSplitter {
public:
    enum class Mode { Token, Simple };

    struct Result {
        int statementCount = 0; // every cut piece, directives included
        int errorCount = 0;
    };

    StatementSplitter(BatchExecutor& executor, Mode mode, bool stopOnError);

    Result run(const QString& text);
    QString terminator() const { return m_terminator; }

    // The simple mode's comments: "--" up to (not including) the line break,
    // "/* */" whole; an unclosed "/*" leaves the rest as it is.
    static QString removeComments(const QString& text);
    // For each character of the text: whether the comment removal drops it.
    static std::vector<bool> commentMask(const QString& text);

private:
    void runTokenMode(const QString& text);
    void runSimpleMode(const QString& text);
    void handleStatement(const QString& statement);
    // True when the statement was a directive and is not sent to the server.
    bool handleDirective(const QString& statement);
    bool mayContinue() const;

    BatchExecutor& m_executor;
    Mode m_mode;
    bool m_stopOnError;
    QString m_terminator = QStringLiteral(";");
    Result m_result;
};

} // namespace wyn
