#include "admintool/transfer/csv_text_file.h"

#include "admintool/common/wyn_error.h"
#include "platform/text/code_page.h"

#include <QStringConverter>

namespace wyn {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// A cut inside a multi-byte UTF-8 letter would make the whole line read as
// Windows-1252: the cut moves back to the letter's start.
void dropCutUtf8Sequence(QByteArray& bytes)
{
    qsizetype start = bytes.size();
    while (start > 0 && (uchar(bytes.at(start - 1)) & 0xC0) == 0x80 && bytes.size() - start < 3)
        --start;
    if (start > 0 && uchar(bytes.at(start - 1)) >= 0xC0)
        bytes.truncate(start - 1);
}

} // namespace

CsvTextFile::CsvTextFile(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw WynError(QStringLiteral("%1: %2").arg(fileName, m_file.errorString()));
    // Read by bytes, such a file would split its characters at every line end.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(m_file.peek(4));
    if (marked && *marked != QStringConverter::Utf8)
        throw WynError(QStringLiteral("%1: the file is %2 text; save it as UTF-8 or ANSI text to import it")
                           .arg(fileName, QLatin1String(QStringConverter::nameForEncoding(*marked))));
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

QByteArray CsvTextFile::readLineBytes(qint64 maxBytes, bool* cut)
{
    // Room for CR LF after maxBytes bytes of the line (readLine keeps one
    // byte of its size for a terminating zero).
    QByteArray bytes = m_file.readLine(maxBytes + 3);
    if (bytes.endsWith('\n') || m_file.atEnd())
        return bytes;
    if (cut)
        *cut = true;
    bytes.truncate(maxBytes);
    dropCutUtf8Sequence(bytes);
    for (QByteArray rest = m_file.readLine(maxBytes); !rest.isEmpty() && !rest.endsWith('\n');)
        rest = m_file.readLine(maxBytes);
    return bytes;
}

bool CsvTextFile::readLine(QString& line)
{
    return readLine(line, 0);
}

bool CsvTextFile::readBoundedLine(QString& line, bool& tooLong)
{
    tooLong = false;
    return readLine(line, kLineBytes, &tooLong);
}

bool CsvTextFile::readLine(QString& line, qint64 maxBytes, bool* cut)
{
    if (m_file.atEnd())
        return false;
    QByteArray bytes = maxBytes > 0 ? readLineBytes(maxBytes, cut) : m_file.readLine();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = m_utf8 ? QString::fromUtf8(bytes) : text::CodePage::fromUtf8OrWindows1252(bytes);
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
        while (lines.size() < count && file.readLine(line, kPreviewLineBytes))
            lines.append(line);
    } catch (const WynError&) {
        // A preview of a file that cannot be read stays empty; the import reports the failure.
    }
    return lines;
}

} // namespace wyn
