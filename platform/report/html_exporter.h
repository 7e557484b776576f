#pragma once
// Exports prepared pages as one HTML file: each page a box of the paper's
// size, each text placed where it prints.

#include "platform/report/prepared_report.h"

#include <QString>

namespace report {

class HtmlExporter {
public:
    QString toHtml(const PreparedReport& report, const QString& title = {}) const;
    // Raises ReportError when the file cannot be written.
    void exportToFile(const PreparedReport& report, const QString& path, const QString& title = {}) const;
};

} // namespace report
