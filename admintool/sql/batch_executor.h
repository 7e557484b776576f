#pragma once
// What the statement splitter needs from whoever runs the statements: the
// query runner in the tool, a recording fake in the tests.

#include <QString>

namespace wyn {

class BatchExecutor {
public:
    virtual ~BatchExecutor() = default;
    // Runs one cut statement; false when it failed.
    virtual bool executeStatement(const QString& statement, int statementNumber) = 0;
    // False once the user asked the run to stop.
    virtual bool keepRunning() const = 0;
    // The run's own copy of the automatic DDL commit, changed by SET AUTODDL.
    virtual bool autoDDL() const = 0;
    virtual void setAutoDDL(bool on) = 0;
};

} // namespace wyn
