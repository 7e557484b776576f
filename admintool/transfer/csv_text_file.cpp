#include "admintool/transfer/csv_text_file.h"

#include "admintool/common/wyn_error.h"
#include "platform/text/code_page.h"

namespace wyn {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

} // namespace

CsvTextFile::CsvTextFile(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw WynError(QStringLiteral("%1: %2").arg(fileName, m_file.errorString()));
    skipByteOrderMark();
}

void CsvTextFile::skipByteOrderMark()
{
    m_utf8 = m_file.peek(kByteOrderMark.size()) == kByteOrderMark;
    if (m_utf8)
        m_file.read(kByteOrderMark.size());
}

void CsvTextFile::rewind()
{
    m_file.seek(0);
    skipByteOrderMark();
}

bool CsvTextFile::readLine(QString& line)
{
    if (m_file.atEnd())
        return false;
    QByteArray bytes = m_file.readLine();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = m_utf8 ? QString::fromUtf8(bytes) : text::CodePage::fromWindows1252(bytes);
    return true;
}

QStringList CsvTextFile::firstLines(const QString& fileName, int count)
{
    QStringList lines;
    if (!QFile::exists(fileName))
        return lines;
    try {
        CsvTextFile file(fileName);
        QString line;
        while (lines.size() < count && file.readLine(line))
            lines.append(line);
    } catch (const WynError&) {
        // A preview of a file that cannot be read stays empty; the import reports the failure.
    }
    return lines;
}

} // namespace wyn
