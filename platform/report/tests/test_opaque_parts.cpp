/*
 * Checks that the parts of a template the report engine does not interpret survive a load and a
 * save. The tests read a stored template into a model, write it with Fr3Writer and read the result
 * back. They compare on two levels: the models with ==, and the XML itself, from which
 * elementNamed cuts one element as plain text so that quoting and escaping do not matter. Some
 * tests change the model between the load and the save, to show that kept XML and edited values
 * end up together in the output.
 */
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/tests/report_test_support.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace report;
using report::test::dataPath;

namespace {

// The element of that name in the XML as a canonical text, its children
// included or not.
QString elementNamed(const QByteArray& xml, const QString& name, bool withChildren = true)
{
    // Stops at the first start element whose Name attribute matches, so a later element of the
    // same name is not seen. As an example, <A Name="x"><B/></A> gives <A Name=x><B></B></A>. Text
    // between the tags is left out.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.attributes().value(QLatin1String("Name")) != name)
            continue;
        QString result;
        int depth = 0;
        // The reader already stands on the matching start element, so the body has to run once
        // before the next token is read. The depth becomes 1 there and is back at 0 on the
        // matching end element, which ends the loop.
        do {
            if (reader.isStartElement()) {
                ++depth;
                result += QLatin1Char('<') + reader.name().toString();
                // Attributes keep their order in the document and lose their quotes. A value with
                // blanks can then no longer be told from several attributes, which is why the
                // callers skip some pieces after splitting.
                for (const QXmlStreamAttribute& attribute : reader.attributes())
                    result += QStringLiteral(" %1=%2").arg(attribute.name().toString(), attribute.value().toString());
                result += QLatin1Char('>');
            } else if (reader.isEndElement()) {
                --depth;
                result += QStringLiteral("</%1>").arg(reader.name().toString());
            }
            if (depth > 0)
                reader.readNext();
            // Leaving after the first pass gives the start tag alone, such as <A Name=x>, with no
            // end tag.
            if (!withChildren)
                break;
        } while (depth > 0 && !reader.atEnd());
        return result;
    }
    // An empty result means that no element has the name. Callers must check for it in the
    // original text: an empty piece is contained in any string, so their comparisons would pass
    // without testing anything.
    return {};
}

} // namespace

TEST(OpaqueParts, UnknownObjectsAndAttributesComeBackAfterASave)
{
    Fr3Reader reader;
    const QString path = dataPath(QStringLiteral("opaque_parts.fr3"));
    ReportTemplate loaded = reader.readFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();

    // The engine still prints only what it knows.
    const ReportBand& band = loaded.pages.at(0).bands.at(0);
    ASSERT_EQ(band.objects.size(), 2u);
    EXPECT_EQ(band.opaque.elements.size(), 1u);
    // Position 1 places the unknown element after the first memo. The writer needs it to put the
    // element back between the two known objects, which the order checks below confirm.
    EXPECT_EQ(band.opaque.elements.at(0).position, 1);
    EXPECT_EQ(band.opaque.elements.at(0).element, QStringLiteral("TfrxOLEView"));
    EXPECT_EQ(band.objects[0].opaque.attribute(QStringLiteral("SuppressRepeated")), QStringLiteral("True"));

    // The change is made before the save, so the model comparison at the end also requires the new
    // top of 40 to come back.
    loaded.pages[0].bands[0].objects[1].top = 40; // another object moved
    const QByteArray saved = Fr3Writer().write(loaded);
    for (const char* name : {"Chart1", "Memo1", "QSuivi", "frxDBDataset1", "Page1", "MasterData1"}) {
        SCOPED_TRACE(name);
        // Memo2 in them has moved.
        const bool withChildren =
            QLatin1String(name) != QLatin1String("Page1") && QLatin1String(name) != QLatin1String("MasterData1");
        const QString before = elementNamed(original, QLatin1String(name), withChildren);
        const QString after = elementNamed(saved, QLatin1String(name), withChildren);
        ASSERT_FALSE(before.isEmpty());
        // Every attribute and child read comes back; the writer may add the
        // engine's own defaults beside them.
        for (const QString& part : before.split(QLatin1Char(' '))) {
            if (part.startsWith(QLatin1String("Text=")) || part.startsWith(QLatin1String("SQL.Text=")))
                continue; // split by the blank inside the value
            // A piece that ends in > loses that character, because the writer may add attributes
            // after it: Width=80> is looked for as Width=80. This is a search for substrings, so
            // the order of the attributes is not tested here.
            EXPECT_TRUE(after.contains(part.endsWith(QLatin1Char('>')) ? part.chopped(1) : part)) << part.toStdString();
        }
    }
    // Stricter than the loop: for the unknown object nothing may be added, dropped or put in
    // another order.
    EXPECT_EQ(elementNamed(saved, QStringLiteral("Chart1")), elementNamed(original, QStringLiteral("Chart1")));
    const QString report = QString::fromUtf8(saved);
    for (const char* attribute : {"ScriptLanguage=\"PascalScript\"", "ReportOptions.Name=\"Suivi annuel\"",
                                  "PaperSize=\"9\"", "ColumnWidth=\"0\"", "<Datasets>"})
        EXPECT_TRUE(report.contains(QLatin1String(attribute))) << attribute << report.toStdString();
    // Chart1 still sits between the two memos.
    EXPECT_LT(report.indexOf(QLatin1String("Memo1")), report.indexOf(QLatin1String("Chart1")));
    // indexOf gives -1 for a text it does not find, so a lost Memo2 fails this comparison as well.
    EXPECT_LT(report.indexOf(QLatin1String("Chart1")), report.indexOf(QLatin1String("Memo2")));

    const ReportTemplate reloaded = Fr3Reader().readBytes(saved);
    EXPECT_EQ(reloaded, loaded);
}

