#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// Writes a QTextDocument as RTF in the subset rich-edit controls read and
// write: code page 1252 with \uN for other characters, font and colour tables,
// bullets as {\pntext}{\*\pn} groups, simple tables and PNG or JPEG pictures.
// The output is pure 7-bit ASCII, so it survives storage in any 8-bit text
// column unchanged.
class RtfWriter {
public:
    static QByteArray write(const QTextDocument& document);

    // The same RTF as text, for a text column read through an 8-bit connection.
    static QString writeText(const QTextDocument& document) { return QString::fromLatin1(write(document)); }
};

} // namespace richtext
