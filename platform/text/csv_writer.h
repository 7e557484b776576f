#pragma once
// The one CSV writer of the system (list exports, the accounting export, the
// data exchanges): a header line and one line per row, each caller with its own
// separator, quoting, encoding and line end. With quoting, a value holding the
// separator, a double quote, CR or LF goes between double quotes with its
// quotes doubled, so that any reader finds the same fields again; without it,
// values are written as they are (formats whose readers split on the
// separator alone); enclosed, every value goes between the enclose text with
// nothing inside it escaped (formats whose readers strip the enclosure and
// trust the separator). ISO-8859-1 and Windows-1252 fail clearly, with text::TextError, on a
// character it cannot hold rather than writing a wrong one.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

class QIODevice;

namespace text {

class CsvWriter {
public:
    enum class Quoting { WhenNeeded, None, Enclosed };
    enum class Encoding { Utf8, Latin1, Windows1252 };
    enum class LineEnd { CrLf, Lf };

    struct Options {
        QChar separator = u';';
        Quoting quoting = Quoting::WhenNeeded;
        Encoding encoding = Encoding::Utf8;
        LineEnd lineEnd = LineEnd::CrLf;
        // Quoting::Enclosed: written before and after every value, as it stands.
        QString enclose = QStringLiteral("\"");
        // When not empty, stands between values instead of separator (a
        // separator of several characters).
        QString separatorText;
    };

    // Writes to the open device; lines are gathered and written in blocks, the
    // last ones by flush(), which the caller runs once the rows are written.
    CsvWriter(QIODevice& device, Options options);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void writeHeader(const QStringList& names) { writeRow(names); }
    void writeRow(const QStringList& values);
    // Writes what is gathered; text::TextError for a character the encoding
    // lacks or a device that takes fewer bytes than given.
    void flush();
    int rowsWritten() const { return m_rows; }

    // One field as written, and one whole line with its line end, as text.
    static QString field(const QString& value, const Options& options);
    static QString line(const QStringList& values, const Options& options);
    static QByteArray encode(const QString& text, Encoding encoding);

private:
    QIODevice& m_device;
    Options m_options;
    QString m_pending;
    int m_rows = 0;
};

} // namespace text
