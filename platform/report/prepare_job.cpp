/*
 * Wraps Report::prepare in a local job; the report is held by reference and must outlive it.
 */
#include "platform/report/prepare_job.h"

#include "platform/report/report.h"

namespace report {

PrepareJob::PrepareJob(Report& report, bool append, QObject* parent)
    : job::LocalJob([&report, append](job::Progress& progress) { report.prepare(append, &progress); }, parent)
{}

} // namespace report
