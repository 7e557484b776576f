/*
 * Writes the grid of a report's texts into a single sheet, choosing for each cell between a number
 * and a text. The rows of all pages follow one another without a break, and errors of the workbook
 * library reach the caller as ReportError.
 */
#include "platform/report/xlsx_exporter.h"

#include "platform/report/report_error.h"
#include "platform/report/text_grid.h"

#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xlsx_error.h"

#include <QRegularExpression>

#include <optional>

namespace report {

namespace {

// "1 234,50" matches, loses its space, becomes "1234.50" and gives 1234.5. "12.5" or "12 kg" does
// not match and stays text.
std::optional<double> frenchNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^-?\\d{1,3}([  \\x{202F}]?\\d{3})*(,\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    QString normalised = trimmed;
    normalised.remove(QRegularExpression(QStringLiteral("[  \\x{202F}]")));
    normalised.replace(',', '.');
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    // A number too large for a double also stays text.
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

void XlsxExporter::exportToFile(const PreparedReport& report, const QString& path, const QString& sheetName) const
{
    try {
        xlsx::Workbook workbook(path);
        xlsx::Sheet& sheet = workbook.addSheet(sheetName.isEmpty() ? QStringLiteral("Etat") : sheetName);
        const TextGrid grid(report);
        // Counts over the whole report, not per page, so a later page does not overwrite an
        // earlier one.
        int row = 0;
        for (const TextGrid::Row& line : grid.rows()) {
            for (const TextGrid::Cell& cell : line.cells) {
                if (const auto number = frenchNumber(cell.text))
                    sheet.writeNumber(row, cell.column, *number);
                else
                    sheet.writeText(row, cell.column, cell.text);
            }
            ++row;
        }
        // Closed inside the try, so that an XlsxError raised here is translated too.
        workbook.close();
    } catch (const xlsx::XlsxError&) {
        throw ReportError(QStringLiteral("Export impossible vers \"%1\"").arg(path));
    }
}

} // namespace report
