#pragma once

// Conversions of stored rich text that the other layers use: searches and
// exports want its plain text, previews its HTML.

#include <QByteArray>
#include <QString>

namespace richtext {

// Whether a stored value is RTF: it starts with "{\rtf".
bool isRtf(const QByteArray& data);
bool isRtf(const QString& text);

// The text of a value: for RTF its paragraphs joined by "\n"; plain text as it is.
QString toPlainText(const QByteArray& data);
QString toPlainText(const QString& text);

// The value as a standalone HTML page; pictures are embedded as data URLs.
QString toHtml(const QByteArray& data);
QString toHtml(const QString& text);

// RTF of plain text, as the writer would store it.
QByteArray fromPlainText(const QString& text);

} // namespace richtext
