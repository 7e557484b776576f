#pragma once
// Exports the texts of prepared pages to a spreadsheet (".xlsx", through
// libxlsxwriter): one row per printed line, one column per left edge;
// French numbers such as "1 234,50" become numbers.

#include "platform/report/prepared_report.h"

#include <QString>

namespace report {

class XlsxExporter {
public:
    // Raises ReportError when the workbook cannot be written.
    void exportToFile(const PreparedReport& report, const QString& path, const QString& sheetName = {}) const;
};

} // namespace report
