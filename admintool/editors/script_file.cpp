/*
 * Passes script text and lines straight to TextLines, which sets the encoding and line rules, and
 * hands its results back unchanged; the one decision made here is which writer serves userOnly.
 */
#include "admintool/editors/script_file.h"

#include "admintool/common/text_lines.h"

namespace wyn {

QString TScriptFile::decode(const QByteArray& bytes)
{
    return TextLines::decodeFile(bytes);
}

QByteArray TScriptFile::encode(const QString& text)
{
    return TextLines::encodeFile(text);
}

bool TScriptFile::read(const QString& fileName, QStringList& lines)
{
    return TextLines::readFile(fileName, lines);
}

bool TScriptFile::write(const QString& fileName, const QStringList& lines, bool userOnly)
{
    return userOnly ? TextLines::writeUserOnlyFile(fileName, lines) : TextLines::writeFile(fileName, lines);
}

} // namespace wyn
