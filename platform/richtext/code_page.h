#pragma once

#include <QByteArray>
#include <QString>

namespace richtext {

// Windows code pages as RTF names them (\ansicpg, \fcharset). Windows-1252 and
// ISO 8859-1 are decoded by text::CodePage, byte by byte without a converter,
// because nearly all stored text uses them and the reader must stay fast; the
// other code pages go through Qt's converters.
class CodePage {
public:
    static constexpr int Windows1252 = 1252;
    static constexpr int Symbol = 42; // the symbol character set: bytes stand for themselves

    // Text of the bytes in the code page; unknown code pages read as Windows-1252.
    static QString decode(int codePage, const char* bytes, qsizetype length);
    static QString decode(int codePage, const QByteArray& bytes)
    {
        return decode(codePage, bytes.constData(), bytes.size());
    }

    // Code page of an RTF \fcharset value; 0 when the document's own code page applies.
    static int fromCharset(int charset);
};

} // namespace richtext
