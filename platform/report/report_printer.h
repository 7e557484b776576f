#pragma once
// Prints prepared pages through QPrinter, each page at its own paper size
// and orientation.

#include "platform/report/prepared_report.h"

class QPrinter;

namespace report {

class ReportPrinter {
public:
    // Pages are numbered from 1; 0 for both prints every page. The printer's
    // own range (from a print dialog) applies when it has one. Raises
    // ReportError when the printer cannot start.
    static void print(const PreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0);
};

} // namespace report
