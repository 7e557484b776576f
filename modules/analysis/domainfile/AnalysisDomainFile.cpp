/*
 * Converts an analysis domain to and from its XML file. Writing streams the nested elements
 * straight out; reading first builds a small element tree, then checks the marker, then copies
 * labels and texts into the document structure. Both directions rely on the same marker constant
 * and the same element and attribute names, so a change on one side needs its match on the other.
 * Reading reports failure by exception, with a separate kind for well-formed XML that lacks the
 * marker.
 */
#include "modules/analysis/domainfile/AnalysisDomainFile.h"

#include "modules/analysis/domainfile/AnalysisDomainFileError.h"
#include "platform/text/latin1_xml_writer.h"

#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace analysis {

namespace {

using Kind = AnalysisDomainFileError::Kind;

// The little of a document object model the reader needs: elements with
// their attributes, their text and their element children in order.
struct XmlElement {
    // Taken from the reader's name(), which is the local name without any namespace prefix.
    QString name;
    QXmlStreamAttributes attributes;
    // Holds the element's own character data only; the text of its children stays with them.
    QString text;
    // Held by pointer so that an element keeps its address while this vector grows: parseDocument
    // keeps raw pointers to the elements still open.
    std::vector<std::unique_ptr<XmlElement>> children;

    const XmlElement* firstChild(const QString& childName) const
    {
        for (const auto& child : children)
            if (child->name == childName)
                return child.get();
        return nullptr;
    }
    // The first child of that name and every element after it, whatever its name.
    std::vector<const XmlElement*> fromFirst(const QString& childName) const
    {
        std::vector<const XmlElement*> found;
        // With children NOTE, AXE, NOTE, AXE and the name AXE, the last three are returned.
        // Callers can thus receive elements of another name, whose missing attributes read as
        // empty strings.
        for (const auto& child : children)
            if (!found.empty() || child->name == childName)
                found.push_back(child.get());
        return found;
    }
    bool hasAttribute(const QString& attributeName) const { return attributes.hasAttribute(attributeName); }
    // An absent attribute and an empty one both give an empty string; hasAttribute tells them
    // apart.
    QString attribute(const QString& attributeName) const { return attributes.value(attributeName).toString(); }
};

// A domain file is four levels deep; the limit keeps a file from elsewhere
// from building a tree whose freeing would exhaust the stack.
constexpr std::size_t kMaxDepth = 64;

// Being marked noreturn, it lets the switch cases and checks that call it go without a break or a
// return after it.
[[noreturn]] void unreadable(const QString& detail)
{
    throw AnalysisDomainFileError(Kind::Unreadable, detail);
}

// Keeps the chain of open elements as a stack whose last entry is the parent of whatever comes
// next. The root owns the whole tree, and an exception on the way frees what was built.
std::unique_ptr<XmlElement> parseDocument(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities of a file from elsewhere are refused rather than expanded.
            unreadable(QStringLiteral("DTD refusée"));
        case QXmlStreamReader::EntityReference:
            unreadable(QStringLiteral("Entité inconnue : %1").arg(reader.name().toString()));
        case QXmlStreamReader::StartElement: {
            // Tested before the element is added, so 64 nested levels are accepted and the 65th is
            // refused.
            if (open.size() >= kMaxDepth)
                unreadable(QStringLiteral("Éléments imbriqués sur plus de %1 niveaux").arg(kMaxDepth));
            auto element = std::make_unique<XmlElement>();
            element->name = reader.name().toString();
            element->attributes = reader.attributes();
            // The address is taken before the move below, which leaves the unique pointer empty.
            XmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            break;
        }
        // The reader reports an end only for an element it has started, so the stack is not empty
        // here.
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        // Character data can arrive in several pieces, hence the appending. Text outside the root
        // element is dropped.
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        default: break;
        }
    }
    // Malformed input also ends the loop, so the error is checked before the tree is used; a
    // partly built tree is never returned.
    if (reader.hasError())
        unreadable(QStringLiteral("XML illisible (ligne %1) : %2").arg(reader.lineNumber()).arg(reader.errorString()));
    if (!root)
        unreadable(QStringLiteral("Document vide"));
    return root;
}

