#include "platform/report/xlsx_exporter.h"

#include "platform/report/report_error.h"
#include "platform/report/text_grid.h"

#include <QRegularExpression>

#include <optional>

#include <xlsxwriter.h>

namespace report {

namespace {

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
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

void XlsxExporter::exportToFile(const PreparedReport& report, const QString& path, const QString& sheetName) const
{
    const QByteArray fileName = path.toUtf8();
    lxw_workbook* workbook = workbook_new(fileName.constData());
    if (!workbook)
        throw ReportError(QStringLiteral("Export impossible vers \"%1\"").arg(path));
    const QByteArray sheet = (sheetName.isEmpty() ? QStringLiteral("Etat") : sheetName.left(31)).toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.constData());
    const TextGrid grid(report);
    lxw_row_t row = 0;
    for (const TextGrid::Row& line : grid.rows()) {
        for (const TextGrid::Cell& cell : line.cells) {
            if (const auto number = frenchNumber(cell.text)) {
                worksheet_write_number(worksheet, row, lxw_col_t(cell.column), *number, nullptr);
            } else {
                const QByteArray text = cell.text.toUtf8();
                worksheet_write_string(worksheet, row, lxw_col_t(cell.column), text.constData(), nullptr);
            }
        }
        ++row;
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Export impossible vers \"%1\"").arg(path));
}

} // namespace report
