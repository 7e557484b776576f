#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtext {

// Reads stored rich text into a QTextDocument, replacing its content. A value
// that does not start with "{\rtf" is plain text. Malformed RTF (unbalanced
// braces, a truncated value, absurd numbers) gives the text read so far.
//
// Units of the resulting formats: margins, indents and picture sizes are
// pixels at 96 dpi (15 twips, 0.75 point each); font sizes are points.
class RtfReader {
public:
    // Bytes as stored or as read from a file; non-RTF bytes are UTF-8 when they
    // carry a byte-order mark or are valid UTF-8, otherwise Windows-1252.
    static void read(const QByteArray& data, QTextDocument& document);

    // Text of a BLOB read through an ISO 8859-1 connection: each character below
    // 256 stands for one byte of the RTF.
    static void read(const QString& text, QTextDocument& document);

private:
    static void readRtf(const QByteArray& data, bool rawTextIsUtf8, QTextDocument& document);
    static QString decodePlainText(const QByteArray& data);
};

} // namespace richtext
