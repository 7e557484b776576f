#pragma once
// Lines of a text as the platform's string lists take them: breaks at CR LF,
// LF or CR, a final break ending the last line rather than starting an empty one.
// The tool's own text files (scripts, the statement history, the event log)
// are Windows-1252 as older files are, as long as the text fits it; a text
// with characters outside it is written as UTF-8 with a byte order mark
// instead of losing them. Reading takes a mark, or bytes that are valid UTF-8
// with some non-ASCII character, as UTF-8, and anything else as Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wyn {

class TextLines {
public:
    static QStringList split(const QString& text);
    // Each line followed by CR LF.
    static QString join(const QStringList& lines);
    static QString decodeFile(const QByteArray& bytes);
    static QByteArray encodeFile(const QString& text);
    // Reads a text file; false when it cannot be read.
    static bool readFile(const QString& fileName, QStringList& lines);
    // Writes the lines with CR LF, replacing the file; false on failure.
    static bool writeFile(const QString& fileName, const QStringList& lines);
    // The same for a file that only its user may read (it holds the user's own statements).
    static bool writeUserOnlyFile(const QString& fileName, const QStringList& lines);
};

} // namespace wyn
