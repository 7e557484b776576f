#pragma once
// Exports prepared pages to PDF through QPdfWriter; texts stay texts, so the
// document can be searched and copied from.

#include "platform/report/prepared_report.h"

#include <QString>

class QIODevice;

namespace report {

class PdfExporter {
public:
    void setTitle(const QString& title) { m_title = title; }
    // The program named as the document's creator; the application's name
    // when none is given.
    void setCreator(const QString& creator) { m_creator = creator; }
    void setResolution(int dotsPerInch) { m_resolution = dotsPerInch; }
    // Raises ReportError when the file cannot be written.
    void exportToFile(const PreparedReport& report, const QString& path) const;
    void exportToDevice(const PreparedReport& report, QIODevice& device) const;

private:
    QString m_title;
    QString m_creator;
    int m_resolution = 600;
};

} // namespace report