TEST(OpaqueParts, MovedUnknownObjectTakesItsNewPlaceInItsXml)
{
    ReportTemplate loaded = Fr3Reader().readFile(dataPath(QStringLiteral("opaque_parts.fr3")));
    // A reference that is not const, so the assignment below changes the loaded model itself and
    // not a copy.
    OpaqueElement& chart = loaded.pages.at(0).bands.at(0).opaque.elements.at(0);
    EXPECT_EQ(chart.left, 310);
    // A half is exact in binary floating point, so the value can be compared with == after its
    // trip through text.
    chart.left = 320.5;
    const ReportTemplate reloaded = Fr3Reader().readBytes(Fr3Writer().write(loaded));
    const OpaqueElement& moved = reloaded.pages.at(0).bands.at(0).opaque.elements.at(0);
    EXPECT_EQ(moved.left, 320.5);
    // The new place must be in the kept XML too, not only in the left field, and the children of
    // the element must still be there.
    EXPECT_TRUE(moved.xml.contains(QLatin1String("Left=\"320.5\"")));
    EXPECT_TRUE(moved.xml.contains(QLatin1String("TfrxSeriesItem")));
}

TEST(OpaqueParts, VariableHeadingsAreKeptAsCategories)
{
    const ReportTemplate subdetail = Fr3Reader().readFile(dataPath(QStringLiteral("subdetail.fr3")));
    ASSERT_EQ(subdetail.variables.size(), 1u);
    EXPECT_EQ(subdetail.variables[0].category, QStringLiteral("Paramètres"));
    const QString saved = QString::fromUtf8(Fr3Writer().write(subdetail));
    // The leading blank in the XML name marks a heading. The model holds the category without it,
    // and the writer has to put it back, or the entry would no longer be a heading.
    EXPECT_TRUE(saved.contains(QStringLiteral("Name=\" Paramètres\""))) << saved.toStdString();
}

