#pragma once
// The SQL editor's script files (opened, saved, autosaved), in the form of the
// tool's own text files (see TextLines).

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
