#pragma once
// Exports prepared pages to a file as a job on a thread of its own, from a
// copy of the pages, so that the preview stays usable meanwhile. The export
// is written beside the target in a temporary folder and takes the target's
// name only once complete: a failed or cancelled export leaves no partial
// file. The format is the target's suffix, as ReportExport reads it.

#include "platform/job/thread_job.h"

#include <QString>

namespace report {

class PreparedReport;

class ExportJob : public job::ThreadJob {
    Q_OBJECT
public:
    ExportJob(const PreparedReport& pages, const QString& path, const QString& title = {}, QObject* parent = nullptr);
};

} // namespace report
