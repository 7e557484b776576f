#pragma once
// Exports prepared pages to the format a file name's suffix names: pdf,
// xlsx, rtf, html/htm, or a picture per page (png, jpg, bmp, tif).

#include "platform/report/prepared_report.h"

#include <QString>

namespace report {

class ReportExport {
public:
    // The file dialog filter of every format.
    static QString fileFilter();
    // Raises ReportError for an unknown suffix or a write failure.
    static void toFile(const PreparedReport& report, const QString& path, const QString& title = {});
};

} // namespace report
