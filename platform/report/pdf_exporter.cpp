/*
 * Writes a prepared report as a PDF, one sheet per page and each in its own paper size, by running
 * the page painter on a QPdfWriter. The file version only opens the file and hands it to the
 * device version; both raise ReportError on failure to start.
 */
#include "platform/report/pdf_exporter.h"

#include "platform/report/page_painter.h"
#include "platform/report/report_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {

QPageSize pageSizeOf(const PreparedPage& page)
{
    // ExactMatch keeps the given millimetres instead of snapping to a standard size close by.
    return QPageSize(QSizeF(page.widthMillimetres, page.heightMillimetres), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

} // namespace

void PdfExporter::exportToFile(const PreparedReport& report, const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Export impossible vers \"%1\" : %2").arg(path, file.errorString()));
    exportToDevice(report, file);
}

void PdfExporter::exportToDevice(const PreparedReport& report, QIODevice& device) const
{
    QPdfWriter writer(&device);
    writer.setResolution(m_resolution);
    writer.setTitle(m_title);
    writer.setCreator(m_creator.isEmpty() ? QCoreApplication::applicationName() : m_creator);
    // No margins, so the painter's origin is the paper's corner, as the page painter needs.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page exists as soon as the painter begins, so its size has to be set before that.
    if (report.pageCount() > 0)
        writer.setPageSize(pageSizeOf(report.pages().front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Export PDF impossible"));
    // Template units are 96 per inch: at 600 dots per inch, one unit is 6.25 dots.
    const double scale = m_resolution / 96.0;
    bool first = true;
    for (const PreparedPage& page : report.pages()) {
        if (!first) {
            // The size applies to the page that newPage starts, so the order matters.
            writer.setPageSize(pageSizeOf(page));
            writer.newPage();
        }
        first = false;
        PagePainter::paint(painter, page, scale);
    }
    painter.end();
}

} // namespace report
