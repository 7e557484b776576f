#pragma once
// The SQL editor's script files (opened, saved, autosaved). Older files are
// Windows-1252 and keep that form as long as the text fits it; a text with
// characters outside it is written as UTF-8 with a byte order mark instead
// of losing them. Reading takes a mark, or bytes that are valid UTF-8 with
// some non-ASCII character, as UTF-8, and anything else as Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace wyn {

class TScriptFile {
public:
    static QString decode(const QByteArray& bytes);
    static QByteArray encode(const QString& text);
    // False when the file cannot be read.
    static bool read(const QString& fileName, QStringList& lines);
    // Replaces the file; userOnly keeps it unreadable to others. False on failure.
    static bool write(const QString& fileName, const QStringList& lines, bool userOnly = false);
};

} // namespace wyn
