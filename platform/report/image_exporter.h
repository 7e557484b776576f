#pragma once
// Exports each prepared page as a picture ("état-1.png", "état-2.png"...);
// the file suffix chooses the format (png, jpg, bmp, tif).

#include "platform/report/prepared_report.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace report {

class ImageExporter {
public:
    void setResolution(int dotsPerInch) { m_resolution = dotsPerInch; }
    static QImage renderPage(const PreparedPage& page, int dotsPerInch);
    // Writes one file per page next to path, numbered from 1 when there are
    // several; returns the files. Raises ReportError on a write failure.
    QStringList exportToFiles(const PreparedReport& report, const QString& path) const;

private:
    int m_resolution = 150;
};

} // namespace report
