#pragma once
// Prepares a report as a job. The work runs on the report's own thread,
// since the template's queries and the application's datasets belong to that
// thread's connection; the pages made are the progress, and a cancel stops
// the preparation between two pages (the pages prepared before stay).

#include "platform/job/local_job.h"

namespace report {

class Report;

class PrepareJob : public job::LocalJob {
    Q_OBJECT
public:
    PrepareJob(Report& report, bool append = false, QObject* parent = nullptr);
};

} // namespace report
