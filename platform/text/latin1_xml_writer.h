#pragma once
// An XML writer whose document is ISO-8859-1 bytes, for files that older
// installations read with that declared encoding (QXmlStreamWriter writes
// UTF-8 only). Characters beyond Latin-1 become character references; line
// breaks and tabs inside attribute values are written as references too, since
// attribute normalisation would otherwise read them back as blanks. Elements
// follow each other with no indentation and no line breaks.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace text {

class Latin1XmlWriter {
public:
    // Starts the document with its declaration.
    Latin1XmlWriter();

    void startElement(const QString& name);
    // Only between startElement and the element's first content.
    void writeAttribute(const QString& name, const QString& value);
    void writeText(const QString& text);
    void endElement();
    void writeTextElement(const QString& name, const QString& text);

    // The document so far; every element must have been ended.
    QByteArray document() const;

private:
    enum class Context { Text, Attribute };
    void closeStartTag();
    void appendEscaped(const QString& value, Context context);
    void appendName(const QString& name);

    QByteArray m_bytes;
    QStringList m_openElements;
    bool m_startTagOpen = false;
};

} // namespace text
