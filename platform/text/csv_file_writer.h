#pragma once
// The CSV file of the administration tool's export wizard: each line's values
// joined by the separator, a value the caller marks as quoted between double
// quotes with its own double quotes doubled, CR LF line ends. (The
// application's exports, which choose quoting, encoding and line end, write
// through text::CsvWriter.) Lines go to the file as they come, so memory does not grow with
// the file. The file is Windows-1252 while every value fits that page; the
// first value that does not turns it, the lines already written included, into
// UTF-8 with a byte-order mark, so that no character is lost as "?".

#include <QChar>
#include <QFile>
#include <QList>
#include <QString>

namespace text {

class CsvFileWriter {
public:
    enum class Encoding { Windows1252, Utf8 };
    struct Value {
        QString text;
        bool quoted = false;
    };

    // Creates (or replaces) the file; raises TextError when it cannot.
    CsvFileWriter(const QString& fileName, QChar separator);
    // Closes the file: what was written stays.
    ~CsvFileWriter();
    CsvFileWriter(const CsvFileWriter&) = delete;
    CsvFileWriter& operator=(const CsvFileWriter&) = delete;

    void writeLine(const QList<Value>& values);
    // Flushes and closes; raises TextError when the file cannot be completed.
    void close();
    Encoding encoding() const { return m_encoding; }

    // One line's text, without its end.
    static QString lineText(const QList<Value>& values, QChar separator);
    static void appendLine(QString& target, const QList<Value>& values, QChar separator);

private:
    bool encodeWindows1252(const QString& line);
    void switchToUtf8();
    void writeBytes(const QByteArray& bytes);

    QString m_fileName;
    QChar m_separator;
    QFile m_file;
    Encoding m_encoding = Encoding::Windows1252;
    QString m_line;
    QByteArray m_bytes;
};

} // namespace text
