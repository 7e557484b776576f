#pragma once
// Prepares a report on a thread of its own, so that windows stay alive
// through a long preparation. What the preparation reads is taken on the
// job's thread when it starts: the template, functions and variables, a copy
// of each published dataset (a MemTable no widget shows, nothing bound to a
// data source is read off this thread), and the connection's name and
// parameters, for an attachment of the job's own that reads committed data.
// The pages reach the report at the end; a cancelled preparation gives it
// the pages finished before the cancel, and says so through interrupted().

#include "platform/job/thread_job.h"
#include "platform/report/prepared_report.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
}

namespace report {

class Report;

class ThreadPrepareJob : public job::ThreadJob {
    Q_OBJECT
public:
    // Without a parent the job belongs to the report, whose end then cancels
    // it and waits for its thread.
    ThreadPrepareJob(Report& report, bool append = false, QObject* parent = nullptr);
    ~ThreadPrepareJob() override;

    // Cancelled, with the pages finished before the cancel added to the report.
    bool interrupted() const { return m_interrupted; }
    // Whether the pages go after those the report holds, or replace them.
    bool appends() const { return m_append; }
    // The pages finished so far by the pass under way, from the 0-based
    // first (the report's own pages come at the end), for a preview that
    // shows them as they come.
    int pageCountSoFar() const;
    std::vector<PreparedPage> pagesSoFar(int first = 0) const;

    // Run on every attachment a job makes, right after it connects and on the
    // job's thread (the application names its user there, as it does on its
    // own attachment). Set from the GUI thread, before jobs start.
    using AttachmentHook = std::function<void(db::Database& attachment)>;
    static void setAttachmentHook(AttachmentHook hook);

signals:
    // On the job's thread, with the progress: more pages are in pagesSoFar().
    void pagesArrived(int pageCount);

protected:
    void launch() override;

private:
    struct State;
    ThreadPrepareJob(Report& report, bool append, QObject* parent, std::shared_ptr<State> state);
    static void prepare(State& state, job::Progress& progress);
    void takeSnapshot();
    void deliver(job::Job::Status status);

    QPointer<Report> m_report;
    bool m_append = false;
    bool m_interrupted = false;
    QString m_snapshotError;
    std::shared_ptr<State> m_state;
};

} // namespace report
