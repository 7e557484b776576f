#pragma once
// The SQL editor's core without its window: runs a text as a batch of
// statements (ExecuteBatch) or as a script (ExecuteAsScript) on the editor's
// own attachment, writes every message, row and mark into its result buffer,
// enters successful statements in the history sink, and commits or rolls
// back the editor's transaction. It runs on whichever thread owns it; Stop()
// may come from any thread and cancels the running statement.
//
// A run works on a copy of the settings taken when it starts: SET AUTODDL
// changes that copy only, so nothing shared is written by a run.

#include "admintool/common/locale_format.h"
#include "admintool/sql/batch_executor.h"
#include "admintool/sql/settings.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace db {
class Statement;
enum class StatementKind;
} // namespace db

namespace wyn {

class THistorySink;
class TQueryConnection;
class TResultBuffer;

class TQueryRunner : public QObject, private BatchExecutor {
    Q_OBJECT
public:
    struct TRunSummary {
        int statements = 0;
        int errors = 0;
        double seconds = 0;
        bool stopped = false;
    };

    TQueryRunner(TQueryConnection& connection, TResultBuffer& buffer, QObject* parent = nullptr);
    ~TQueryRunner() override;

    // The shared settings; each run copies them when it starts.
    void setSettings(const TSettings& settings);
    TSettings settings() const;
    // The copy the last (or current) run worked on.
    const TSettings& runSettings() const { return m_run; }
    void setHistorySink(THistorySink* sink) { m_history = sink; }
    void setLocale(const LocaleFormat& locale) { m_locale = locale; }

    TRunSummary ExecuteBatch(const QString& text);
    TRunSummary ExecuteAsScript(const QString& text);
    // One statement with the run's settings; false when it failed.
    bool ExecuteStatement(const QString& S);

    void Commit();
    void Rollback();
    bool transactionActive() const;
    // Settles an active transaction before the editor closes: confirmCommit
    // (the window's question lc_TranQuery1) answers commit (true) or roll
    // back (false). Nothing is asked without a connection or an active
    // transaction, nor when the server ended the attachment (the transaction
    // is dropped); returns whether the transaction was settled.
    bool CheckTransaction(const std::function<bool()>& confirmCommit);
    // An active transaction whose attachment the server ended is let go;
    // returns whether it was.
    bool DropLostTransaction();
    // From any thread: the run stops after the current statement, which is cancelled.
    void Stop();
    bool Executing() const { return m_executing.load(); }

    // The message of SET TRANSACTION while the editor's transaction is active.
    static QString transactionActiveText();

signals:
    void executingChanged(bool executing);
    // "Unexpected error during script execution: %s", for the window's error box.
    void unexpectedScriptError(const QString& message);

private:
    enum class Kind { Other, UpdateOrInsert };

    // BatchExecutor
    bool executeStatement(const QString& statement, int statementNumber) override;
    bool keepRunning() const override { return !m_stopRequested.load(); }
    bool autoDDL() const override { return m_run.AutoDDL; }
    void setAutoDDL(bool on) override { m_run.AutoDDL = on; }

    void beginRun();
    TRunSummary endRun(int statements, int errors);
    void line(const QString& text);
    bool quiet() const { return m_run.SilentMode || m_run.SmartOutput; }
    db::StatementKind effectiveKind(db::StatementKind serverKind, const QString& S, bool& updateOrInsert) const;
    void startTransactionFor(const QString& S);
    void endTransactionFor(const QString& S, db::StatementKind kind);
    void reportFailure(const QString& message, const QString& S);
    void reportFetchFailure(int markLine, const QString& message, const QString& S);
    void finishTransaction(bool commit);

    TQueryConnection& m_connection;
    TResultBuffer& m_buffer;
    THistorySink* m_history = nullptr;
    LocaleFormat m_locale = LocaleFormat::system();

    mutable QMutex m_settingsMutex;
    TSettings m_shared;
    TSettings m_run;

    std::atomic_bool m_executing{false};
    std::atomic_bool m_stopRequested{false};
    qint64 m_startTime = 0;
    int m_statementNumber = 0;
    QStringList m_scriptErrors;
    QStringList m_scriptStatements;
};

} // namespace wyn
