#pragma once
// Exports the texts of prepared pages as an RTF document: one paragraph per
// printed line, cells separated by tabs, a page break between pages.

#include "platform/report/prepared_report.h"

#include <QByteArray>
#include <QString>

namespace report {

class RtfExporter {
public:
    QByteArray toRtf(const PreparedReport& report) const;
    // Raises ReportError when the file cannot be written.
    void exportToFile(const PreparedReport& report, const QString& path) const;

private:
    static QByteArray escape(const QString& text);
};

} // namespace report