TEST(OpaqueParts, AttributesAndChildrenOfVariablesAndStylesComeBackAfterASave)
{
    const QString path = dataPath(QStringLiteral("kept_settings.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const ReportTemplate loaded = Fr3Reader().readBytes(original);

    // What the engine reads is unchanged by what it keeps.
    ASSERT_EQ(loaded.variables.size(), 1u);
    EXPECT_EQ(loaded.variables[0].expression, QStringLiteral("0"));
    EXPECT_EQ(loaded.variables[0].category, QStringLiteral("Suivi"));
    ASSERT_EQ(loaded.styles.size(), 1u);
    EXPECT_EQ(loaded.styles[0].font.size, 14);
    ASSERT_EQ(loaded.variableCategories.size(), 2u);
    // There is one variable but there are two categories, so the headings cannot be rebuilt from
    // the variables alone. They are kept as a list of their own, in the order of the file.
    EXPECT_EQ(loaded.variableCategories[1].name, QStringLiteral("Réservé"));

    const QByteArray saved = Fr3Writer().write(loaded);
    // Every attribute and child of the items, the headings (the one no
    // variable is filed under included) and the two lists comes back.
    const struct {
        // Names as they stand in the XML, so headings carry their leading blank here. The last
        // entry is compared by its start tag alone.
        const char* name;
        bool withChildren;
    } elements[] = {
        {" Suivi", true}, {"V_NUM_SUIVI", true}, {" Réservé", true}, {"Titre du rapport", true}, {"Tamro", false}};
    for (const auto& element : elements) {
        SCOPED_TRACE(element.name);
        // The names hold accented letters in UTF-8, which a Latin-1 conversion would garble, and
        // the element would then not be found.
        const QString before = elementNamed(original, QString::fromUtf8(element.name), element.withChildren);
        const QString after = elementNamed(saved, QString::fromUtf8(element.name), element.withChildren);
        ASSERT_FALSE(before.isEmpty());
        // Cutting at > first and at blanks afterwards leaves pieces without a closing bracket: <A
        // Name=x><B></B></A> gives <A, Name=x, <B, </B and </A. Attributes added by the writer
        // therefore do not disturb the search.
        for (const QString& part : before.split(QLatin1Char('>'), Qt::SkipEmptyParts))
            for (const QString& piece : part.split(QStringLiteral(" "))) {
                if (piece.startsWith(QLatin1String("Text=")) || piece.startsWith(QLatin1String("Condition=")))
                    continue; // split by the blanks inside the value
                EXPECT_TRUE(after.contains(piece)) << piece.toStdString() << "\n" << after.toStdString();
            }
    }
    const QString report = QString::fromUtf8(saved);
    // The values skipped above are looked for here as whole attributes in the saved text. That
    // text is not decoded, so the < inside the condition appears as &lt;.
    for (const char* kept : {"<Variables Sorted=\"False\" Tag=\"7\">", "Text=\"Les variables du suivi imprimé\"",
                             "Text=\"Posée par le menu des états\"", "Condition=\"Value &lt; 0\""})
        EXPECT_TRUE(report.contains(QString::fromUtf8(kept))) << kept << report.toStdString();

    const ReportTemplate reloaded = Fr3Reader().readBytes(saved);
    EXPECT_EQ(reloaded, loaded);
    // A second save must give the same bytes, so that opening and saving a template again and
    // again does not alter it.
    EXPECT_TRUE(Fr3Writer().write(reloaded) == saved);
}

TEST(OpaqueParts, AStyleSheetKeepsItsOwnAttributesAndTheChildrenOfItsStyles)
{
    const ReportTemplate loaded = Fr3Reader().readFile(dataPath(QStringLiteral("kept_settings.fr3")));
    // The attributes of the style list itself are not part of the styles, so they are passed as a
    // separate argument. Without it Locked could not reach the sheet.
    const QByteArray sheet = Fr3Writer().writeStyleSheet(loaded.styleSheetName, loaded.styles, loaded.stylesOpaque);
    EXPECT_TRUE(QString::fromUtf8(sheet).contains(QLatin1String("Locked=\"True\""))) << sheet.toStdString();
    const ReportTemplate read = Fr3Reader().readStyleSheet(sheet, QStringLiteral("Tamro.fss"));
    EXPECT_EQ(read.styleSheetName, QStringLiteral("Tamro"));
    EXPECT_EQ(read.stylesOpaque, loaded.stylesOpaque);
    EXPECT_EQ(read.styles, loaded.styles);
    ASSERT_EQ(read.styles.size(), 1u);
    // Guards the index below: the child of the style must have been kept as an element and not
    // dropped on the way through the sheet.
    ASSERT_EQ(read.styles[0].opaque.elements.size(), 1u);
    EXPECT_EQ(read.styles[0].opaque.elements[0].element, QStringLiteral("Highlight"));
}
