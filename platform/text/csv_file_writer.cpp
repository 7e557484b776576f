/*
 * Builds each line in a reused string, encodes it as Windows-1252 into a reused byte buffer and
 * writes it. The first line that does not fit converts the file on disk to UTF-8, after which
 * lines are appended in that encoding; m_encoding records the switch, which is never undone.
 * Callers end with close() to learn of a failed last write, since the destructor closes without
 * raising anything.
 */
#include "platform/text/csv_file_writer.h"

#include "platform/text/code_page.h"
#include "platform/text/text_error.h"

#include <QFileInfo>

namespace text {

namespace {

// Bytes read per step of the conversion: 65536, so its memory use does not depend on the file's
// size.
constexpr qint64 kCopyChunk = 1 << 16;

QString quotedText(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

TextError fileError(const QFile& file)
{
    return TextError(QStringLiteral("Cannot write file %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

CsvFileWriter::CsvFileWriter(const QString& fileName, QChar separator)
    : m_fileName(fileName),
      m_separator(separator),
      m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fileError(m_file);
}

CsvFileWriter::~CsvFileWriter()
{
    m_file.close();
}

QString CsvFileWriter::lineText(const QList<Value>& values, QChar separator)
{
    QString line;
    appendLine(line, values, separator);
    return line;
}

// Only the caller's flag decides on quoting: an unquoted value goes out as it stands, even if it
// holds the separator. With ";", the values a and b"c, the second one quoted, give a;"b""c".
void CsvFileWriter::appendLine(QString& target, const QList<Value>& values, QChar separator)
{
    for (qsizetype index = 0; index < values.size(); ++index) {
        if (index > 0)
            target += separator;
        if (values.at(index).quoted)
            target += quotedText(values.at(index).text);
        else
            target += values.at(index).text;
    }
}

void CsvFileWriter::writeLine(const QList<Value>& values)
{
    // resize(0) rather than clear(), so that the next line can reuse the memory.
    m_line.resize(0);
    appendLine(m_line, values, m_separator);
    m_line += QLatin1StringView("\r\n");
    // A line that fails to encode has written nothing yet, so the file still ends on a whole line;
    // m_line is kept and goes out as UTF-8 below.
    if (m_encoding == Encoding::Windows1252 && encodeWindows1252(m_line)) {
        writeBytes(m_bytes);
        return;
    }
    if (m_encoding == Encoding::Windows1252)
        switchToUtf8();
    writeBytes(m_line.toUtf8());
}

// One pass that both checks and encodes, into a buffer kept between lines.
bool CsvFileWriter::encodeWindows1252(const QString& line)
{
    // The page takes one byte per UTF-16 unit, so the line's length is the exact size. When false
    // is returned, the rest of the buffer is not filled and must not be written.
    m_bytes.resize(line.size());
    char* target = m_bytes.data();
    for (const QChar character : line) {
        if (character.unicode() < 0x80) {
            *target++ = char(character.unicode());
            continue;
        }
        const int byte = CodePage::encodeCharacter(character.unicode(), CodePage::Page::Windows1252);
        if (byte < 0)
            return false;
        *target++ = char(byte);
    }
    return true;
}

void CsvFileWriter::close()
{
    if (!m_file.isOpen())
        return;
    // Flushing first brings out an error on data still buffered, while there is still a chance to
    // raise it.
    if (!m_file.flush())
        throw fileError(m_file);
    m_file.close();
}

void CsvFileWriter::writeBytes(const QByteArray& bytes)
{
    if (m_file.write(bytes) != bytes.size())
        throw fileError(m_file);
}

// Rewrites what is written so far, chunk by chunk, into a file beside it:
// Windows-1252 decodes byte by byte, so a chunk never splits a character.
void CsvFileWriter::switchToUtf8()
{
    // Everything buffered must be on disk before the file is read back through a second handle.
    if (!m_file.flush())
        throw fileError(m_file);
    m_file.close();
    QFile converted(m_fileName + QStringLiteral(".utf8"));
    if (!converted.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fileError(converted);
    QFile written(m_fileName);
    if (!written.open(QIODevice::ReadOnly))
        throw fileError(written);
    // The byte-order mark goes out with the first chunk. The loop body runs at least once, so the
    // mark is written even when the very first line causes the switch and the file is still empty.
    QByteArray bytes("\xEF\xBB\xBF");
    do {
        bytes += CodePage::fromWindows1252(written.read(kCopyChunk)).toUtf8();
        if (converted.write(bytes) != bytes.size())
            throw fileError(converted);
        bytes.clear();
    } while (!written.atEnd());
    written.close();
    converted.close();
    // QFile::rename does not replace an existing file, so the old one is removed first.
    if (!QFile::remove(m_fileName) || !QFile::rename(converted.fileName(), m_fileName))
        throw TextError(QStringLiteral("Cannot write file %1").arg(m_fileName));
    // Append, because truncating here would lose the converted lines.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw fileError(m_file);
    m_encoding = Encoding::Utf8;
}

} // namespace text
