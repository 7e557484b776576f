/*
 * Appends markup to m_bytes as the calls come in, with nothing rewritten later. m_openElements is
 * the stack of names still to be ended, and m_startTagOpen tells that the last start tag lacks its
 * ">" and can still take attributes. Calls out of order and characters that XML cannot carry raise
 * TextError, and document() gives the bytes only once the stack is empty.
 */
#include "platform/text/latin1_xml_writer.h"

#include "platform/text/text_error.h"

namespace text {

namespace {

// XML 1.0 has no way to carry the other C0 controls, not even as references.
bool isAllowedXmlCharacter(char32_t character)
{
    if (character < 0x20)
        return character == 0x09 || character == 0x0A || character == 0x0D;
    // Surrogates are halves of a UTF-16 pair, not characters of their own.
    if (character >= 0xD800 && character <= 0xDFFF)
        return false;
    return character != 0xFFFE && character != 0xFFFF;
}

QByteArray characterReference(char32_t character)
{
    // The number is decimal: U+20AC gives "&#8364;".
    return "&#" + QByteArray::number(quint32(character)) + ';';
}

} // namespace

Latin1XmlWriter::Latin1XmlWriter() : m_bytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") {}

void Latin1XmlWriter::startElement(const QString& name)
{
    // A parent whose start tag is still open gets its ">" before the child begins.
    closeStartTag();
    m_bytes += '<';
    appendName(name);
    m_openElements.append(name);
    m_startTagOpen = true;
}

void Latin1XmlWriter::writeAttribute(const QString& name, const QString& value)
{
    if (!m_startTagOpen)
        throw TextError(QStringLiteral("Attribut %1 hors d'une balise ouvrante").arg(name));
    m_bytes += ' ';
    appendName(name);
    m_bytes += "=\"";
    appendEscaped(value, Context::Attribute);
    m_bytes += '"';
}

void Latin1XmlWriter::writeText(const QString& text)
{
    if (m_openElements.isEmpty())
        throw TextError(QStringLiteral("Texte hors de l'élément racine"));
    // Done even for an empty text, after which the element takes no more attributes.
    closeStartTag();
    appendEscaped(text, Context::Text);
}

void Latin1XmlWriter::endElement()
{
    if (m_openElements.isEmpty())
        throw TextError(QStringLiteral("Aucun élément à fermer"));
    const QString name = m_openElements.takeLast();
    // Nothing came after the start tag, so the element is written in its short form.
    if (m_startTagOpen) {
        m_bytes += "/>";
        m_startTagOpen = false;
        return;
    }
    m_bytes += "</";
    appendName(name);
    m_bytes += '>';
}

// An empty text gives "<a></a>", whereas startElement() followed directly by endElement() gives
// "<a/>".
void Latin1XmlWriter::writeTextElement(const QString& name, const QString& text)
{
    startElement(name);
    writeText(text);
    endElement();
}

QByteArray Latin1XmlWriter::document() const
{
    if (!m_openElements.isEmpty())
        throw TextError(QStringLiteral("Élément %1 non fermé").arg(m_openElements.last()));
    return m_bytes;
}

void Latin1XmlWriter::closeStartTag()
{
    if (!m_startTagOpen)
        return;
    m_bytes += '>';
    m_startTagOpen = false;
}

// Names cannot be escaped in XML, so one with any other character is refused before any of it is
// appended.
void Latin1XmlWriter::appendName(const QString& name)
{
    // Names are the program's own ASCII element and attribute names.
    for (QChar character : name) {
        const char16_t unit = character.unicode();
        const bool nameCharacter = (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z')
            || (unit >= '0' && unit <= '9') || unit == '_' || unit == '-' || unit == '.';
        if (!nameCharacter)
            throw TextError(QStringLiteral("Nom XML invalide : %1").arg(name));
    }
    m_bytes += name.toLatin1();
}

void Latin1XmlWriter::appendEscaped(const QString& value, Context context)
{
    // Works on whole code points, so that a surrogate pair becomes a single reference: U+1F600
    // gives "&#128512;".
    const QList<uint> characters = value.toUcs4();
    for (uint code : characters) {
        const char32_t character = code;
        if (!isAllowedXmlCharacter(character))
            throw TextError(
                QStringLiteral("Caractère U+%1 impossible en XML").arg(uint(character), 4, 16, QChar(u'0')));
        // Each "continue" here goes on to the next character of the loop; only the default case
        // reaches the code below.
        switch (character) {
        case '&': m_bytes += "&amp;"; continue;
        case '<': m_bytes += "&lt;"; continue;
        case '>': m_bytes += "&gt;"; continue;
        default: break;
        }
        // Values are written between double quotes, so a double quote inside must be escaped; in
        // element text it can stand as it is.
        if (context == Context::Attribute) {
            if (character == '"') {
                m_bytes += "&quot;";
                continue;
            }
            if (character == 0x09 || character == 0x0A || character == 0x0D) {
                m_bytes += characterReference(character);
                continue;
            }
        } else if (character == 0x0D) {
            // A raw CR reads back as LF (end-of-line handling).
            m_bytes += characterReference(character);
            continue;
        }
        if (character > 0xFF) {
            m_bytes += characterReference(character);
            continue;
        }
        // Code points up to 0xFF equal their ISO-8859-1 byte: U+00E9 is written as the byte 0xE9.
        m_bytes += char(character);
    }
}

} // namespace text
