/*
 * Sends a range of prepared pages to a printer through one painter, changing the paper layout
 * between pages as their sizes require. The range is settled first, then the first page's layout,
 * and the painter starts last.
 */
#include "platform/report/report_printer.h"

#include "platform/report/page_painter.h"
#include "platform/report/report_error.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace report {

namespace {

QPageLayout layoutOf(const PreparedPage& page)
{
    // A 297 x 210 page becomes a 210 x 297 size marked landscape, since QPageLayout turns the size
    // itself.
    const bool landscape = page.widthMillimetres > page.heightMillimetres;
    const QSizeF portraitSize = landscape ? QSizeF(page.heightMillimetres, page.widthMillimetres)
                                          : QSizeF(page.widthMillimetres, page.heightMillimetres);
    return QPageLayout(QPageSize(portraitSize, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

void ReportPrinter::print(const PreparedReport& report, QPrinter& printer, int fromPage, int toPage)
{
    if (report.pageCount() == 0)
        return;
    if (printer.fromPage() > 0 && fromPage == 0) {
        fromPage = printer.fromPage();
        toPage = printer.toPage();
    }
    const int first = qMax(1, fromPage);
    // With 5 pages, a request for 2 to 9 prints 2 to 5.
    const int last = toPage <= 0 ? report.pageCount() : qMin(toPage, report.pageCount());
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(report.pages()[size_t(first - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Impression impossible sur \"%1\"").arg(printer.printerName()));
    const double scale = printer.resolution() / 96.0;
    for (int number = first; number <= last; ++number) {
        const PreparedPage& page = report.pages()[size_t(number - 1)];
        if (number > first) {
            // The layout is set before newPage, which starts the page with it.
            printer.setPageLayout(layoutOf(page));
            printer.newPage();
        }
        PagePainter::paint(painter, page, scale);
    }
    painter.end();
}

} // namespace report
