#include "admintool/transfer/csv_text_file.h"

#include "admintool/common/wyn_error.h"
#include "platform/text/code_page.h"

#include <QStringDecoder>

namespace wyn {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

QString unmarkedLineText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? text::CodePage::fromWindows1252(bytes) : text;
}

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
    line = m_utf8 ? QString::fromUtf8(bytes) : unmarkedLineText(bytes);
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
