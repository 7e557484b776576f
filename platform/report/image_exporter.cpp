/*
 * Paints prepared pages onto white images at a chosen resolution and saves them one by one,
 * stopping at the first page that fails.
 */
#include "platform/report/image_exporter.h"

#include "platform/report/page_painter.h"
#include "platform/report/report_error.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace report {

QImage ImageExporter::renderPage(const PreparedPage& page, int dotsPerInch)
{
    // Page units are 96 to the inch: at 150 dots per inch the scale is 1.5625, and 794 units
    // become 1241 pixels.
    const double scale = dotsPerInch / 96.0;
    QImage image(qRound(page.widthUnits() * scale), qRound(page.heightUnits() * scale), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter::paint(painter, page, scale);
    return image;
}

QStringList ImageExporter::exportToFiles(const PreparedReport& report, const QString& path) const
{
    const QFileInfo info(path);
    QStringList files;
    for (int index = 0; index < report.pageCount(); ++index) {
        // With several pages "état.png" becomes "état-1.png", "état-2.png"; a single page keeps
        // the path unchanged.
        const QString file = report.pageCount() == 1
            ? path
            : info.dir().filePath(
                QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(index + 1).arg(info.suffix()));
        if (!renderPage(report.pages()[size_t(index)], m_resolution).save(file))
            throw ReportError(QStringLiteral("Export impossible vers \"%1\"").arg(file));
        files << file;
    }
    return files;
}

} // namespace report
