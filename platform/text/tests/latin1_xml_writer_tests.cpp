/*
 * Checks an XML writer whose document is encoded in ISO-8859-1, comparing exact bytes. Attribute
 * values are also read back with QXmlStreamReader, which proves that the escapes restore the text.
 * Elements must be closed in full before the document is asked for.
 */
#include "platform/text/latin1_xml_writer.h"
#include "platform/text/text_error.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using text::Latin1XmlWriter;

QByteArray documentWithAttribute(const QString& value)
{
    Latin1XmlWriter writer;
    writer.startElement(QStringLiteral("R"));
    writer.writeAttribute(QStringLiteral("A"), value);
    writer.endElement();
    return writer.document();
}

QString attributeReadBack(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    // A parse error also ends the loop, and the empty result then fails the comparison for a
    // non-empty value.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(QStringLiteral("A")).toString();
    return {};
}

TEST(Latin1XmlWriter, AttributeBytes)
{
    struct Case {
        QString value;
        QByteArray escaped;
    };
    // CR, LF and tab are written as references because an XML reader turns bare ones in an
    // attribute into blanks. The apostrophe may stay, since the value stands between double
    // quotes. The emoji is two QChars but one reference, 1F600 being 128512.
    const Case cases[] = {
        {QStringLiteral("é"), "\xE9"},
        {QStringLiteral("a&b<c>d\"e'"), "a&amp;b&lt;c&gt;d&quot;e'"},
        {QStringLiteral("l1\r\nl2\tx"), "l1&#13;&#10;l2&#9;x"},
        {QStringLiteral("œ€"), "&#339;&#8364;"},
        {QString::fromUcs4(U"\U0001F600"), "&#128512;"},
        {QString(), ""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.value.toStdString());
        const QByteArray document = documentWithAttribute(testCase.value);
        EXPECT_EQ(document, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R A=\"" + testCase.escaped + "\"/>");
        EXPECT_EQ(attributeReadBack(document), testCase.value);
    }
}

TEST(Latin1XmlWriter, TextAndNesting)
{
    Latin1XmlWriter writer;
    writer.startElement(QStringLiteral("R"));
    // In element text a bare LF survives reading, but a bare CR would be merged into it, so only
    // the CR is escaped. U+00FF is the last character with a byte of its own; U+0100 becomes
    // &#256;.
    writer.writeTextElement(QStringLiteral("T"), QStringLiteral("a<b\r\n\u00ff\u0100"));
    writer.startElement(QStringLiteral("E"));
    writer.endElement();
    writer.endElement();
    EXPECT_EQ(writer.document(),
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                         "<R><T>a&lt;b&#13;\n\xFF&#256;</T><E/></R>"));
}

TEST(Latin1XmlWriter, RefusesWhatXmlCannotCarry)
{
    // XML 1.0 forbids U+0001 even as a reference, so no escape could carry it.
    EXPECT_THROW(documentWithAttribute(QStringLiteral("a\u0001b")), text::TextError);
    Latin1XmlWriter unclosed;
    unclosed.startElement(QStringLiteral("R"));
    EXPECT_THROW(unclosed.document(), text::TextError);
    Latin1XmlWriter badName;
    EXPECT_THROW(badName.startElement(QStringLiteral("a b")), text::TextError);
}

} // namespace
