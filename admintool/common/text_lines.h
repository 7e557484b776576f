#pragma once
// Lines of a text as the platform's string lists take them: breaks at CR LF,
// LF or CR, a final break ending the last line rather than starting an empty one.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wyn {

class TextLines {
public:
    static QStringList split(const QString& text);
    // Each line followed by CR LF.
    static QString join(const QStringList& lines);
    // Reads a Windows-1252 text file; false when it cannot be read.
    static bool readFile(const QString& fileName, QStringList& lines);
    // Writes the lines in Windows-1252 with CR LF, replacing the file; false on failure.
    static bool writeFile(const QString& fileName, const QStringList& lines);
    // The same for a file that only its user may read (it holds the user's own statements).
    static bool writeUserOnlyFile(const QString& fileName, const QStringList& lines);
};

} // namespace wyn
