#include "admintool/server/statistics_size_parser.h"

namespace wyn {

namespace {

const QString kAnalyzing = QStringLiteral("Analyzing database pages ...");
const QString kTotalRecords = QStringLiteral("total records: ");
const QString kDataPages = QStringLiteral("Data pages: ");
// The report's timing lines start in the first column like a table's header.
const QString kGstatLine = QStringLiteral("Gstat ");

} // namespace

qint64 StatisticsSizeParser::numberAfter(const QString& line, const QString& marker)
{
    const qsizetype start = line.indexOf(marker);
    if (start < 0)
        return -1;
    const qsizetype from = start + marker.size();
    const qsizetype comma = line.indexOf(u',', from);
    bool ok = false;
    // The report's numbers never depend on the user's locale.
    const qint64 value = line.mid(from, comma < 0 ? -1 : comma - from).trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

bool StatisticsSizeParser::isTableHeader(const QString& line)
{
    if (line.isEmpty())
        return false;
    const QChar first = line.at(0);
    if (first == u'\t' || first == u' ' || first == QChar(0))
        return false;
    return !line.contains(QStringLiteral("..")) && !line.startsWith(kGstatLine);
}

void StatisticsSizeParser::addLine(const QString& line)
{
    if (!m_analyzing) {
        m_analyzing = line.contains(kAnalyzing);
        return;
    }
    if (isTableHeader(line)) {
        // "NAME (relation id)": a quoted name may hold blanks and brackets of
        // its own, so the name is all before the last " (" of the line.
        const QString header = line.trimmed();
        const qsizetype bracket = header.lastIndexOf(QStringLiteral(" ("));
        m_table = bracket > 0 && header.endsWith(u')') ? header.left(bracket) : header;
        m_records = 0;
        return;
    }
    if (m_table.isEmpty())
        return;
    if (line.contains(kTotalRecords)) {
        m_records = std::max<qint64>(0, numberAfter(line, kTotalRecords));
    } else if (line.contains(kDataPages)) {
        m_rows.append({m_table, std::max<qint64>(0, numberAfter(line, kDataPages)), m_records});
    }
}

} // namespace wyn
