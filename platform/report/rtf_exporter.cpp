#include "platform/report/rtf_exporter.h"

#include "platform/report/report_error.h"
#include "platform/report/text_grid.h"

#include <QSaveFile>

namespace report {

QByteArray RtfExporter::escape(const QString& text)
{
    QByteArray result;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            result += '\\';
            result += char(code);
        } else if (c == '\n') {
            result += "\\line ";
        } else if (code < 128) {
            result += char(code);
        } else {
            // \uN takes a signed 16-bit number, then one fallback character.
            result += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return result;
}

QByteArray RtfExporter::toRtf(const PreparedReport& report) const
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n";
    const TextGrid grid(report);
    int page = 0;
    for (const TextGrid::Row& row : grid.rows()) {
        for (; page < row.page; ++page)
            rtf += "\\page\n";
        int column = 0;
        for (const TextGrid::Cell& cell : row.cells) {
            for (; column < cell.column; ++column)
                rtf += "\\tab ";
            rtf += escape(cell.text);
        }
        rtf += "\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

void RtfExporter::exportToFile(const PreparedReport& report, const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toRtf(report)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Export impossible vers \"%1\" : %2").arg(path, file.errorString()));
}

} // namespace report
