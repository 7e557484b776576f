/*
 * Formats rows as text, gathers them in m_pending and sends them encoded to the caller's device in
 * blocks. A row goes from writeRow() through line() and field(); flush() encodes and writes the
 * gathered block. The device is held by reference, so it must outlive the writer, and the caller
 * must finish with flush().
 */
#include "platform/text/csv_writer.h"

#include "platform/text/code_page.h"
#include "platform/text/text_error.h"

#include <QIODevice>

namespace text {

namespace {

// Lines are written to the device in blocks of about this many characters.
constexpr int kBlockCharacters = 64 * 1024;

bool needsQuotes(const QString& value, QChar separator)
{
    for (const QChar c : value)
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

CsvWriter::CsvWriter(QIODevice& device, Options options) : m_device(device), m_options(options) {}

// Encoding may fail, so the last lines are written by flush(), never here.
CsvWriter::~CsvWriter() = default;

QString CsvWriter::field(const QString& value, const Options& options)
{
    if (options.quoting == Quoting::Enclosed)
        return options.enclose + value + options.enclose;
    if (options.quoting == Quoting::None || !needsQuotes(value, options.separator))
        return value;
    // For example a;"b" becomes "a;""b""".
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvWriter::line(const QStringList& values, const Options& options)
{
    QString text;
    for (int i = 0; i < values.size(); ++i) {
        // The separator stands only between values, so an empty list gives just the line end.
        if (i > 0) {
            if (options.separatorText.isEmpty())
                text += options.separator;
            else
                text += options.separatorText;
        }
        text += field(values.at(i), options);
    }
    text += options.lineEnd == LineEnd::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return text;
}

QByteArray CsvWriter::encode(const QString& text, Encoding encoding)
{
    // No byte-order mark is added.
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    if (encoding == Encoding::Windows1252)
        return CodePage::encode(text, CodePage::Page::Windows1252, CodePage::Unrepresentable::Fail);
    return CodePage::encode(text, CodePage::Page::Latin1, CodePage::Unrepresentable::Fail);
}

void CsvWriter::writeRow(const QStringList& values)
{
    m_pending += line(values, m_options);
    // Counts rows gathered, not yet necessarily written; a header counts too, as writeHeader()
    // goes through here.
    ++m_rows;
    // Tested after a whole line is added, so a block always ends at a line end and may exceed the
    // limit.
    if (m_pending.size() >= kBlockCharacters)
        flush();
}

void CsvWriter::flush()
{
    if (m_pending.isEmpty())
        return;
    // The whole block is encoded before any of it is written: an unrepresentable character raises
    // TextError with none of the block on the device, possibly many rows after the one that held
    // it.
    const QByteArray bytes = encode(m_pending, m_options.encoding);
    m_pending.clear();
    if (m_device.write(bytes) != bytes.size())
        throw TextError(QStringLiteral("Écriture du fichier CSV impossible : %1").arg(m_device.errorString()));
}

} // namespace text
