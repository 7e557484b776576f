/*
 * Chooses an exporter from the suffix of the target path and hands it the prepared report. The
 * suffix alone decides, so a caller must put it in the path before calling.
 */
#include "platform/report/report_export.h"

#include "platform/report/html_exporter.h"
#include "platform/report/image_exporter.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report_error.h"
#include "platform/report/rtf_exporter.h"
#include "platform/report/xlsx_exporter.h"

#include <QFileInfo>

namespace report {

QString ReportExport::fileFilter()
{
    // Qt separates the entries with ";;" and reads the patterns in parentheses. A suffix offered
    // here needs its branch in toFile.
    return QStringLiteral(
        "Document PDF (*.pdf);;Classeur Excel (*.xlsx);;Document RTF (*.rtf);;Page HTML (*.html *.htm);;"
        "Images PNG (*.png);;Images JPEG (*.jpg);;Images BMP (*.bmp);;Images TIFF (*.tif *.tiff)");
}

void ReportExport::toFile(const PreparedReport& report, const QString& path, const QString& title)
{
    // Only the part after the last dot counts, in lower case: "bilan.v2.PDF" gives "pdf". A name
    // without a dot gives an empty suffix and ends in the error below.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        PdfExporter exporter;
        exporter.setTitle(title);
        exporter.exportToFile(report, path);
    } else if (suffix == QLatin1String("xlsx")) {
        XlsxExporter().exportToFile(report, path, title);
    } else if (suffix == QLatin1String("rtf")) {
        RtfExporter().exportToFile(report, path);
    } else if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        HtmlExporter().exportToFile(report, path, title);
    } else if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
               || suffix == QLatin1String("bmp") || suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        ImageExporter().exportToFiles(report, path);
    } else {
        throw ReportError(QStringLiteral("Format d'export inconnu : \"%1\"").arg(suffix));
    }
}

} // namespace report
