#include "platform/report/thread_prepare_job.h"

#include "platform/db/database.h"
#include "platform/db/memtable.h"
#include "platform/report/chart_renderer.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

#include <QMutexLocker>

#include <atomic>
#include <utility>
#include <vector>

namespace report {

// Shared by the job and its work: a job destroyed while its work runs
// leaves the work what it reads until the thread ends.
struct ThreadPrepareJob::State {
    ReportTemplate reportTemplate;
    QString fileName;
    UserFunctions functions;
    Report::VariableCallback variableCallback;
    QHash<QString, QVariant> variables;
    QString databaseName;
    QStringList databaseParams;
    std::vector<std::pair<QString, std::unique_ptr<db::MemTable>>> copies;
    ReportPictures pictures; // drawn on the GUI thread when the work starts

    PreparedReport pages;
    QStringList warnings;
    bool interrupted = false;

    // Written by the work, read by the job's thread.
    // The pages are shared so that neither side copies one while holding the lock.
    mutable QMutex liveMutex;
    std::vector<std::shared_ptr<const PreparedPage>> livePages;
    std::atomic<size_t> livePageCount{0}; // written by the work only
};

namespace {

// The rows as they stand and the current record, the source's controls
// disabled meanwhile so that no widget follows the rows being read.
std::unique_ptr<db::MemTable> copyOf(const QString& name, db::DataSet& source)
{
    auto copy = std::make_unique<db::MemTable>();
    copy->setObjectName(name);
    if (!source.active())
        return copy; // prints as an empty dataset, as the closed source would
    source.disableControls();
    try {
        copy->copyFrom(source);
    } catch (...) {
        source.enableControls();
        throw;
    }
    source.enableControls();
    copy->setReadOnly(true);
    if (source.recNo() > 0)
        copy->setRecNo(source.recNo());
    return copy;
}

} // namespace

ThreadPrepareJob::ThreadPrepareJob(Report& report, bool append, QObject* parent)
    : ThreadPrepareJob(report, append, parent, std::make_shared<State>())
{}

ThreadPrepareJob::ThreadPrepareJob(Report& report, bool append, QObject* parent, std::shared_ptr<State> state)
    : job::ThreadJob([state](job::Progress& progress) { prepare(*state, progress); }, parent ? parent : &report),
      m_report(&report),
      m_append(append),
      m_state(std::move(state))
{
    // Taken now, so that a job queued behind another prepares the template
    // and values of its own call, whatever the report loads meanwhile.
    try {
        takeSnapshot();
    } catch (const std::exception& error) {
        m_snapshotError = QString::fromUtf8(error.what());
    }
    connect(this, &job::Job::finished, this, [this](job::Job::Status status) { deliver(status); });
    connect(this, &job::Job::progressChanged, this, [this] {
        const int count = pageCountSoFar();
        if (count > 0)
            emit pagesArrived(count);
    });
}

int ThreadPrepareJob::pageCountSoFar() const
{
    QMutexLocker lock(&m_state->liveMutex);
    return int(m_state->livePages.size());
}

std::vector<PreparedPage> ThreadPrepareJob::pagesSoFar(int first) const
{
    std::vector<std::shared_ptr<const PreparedPage>> shared;
    {
        QMutexLocker lock(&m_state->liveMutex);
        const auto& pages = m_state->livePages;
        if (first < 0 || size_t(first) >= pages.size())
            return {};
        shared.assign(pages.begin() + first, pages.end());
    }
    std::vector<PreparedPage> copies;
    copies.reserve(shared.size());
    for (const auto& page : shared)
        copies.push_back(*page);
    return copies;
}

ThreadPrepareJob::~ThreadPrepareJob() = default;

void ThreadPrepareJob::launch()
{
    if (!m_report) {
        failWithoutRunning(QStringLiteral("L'état a été fermé avant sa préparation"));
        return;
    }
    if (!m_snapshotError.isEmpty()) {
        failWithoutRunning(m_snapshotError);
        return;
    }
    job::ThreadJob::launch();
}

void ThreadPrepareJob::takeSnapshot()
{
    State& state = *m_state;
    state.reportTemplate = m_report->reportTemplate();
    state.fileName = m_report->fileName();
    state.functions = m_report->functions();
    state.variableCallback = m_report->variableCallback();
    state.variables = m_report->variables();
    if (db::Database* database = m_report->dataSets().database()) {
        state.databaseName = database->databaseName();
        state.databaseParams = database->params();
    }
    const QHash<QString, db::DataSet*> published = m_report->dataSets().published();
    for (auto it = published.constBegin(); it != published.constEnd(); ++it)
        state.copies.emplace_back(it.key(), copyOf(it.key(), *it.value()));
    state.pictures = m_report->pictures();
}

namespace {

ThreadPrepareJob::AttachmentHook& attachmentHook()
{
    static ThreadPrepareJob::AttachmentHook hook;
    return hook;
}

} // namespace

void ThreadPrepareJob::setAttachmentHook(AttachmentHook hook)
{
    attachmentHook() = std::move(hook);
}

// On the job's thread: a report of its own, its script in an engine of its
// own, its queries on an attachment of its own.
void ThreadPrepareJob::prepare(State& state, job::Progress& progress)
{
    ChartRenderer::setGiveUpTest([&progress] { return progress.cancelRequested(); });
    db::Database database;
    Report worker;
    worker.setTemplate(state.reportTemplate, state.fileName);
    worker.setFinishedPageHandler([&state](int pass, int pageNumber, const PreparedPage& page) {
        // A preview shows the first pass's pages until the end brings the
        // second's; those only count once they go beyond the first's.
        if (pass > 1 && size_t(pageNumber) <= state.livePageCount.load())
            return;
        auto copy = std::make_shared<const PreparedPage>(page);
        QMutexLocker lock(&state.liveMutex);
        auto& pages = state.livePages;
        // A band kept with the next may have taken back pages already told of.
        if (pages.size() >= size_t(pageNumber))
            pages[size_t(pageNumber - 1)] = std::move(copy);
        else {
            pages.resize(size_t(pageNumber - 1));
            pages.push_back(std::move(copy));
        }
        state.livePageCount.store(pages.size());
    });
    worker.functions() = state.functions;
    worker.setVariableCallback(state.variableCallback);
    for (auto it = state.variables.constBegin(); it != state.variables.constEnd(); ++it)
        worker.setVariable(it.key(), it.value());
    for (const auto& [name, copy] : state.copies)
        worker.publishDataSet(name, copy.get());
    worker.pictures() = state.pictures;
    if (!state.databaseName.isEmpty()) {
        database.setDatabaseName(state.databaseName);
        database.setParams(state.databaseParams);
        database.connect();
        if (const AttachmentHook& hook = attachmentHook())
            hook(database);
        worker.setConnection(&database);
    }
    try {
        worker.prepare(false, &progress);
    } catch (const ReportError&) {
        ChartRenderer::setGiveUpTest({});
        if (progress.cancelRequested()) {
            state.pages = worker.takeInterruptedPages();
            state.warnings = worker.warnings();
            state.interrupted = true;
        }
        throw;
    }
    ChartRenderer::setGiveUpTest({});
    state.pages = worker.preparedReport();
    state.warnings = worker.warnings();
}

void ThreadPrepareJob::deliver(job::Job::Status status)
{
    if (!m_report)
        return;
    const bool cancelled = status == job::Job::Status::Cancelled && m_state->interrupted;
    if (status != job::Job::Status::Succeeded && !cancelled)
        return;
    if (!m_append)
        m_report->clearPrepared();
    m_interrupted = cancelled;
    m_report->appendPrepared(m_state->pages, m_state->warnings, m_state->fileName);
}

} // namespace report