// Asks for presence only: an attribute that is there but empty is accepted.
QString requiredAttribute(const XmlElement& element, const QString& name)
{
    if (!element.hasAttribute(name))
        unreadable(QStringLiteral("Attribut %1 manquant dans %2").arg(name, element.name));
    return element.attribute(name);
}

AxisEntry readAxis(const XmlElement& element)
{
    AxisEntry axis;
    axis.label = element.attribute(QStringLiteral("LIBELLE_AXE"));
    axis.sql = element.attribute(QStringLiteral("SQL_AXE"));
    for (const XmlElement* cube : element.fromFirst(QStringLiteral("CUBE")))
        axis.cubes.append(
            {cube->attribute(QStringLiteral("LIB_CUBE_DEF")), cube->attribute(QStringLiteral("SCHEMA_CUBE_DEF"))});
    return axis;
}

} // namespace

// Attributes are written right after their element is started, before any child element. An axis
// without cubes still gets its AXE element.
QByteArray AnalysisDomainFile::write(const AnalysisDomainDocument& domain, const QString& site)
{
    text::Latin1XmlWriter writer;
    writer.startElement(QStringLiteral("Tamro"));
    writer.writeTextElement(QStringLiteral("VERSION"), QLatin1String(kVersion));
    writer.writeTextElement(QStringLiteral("SITE"), site);
    writer.writeTextElement(QStringLiteral("ID_XML"), QLatin1String(kMarker));
    writer.startElement(QStringLiteral("DOMAINE"));
    writer.writeAttribute(QStringLiteral("LIBELLE_DOM"), domain.label);
    writer.writeAttribute(QStringLiteral("DROIT_DOM"), domain.right);
    for (const AxisEntry& axis : domain.axes) {
        writer.startElement(QStringLiteral("AXE"));
        writer.writeAttribute(QStringLiteral("LIBELLE_AXE"), axis.label);
        writer.writeAttribute(QStringLiteral("SQL_AXE"), axis.sql);
        for (const CubeDefinitionEntry& cube : axis.cubes) {
            writer.startElement(QStringLiteral("CUBE"));
            writer.writeAttribute(QStringLiteral("LIB_CUBE_DEF"), cube.label);
            writer.writeAttribute(QStringLiteral("SCHEMA_CUBE_DEF"), cube.schema);
            writer.endElement();
        }
        writer.endElement();
    }
    // Closes DOMAINE; the next call closes the root.
    writer.endElement();
    writer.endElement();
    return writer.document();
}

AnalysisDomainDocument AnalysisDomainFile::read(const QByteArray& bytes)
{
    const std::unique_ptr<XmlElement> root = parseDocument(bytes);
    const XmlElement* marker = root->firstChild(QStringLiteral("ID_XML"));
    // The text must equal the marker exactly, so even surrounding spaces make the file count as
    // another kind. The root's name, VERSION and SITE are not examined.
    if (!marker || marker->text != QLatin1String(kMarker))
        throw AnalysisDomainFileError(Kind::NotADomainFile, QStringLiteral("Marqueur ID_XML absent ou différent"));
    const XmlElement* domainElement = root->firstChild(QStringLiteral("DOMAINE"));
    if (!domainElement)
        unreadable(QStringLiteral("Élément DOMAINE manquant"));
    AnalysisDomainDocument domain;
    // The label alone is required; a missing DROIT_DOM gives an empty right, and a domain without
    // AXE elements gives an empty list.
    domain.label = requiredAttribute(*domainElement, QStringLiteral("LIBELLE_DOM"));
    domain.right = domainElement->attribute(QStringLiteral("DROIT_DOM"));
    for (const XmlElement* axis : domainElement->fromFirst(QStringLiteral("AXE")))
        domain.axes.append(readAxis(*axis));
    return domain;
}

} // namespace analysis
