#pragma once
// The tool's files (ini files, WYN.cb, WYN.shf, logs) are written in the
// Windows-1252 code page so that files of earlier versions read unchanged.
// Qt 6 has no Windows-1252 converter without ICU; this is the tool's face of
// text::CodePage, lenient as the tool's files have always been.

#include <QByteArray>
#include <QString>

namespace wyn {

class Windows1252
{
public:
    // Characters the code page lacks become '?', the code page's default character.
    static QByteArray encode(const QString &text);
    static QString decode(const QByteArray &bytes);
    static bool canEncode(QChar character);
};

} // namespace wyn
