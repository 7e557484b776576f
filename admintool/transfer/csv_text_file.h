#pragma once
// A CSV file read line by line as text: UTF-8 when it starts with a
// byte-order mark (the export writes one when Windows-1252 cannot hold its
// values). Without the mark, a line that is valid UTF-8 is read as UTF-8 (the
// files of most other programs), any other as Windows-1252: Windows-1252
// text is practically never valid UTF-8 once it holds an accented letter.
// Line ends CR LF or LF. A file marked as UTF-16 or UTF-32 is refused.

#include <QFile>
#include <QString>
#include <QStringList>

namespace wyn {

class CsvTextFile {
public:
    // Raises WynError when the file cannot be opened or is UTF-16 or UTF-32.
    explicit CsvTextFile(const QString& fileName);

    // False at the end of the file.
    bool readLine(QString& line);
    // The same for a line of at most kLineBytes bytes; a longer line sets
    // tooLong, gives its first kLineBytes bytes and the next call reads the
    // line after it.
    bool readBoundedLine(QString& line, bool& tooLong);
    // Back to the first line.
    void rewind();

    // Up to count lines from the start, each cut after kPreviewLineBytes
    // bytes (a preview need not hold a line of megabytes); none for a file
    // that cannot be read.
    static QStringList firstLines(const QString& fileName, int count);

    static constexpr qint64 kPreviewLineBytes = 64 * 1024;
    // The longest line the import reads, as long as the preview's.
    static constexpr qint64 kLineBytes = kPreviewLineBytes;
    // The most columns a file may have: more than a table can hold.
    static constexpr int kMaxColumns = 4096;

private:
    void skipByteOrderMark();
    // A line's bytes up to maxBytes; the rest of a longer line is skipped.
    QByteArray readLineBytes(qint64 maxBytes, bool* cut = nullptr);
    bool readLine(QString& line, qint64 maxBytes, bool* cut = nullptr);

    QFile m_file;
    bool m_utf8 = false;
};

} // namespace wyn
