/*
 * Converts stored text between RTF, plain text and HTML by way of a temporary QTextDocument: the
 * reader fills it and one of Qt's own renderers makes the string, or the writer turns it into RTF.
 */
#include "platform/richtext/conversions.h"

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QTextDocument>

namespace richtext {
namespace {

constexpr char kRtfSignature[] = "{\\rtf";

template <typename Value>
QString convert(const Value& value, QString (QTextDocument::*render)() const)
{
    QTextDocument document;
    RtfReader::read(value, document);
    return (document.*render)();
}

} // namespace

bool isRtf(const QByteArray& data)
{
    return data.startsWith(kRtfSignature);
}

bool isRtf(const QString& text)
{
    return text.startsWith(QLatin1String(kRtfSignature));
}

QString toPlainText(const QByteArray& data)
{
    return convert(data, &QTextDocument::toPlainText);
}

QString toPlainText(const QString& text)
{
    // Text without the signature comes back as it is, which saves building a document and keeps
    // its characters exactly as stored.
    if (!isRtf(text)) {
        return text;
    }
    return convert(text, &QTextDocument::toPlainText);
}

QString toHtml(const QByteArray& data)
{
    return convert(data, &QTextDocument::toHtml);
}

QString toHtml(const QString& text)
{
    return convert(text, &QTextDocument::toHtml);
}

QByteArray fromPlainText(const QString& text)
{
    QTextDocument document;
    document.setPlainText(text);
    return RtfWriter::write(document);
}

} // namespace richtext
