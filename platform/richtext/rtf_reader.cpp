/*
 * Chooses between plain text and RTF for a stored value and loads the result into the document.
 * Both read overloads ask isRtf first: a plain value goes through withNewlines to setPlainText,
 * the rest to readRtf, where an RtfParser drives an RtfDocumentBuilder. The flag passed along
 * tells the parser how to read raw non-ASCII bytes, and is true only for text with characters
 * above 0xFF.
 */
#include "platform/richtext/rtf_reader.h"

#include "platform/richtext/code_page.h"
#include "platform/richtext/conversions.h"
#include "platform/richtext/rtf_document_builder.h"
#include "platform/richtext/rtf_parser.h"

#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>

namespace richtext {
namespace {

// Stored plain text comes from Windows: its lines end with CR LF.
QString withNewlines(QString text)
{
    // CR LF must go first: were lone CRs replaced before it, "a\r\nb" would end up with two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

void RtfReader::read(const QByteArray& data, QTextDocument& document)
{
    if (!isRtf(data)) {
        document.setPlainText(withNewlines(decodePlainText(data)));
        return;
    }
    readRtf(data, false, document);
}

void RtfReader::read(const QString& text, QTextDocument& document)
{
    if (!isRtf(text)) {
        document.setPlainText(withNewlines(text));
        return;
    }
    const bool bytesOnly =
        std::all_of(text.cbegin(), text.cend(), [](QChar character) { return character.unicode() < 0x100; });
    // When each character fits in one byte, toLatin1 gives back exactly the bytes that were
    // stored.
    if (bytesOnly) {
        readRtf(text.toLatin1(), false, document);
    } else {
        // Someone stored RTF as Unicode text: its literal characters are text, not bytes.
        readRtf(text.toUtf8(), true, document);
    }
}

void RtfReader::readRtf(const QByteArray& data, bool rawTextIsUtf8, QTextDocument& document)
{
    const bool undoWasEnabled = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false); // loading is not an edit the user could undo
    document.clear();
    RtfParser parser(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), rawTextIsUtf8);
    {
        // The parser is declared outside this scope so that its tables outlive the builder, and
        // the builder is gone before undo is restored.
        RtfDocumentBuilder builder(document, parser.tables());
        parser.parse(builder);
    }
    document.setUndoRedoEnabled(undoWasEnabled);
    document.setModified(false);
}

QString RtfReader::decodePlainText(const QByteArray& data)
{
    if (data.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(data.mid(3));
    }
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(QByteArrayView(data).sliced(2));
    }
    // Stateless makes a sequence cut off at the end count as an error, so such data falls through
    // to Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(data);
    if (!utf8.hasError()) {
        return asUtf8;
    }
    return CodePage::decode(CodePage::Windows1252, data);
}

} // namespace richtext
