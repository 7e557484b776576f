// Reading and writing ".fr3" templates.

#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/fr3_names.h"
#include "platform/report/page_painter.h"
#include "platform/report/report.h"
#include "platform/report/rtf_exporter.h"
#include "platform/report/report_error.h"
#include "platform/report/template_color.h"
#include "platform/report/tests/report_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <limits>

namespace report {
namespace {

using namespace report::test;

// Every property the writer knows, with values other than the defaults.
ReportTemplate fullTemplate()
{
    // The round-trip, gzip and cut tests all start from this template and compare it as a whole. A
    // property lost between writer and reader shows up only if its value here differs from the
    // default, so a new property needs such a value here too.
    ReportTemplate result;
    result.doublePass = true;
    result.script = {QStringLiteral("begin"), QStringLiteral("set('V_NUM_SUIVI', 12);"), QStringLiteral("end.")};
    result.variables.push_back({QStringLiteral("V_NUM_SUIVI"), QStringLiteral("0")});
    // The SQL ends in an empty line, so a round trip has to bring back four lines and not three.
    ReportQueryDefinition suivi = query(QStringLiteral("QSuivi"),
                                        {QStringLiteral("SELECT A, B"), QStringLiteral("FROM V_ATTR_DEP_X"),
                                         QStringLiteral("WHERE NUM_SUIV = :pNumSuiv"), QString()});
    suivi.parameters.push_back(
        {QStringLiteral("pNumSuiv"), QStringLiteral("ftInteger"), QStringLiteral("<V_NUM_SUIVI>")});
    result.queries.push_back(suivi);
    ReportQueryDefinition company =
        query(QStringLiteral("QEntreprise"), {QStringLiteral("SELECT *"), QStringLiteral("FROM APP_ENTREPRISE")});
    // One query is disabled and the other left as the helper makes it, so both states of the flag
    // pass through the file.
    company.enabled = false;
    result.queries.push_back(company);

    result.styleSheetName = QStringLiteral("Styles de la maison");
    // The invalid QColor() stands for no fill. The next style is the reverse, a default font and
    // frame with a fill, so the two show that each part of a style is kept independently.
    result.styles.push_back({QStringLiteral("Titre du rapport"),
                             {QStringLiteral("Arial"), 14, true, false, false, false, QColor(0, 0, 128)},
                             {ReportFrame::Bottom, 1.5, QColor(0, 0, 128)},
                             QColor()});
    result.styles.push_back({QStringLiteral("Colonne"), ReportFont(), ReportFrame(), QColor(240, 240, 240)});
    ReportPage page = a4Page();
    page.orientation = PageOrientation::Landscape;
    page.paperWidth = 297;
    page.paperHeight = 210;
    page.leftMargin = 12.5;
    page.largeDesignHeight = true;
    // Sizes are given as products, so they come out as fractions such as 3.5 * 37.7953 =
    // 132.28355. They have to compare equal after being written as text and parsed again.
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 18.89765, 3.5 * 37.7953);
    ReportObject heading = memo(QStringLiteral("Memo1"), 4.5 * 37.7953, 0, 14.5 * 37.7953, 0.9 * 37.7953,
                                QStringLiteral("Tire du rapport\n[QEntreprise.\"COMMUNE_ENT\"], le [DATE]"));
    heading.style = QStringLiteral("Titre du rapport");
    heading.horizontalAlign = HorizontalAlign::Center;
    heading.verticalAlign = VerticalAlign::Bottom;
    heading.font = {QStringLiteral("Arial"), 7, true, true, true, false, QColor(10, 20, 30)};
    heading.frame = {ReportFrame::Left | ReportFrame::Bottom, 2.5, QColor(200, 0, 0)};
    heading.fill = QColor(240, 240, 200);
    heading.wordWrap = false;
    heading.autoWidth = true;
    heading.stretchMode = StretchMode::ActualHeight;
    heading.rotation = 90;
    heading.formatKind = DisplayFormatKind::Numeric;
    heading.formatString = QStringLiteral("%2.2n");
    heading.allowExpressions = false;
    heading.hideZeros = true;
    title.objects.push_back(heading);
    ReportObject logo;
    logo.kind = ObjectKind::Picture;
    logo.name = QStringLiteral("Picture1");
    logo.width = 3.7 * 37.7953;
    logo.height = 2 * 37.7953;
    logo.dataSetName = QStringLiteral("QEntreprise");
    logo.dataFieldName = QStringLiteral("LOGO_ENT");
    logo.keepAspectRatio = false;
    // The length is given because these are raw bytes and not text: 0x89, the letters PNG and
    // three dots make 7. The first byte is outside ASCII, so it survives only if the writer
    // encodes picture data for the XML text.
    logo.pictureData = QByteArray("\x89PNG...", 7);
    title.objects.push_back(logo);
    ReportObject shape;
    shape.kind = ObjectKind::Shape;
    shape.name = QStringLiteral("Shape1");
    shape.shape = ShapeKind::Ellipse;
    shape.visible = false;
    title.objects.push_back(shape);
    ReportObject check;
    check.kind = ObjectKind::CheckBox;
    check.name = QStringLiteral("CheckBox1");
    // The angle brackets and quotes have a meaning of their own in XML, so this text comes back
    // only if the writer escapes them.
    check.text = QStringLiteral("<QSuivi.\"A\"> > 5");
    check.checked = true;
    title.objects.push_back(check);
    ReportObject rich;
    rich.kind = ObjectKind::RichText;
    rich.name = QStringLiteral("Rich1");
    rich.text = QStringLiteral("{\\rtf1\\ansi Bonjour \\b gras\\b0\\par}");
    title.objects.push_back(rich);
    // The link to the child band is by name only. It has to match the name of the Child band added
    // near the end of the page.
    title.childName = QStringLiteral("Child1");
    page.bands.push_back(title);
    ReportBand group = band(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 200, 20);
    group.condition = QStringLiteral("QSuivi.\"A\"");
    group.keepTogether = true;
    group.reprintOnNewPage = true;
    page.bands.push_back(group);
    ReportBand data =
        band(BandKind::MasterData, QStringLiteral("MasterData1"), 240, 18.89765, QStringLiteral("QSuivi"));
    data.stretch = true;
    data.startNewPage = true;
    // The width 19 * 37.7953 / 3 is 239.370233..., with no finite decimal form, so the round trip
    // depends on how many digits the writer keeps.
    data.objects.push_back(
        memo(QStringLiteral("Memo2"), 0, 0, 19 * 37.7953 / 3, 0.5 * 37.7953, QStringLiteral("[QSuivi.\"A\"]")));
    page.bands.push_back(data);
    ReportBand footer = band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 400, 1.6 * 37.7953);
    footer.printOnFirstPage = false;
    footer.printOnLastPage = false;
    footer.objects.push_back(memo(QStringLiteral("Memo3"), 15.3 * 37.7953, 1.2 * 37.7953, 3.7 * 37.7953, 0.4 * 37.7953,
                                  QStringLiteral("Page [Page#]/[TotalPages#]")));
    page.bands.push_back(footer);
    ReportBand child = band(BandKind::Child, QStringLiteral("Child1"), 500, 10);
    child.rowCount = 3;
    page.bands.push_back(child);
    // This object goes into the page itself and not into a band, a separate list that the reader
    // and writer have to handle as well.
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    line.width = 100;
    page.objects.push_back(line);
    result.pages.push_back(page);
    // A second page without bands, so that an empty page and the order of pages are part of the
    // comparison.
    result.pages.push_back(a4Page(QStringLiteral("Page2")));
    return result;
}

TEST(Fr3, SavedTemplateLoadsBackEqual)
{
    const ReportTemplate original = fullTemplate();
    const QByteArray written = Fr3Writer().write(original);
    Fr3Reader reader;
    const ReportTemplate loaded = reader.readBytes(written, QStringLiteral("mémoire"));
    // Checked before the equality: a warning names the property or object that was not understood,
    // which says more than two unequal templates.
    EXPECT_TRUE(reader.warnings().isEmpty()) << reader.warnings().join('\n').toStdString();
    EXPECT_EQ(loaded, original);
    // And once more through a file, saved again from what was loaded.
    QTemporaryDir folder;
    // The file name has a space and an accented letter, so the path handling is exercised along
    // with the content.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Nouvel état.fr3"));
    Fr3Writer().writeFile(loaded, path);
    // Compared with the original and not with the loaded copy, so a small drift added by each save
    // would show after the second one.
    EXPECT_EQ(Fr3Reader().readFile(path), original);
}

TEST(Fr3, GzipCompressedTemplateReadsTheSame)
{
    const ReportTemplate original = fullTemplate();
    const QByteArray compressed = Fr3Writer::gzip(Fr3Writer().write(original));
    // Gzip data starts with the byte 0x1f. Without this check the equality below would also hold
    // if gzip() handed back the plain XML, and the test would prove nothing about decompression.
    ASSERT_EQ(quint8(compressed[0]), 0x1f);
    EXPECT_EQ(Fr3Reader().readBytes(compressed), original);
    // Half of the stream still starts like valid gzip data. The reader has to throw on it rather
    // than return the part that could be inflated.
    QByteArray damaged = compressed.left(compressed.size() / 2);
    EXPECT_THROW(Fr3Reader().readBytes(damaged), ReportError);
}

// A gzip stream of a template start followed by blanks up to `size` bytes,
// deflated piece by piece so that the test never holds the inflated bytes.
QByteArray gzipOfBlankTemplate(qint64 size)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // zlib wrapper.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray result;
    // One buffer of 1 MiB serves for all input. The start tag is 11 characters long and replaces
    // 11 blanks, so the buffer keeps its size.
    QByteArray piece(1 << 20, ' ');
    piece.replace(0, 11, "<TfrxReport");
    char buffer[65536];
    // Each pass feeds at most one piece and the last pass asks zlib to finish. With a size of 1
    // MiB + 1, the first pass feeds 1048576 bytes with Z_NO_FLUSH and the second feeds 1 byte with
    // Z_FINISH.
    for (qint64 written = 0; written < size;) {
        const qint64 length = qMin<qint64>(piece.size(), size - written);
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = uInt(length);
        written += length;
        const int flush = written < size ? Z_NO_FLUSH : Z_FINISH;
        // A full output buffer means zlib may hold more output, so it is called again with an
        // emptied one. Once room is left over, the piece is wholly consumed and, on the last pass,
        // the stream is complete.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof(buffer);
            deflate(&stream, flush);
            result.append(buffer, qsizetype(sizeof(buffer) - stream.avail_out));
        } while (stream.avail_out == 0);
        // Wipes the start tag after the first pass, so that it occurs once in the stream. Later
        // passes only write blanks over blanks.
        piece.fill(' ');
    }
    deflateEnd(&stream);
    return result;
}

TEST(Fr3, CompressedTemplateInflatingBeyondTheCapIsRefused)
{
    // One byte over the cap is the smallest size that has to be refused. Together with the read at
    // the cap itself further down, it pins the limit to the exact byte.
    const QByteArray bomb = gzipOfBlankTemplate(Fr3Reader::maximumDecompressedSize + 1);
    // The compressed data stays under 1 MiB, so a refusal can only come from the inflated size and
    // not from the size of the input.
    ASSERT_LT(bomb.size(), 1024 * 1024);
    // A try block is used instead of EXPECT_THROW because the message is checked too: it has to
    // name the file and state the limit. ADD_FAILURE reports the case where nothing is thrown.
    try {
        Fr3Reader().readBytes(bomb, QStringLiteral("bombe.fr3"));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("bombe.fr3"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QLatin1String("64 Mo"))) << error.message().toStdString();
    }
    // At the cap itself the stream inflates and is read as XML: the error is then about its content.
    try {
        Fr3Reader().readBytes(gzipOfBlankTemplate(Fr3Reader::maximumDecompressedSize), QStringLiteral("plein.fr3"));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("illisible"))) << error.message().toStdString();
    }
}

TEST(Fr3, TemplateFileBeyondTheCapIsRefusedUnread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("image-disque.fr3"));
    {
        // The file lives in a block of its own so that it is closed before the reader opens it by
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Fr3Reader::maximumDecompressedSize + 1)); // sparse: no disk used
    }
    try {
        Fr3Reader().readFile(path);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& error) {
        // The whole message is compared, path included. A complaint about the content, which is no
        // XML at all, would therefore fail the test.
        EXPECT_EQ(error.message(), QStringLiteral("Le modèle \"%1\" dépasse 64 Mo").arg(path));
    }
}

TEST(TemplateColor, ReadsEveryNameAndNumberOfTheFormat)
{
    // Two outcomes have to be kept apart: an invalid colour means the text was understood and asks
    // for no colour, while an empty optional means the text was not understood.
    struct ColorCase {
        const char* text;
        QColor expected; // invalid: none
    };
    // Numbers hold blue, green and red from high byte to low. 16711680 is 0xFF0000, thus pure
    // blue, and 32768 is 0x8000, thus green 128. As 32 bits, -16777201 is 0xFF00000F, which is why
    // it gives the same grey as the hexadecimal row after it. The rows also cover names in another
    // case and blanks around a number.
    const ColorCase cases[] = {
        {"clBlack", QColor(0, 0, 0)},
        {"clRed", QColor(255, 0, 0)},
        {"clblue", QColor(0, 0, 255)},
        {"clAqua", QColor(0, 255, 255)},
        {"clPurple", QColor(128, 0, 128)},
        {"clOlive", QColor(128, 128, 0)},
        {"clTeal", QColor(0, 128, 128)},
        {"clLime", QColor(0, 255, 0)},
        {"clFuchsia", QColor(255, 0, 255)},
        {"clLtGray", QColor(192, 192, 192)},
        {"clMoneyGreen", QColor(192, 220, 192)},
        {"clSkyBlue", QColor(166, 202, 240)},
        {"clCream", QColor(255, 251, 240)},
        {"clMedGray", QColor(160, 160, 164)},
        // System colours: their light-theme values.
        {"clBtnFace", QColor(240, 240, 240)},
        {"clWindow", QColor(255, 255, 255)},
        {"clWindowText", QColor(0, 0, 0)},
        {"clInfoBk", QColor(255, 255, 225)},
        {"clHighlight", QColor(0, 120, 215)},
        {"clMenuBar", QColor(240, 240, 240)},
        {"-16777201", QColor(240, 240, 240)}, // clBtnFace as a signed number
        {"$FF00000F", QColor(240, 240, 240)},
        {"$80000005", QColor(255, 255, 255)}, // the older runtime's system colours
        // Numbers: red in the low byte.
        {"255", QColor(255, 0, 0)},
        {"16711680", QColor(0, 0, 255)},
        {"$00C0DCC0", QColor(192, 220, 192)},
        {"0x0000FF00", QColor(0, 255, 0)},
        {" 32768 ", QColor(0, 128, 0)},
        // Web colours.
        {"clWebLavender", QColor(230, 230, 250)},
        {"clWebDarkOrange", QColor(255, 140, 0)},
        // None.
        {"clNone", QColor()},
        {"clDefault", QColor()},
        {"536870911", QColor()},
        {"", QColor()},
    };
    for (const ColorCase& test : cases) {
        SCOPED_TRACE(test.text);
        const auto color = TemplateColor::read(QString::fromLatin1(test.text));
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(*color, test.expected) << color->name().toStdString();
    }
    // Being a number is not enough: $FF0000FF has the high byte of a system colour but a low byte
    // that matches none, and 99999999999 does not fit in 32 bits.
    for (const char* unknown : {"clBleuCiel", "clWebNotAColour", "$FF0000FF", "$7F000000", "rouge", "99999999999"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(TemplateColor::read(QString::fromLatin1(unknown)).has_value());
    }
    // What the writer writes reads back the same.
    for (const QColor& color : {QColor(240, 240, 240), QColor(1, 2, 3), QColor()})
        EXPECT_EQ(Fr3Names::color(Fr3Names::color(color)), color);
}

TEST(Fr3, UnknownColourIsDrawnAsNoneAndWarnedOnce)
{
    // The unknown name occurs three times, in two spellings and for both fill and font, yet one
    // warning is expected: repeats are recognised whatever their case. The other colours are known
    // ones, to show that they are still applied beside it.
    const QByteArray text = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Top="10" Height="20" Color="clBtnFace">
      <TfrxMemoView Name="A" Width="50" Height="20" Color="clBleuCiel" Font.Color="clBleuCiel" Text="a"/>
      <TfrxMemoView Name="B" Width="50" Height="20" Color="CLBLEUCIEL" Frame.Color="clInfoBk" Text="b"/>
      <TfrxMemoView Name="C" Width="50" Height="20" Color="clBtnFace" Font.Color="-16777208" Text="c"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";
    Fr3Reader reader;
    const ReportTemplate loaded = reader.readBytes(text, QStringLiteral("couleurs.fr3"));
    // An assertion that stops the test, since the next line takes the first warning and needs one
    // to exist.
    ASSERT_EQ(reader.warnings().size(), 1) << reader.warnings().join('\n').toStdString();
    EXPECT_TRUE(reader.warnings().front().contains(QLatin1String("clBleuCiel")));
    const auto& objects = loaded.pages.at(0).bands.at(0).objects;
    ASSERT_EQ(objects.size(), 3u);
    // An unknown colour ends up as the same invalid QColor that clNone gives, so drawing code has
    // a single case to handle.
    EXPECT_FALSE(objects[0].fill.isValid());
    EXPECT_FALSE(objects[0].font.color.isValid());
    EXPECT_FALSE(objects[1].fill.isValid());
    EXPECT_EQ(objects[1].frame.color, QColor(255, 255, 225));
    EXPECT_EQ(objects[2].fill, QColor(240, 240, 240));
    // As 32 bits, -16777208 is 0xFF000008, a system colour given by number, which is black here.
    EXPECT_EQ(objects[2].font.color, QColor(0, 0, 0));
    // A second read starts with no warning behind it.
    reader.readBytes(Fr3Writer().write(loaded));
    // The same reader object is used again, so its warnings have to be cleared at each read. The
    // template written from the loaded one no longer holds the unknown name, as that colour was
    // loaded as none.
    EXPECT_TRUE(reader.warnings().isEmpty());
}

// A frame of clNone or of a colour the reader did not know draws no line, as
// its warning says; a named colour draws its line.
TEST(Fr3, FramesWithoutAColourDrawNoLine)
{
    struct Case {
        const char* color;
        bool drawn;
    };
    const Case cases[] = {{"clBlack", true}, {"clRed", true}, {"clNone", false}, {"clBleuCiel", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.color);
        // Both %1 markers are replaced by the one arg() call, so the memo frame and the line
        // object get the same colour. The memo has no text, which leaves the frame and the line as
        // the only things that can put ink on the page.
        const QByteArray text = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="0" TopMargin="0">
    <TfrxReportTitle Name="ReportTitle1" Top="0" Height="100">
      <TfrxMemoView Name="Cadre" Left="10" Top="10" Width="60" Height="40" Frame.Typ="15" Frame.Width="2"
                    Frame.Color="%1" Text=""/>
      <TfrxLineView Name="Trait" Left="10" Top="70" Width="60" Height="0" Frame.Color="%1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)")
                                    .arg(QString::fromLatin1(test.color))
                                    .toUtf8();
        Report report;
        report.setTemplate(Fr3Reader().readBytes(text));
        report.prepare();
        // Guards the front() call below, which needs a page.
        ASSERT_EQ(report.preparedReport().pageCount(), 1);
        QImage image(200, 200, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before anything is counted against
        // white.
        image.fill(Qt::white);
        {
            // The painter has its own block so that it is finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            PagePainter::paint(painter, report.preparedReport().pages().front(), 1.0);
        }
        // Counts the pixels that are not pure white. The comparison gives 0 or 1, which is added
        // to the sum.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
        // The frame is 60 by 40, a perimeter of 200 before its width is counted, so a drawn one is
        // well above the threshold of 100.
        EXPECT_EQ(inked > 100, test.drawn) << inked << " pixels drawn";
        // The threshold alone would let a faint trace pass: 50 inked pixels are not above 100.
        // Where nothing may be drawn, the count has to be exactly zero.
        if (!test.drawn)
            EXPECT_EQ(inked, 0);
        // The RTF export has to follow the same rule as the painter. The control word \brdrs marks
        // a single-line border, so its presence shows whether a border was exported.
        const QByteArray rtf = RtfExporter().toRtf(report.preparedReport());
        EXPECT_EQ(rtf.contains("\\brdrs"), test.drawn);
    }
}

// An element of a template file as the parser gives it, for comparing files
// attribute for attribute whatever their layout.
struct XmlElement {
    // Holds attributes and child elements only; text between tags is not kept, so a difference
    // there goes unnoticed by the comparison.
    QString name;
    QList<std::pair<QString, QString>> attributes;
    std::vector<XmlElement> children;

    // Returns an empty string both for an absent attribute and for one that is empty. A caller
    // that has to tell them apart passes found, which is set in either case.
    QString attribute(const QString& key, bool* found = nullptr) const
    {
        for (const auto& [name, value] : attributes)
            if (name == key) {
                if (found)
                    *found = true;
                return value;
            }
        if (found)
            *found = false;
        return {};
    }
    // Identifies an element among its siblings, for example TfrxMemoView[Libelle]. Without a Name
    // attribute the brackets stay empty, as in TfrxReport[].
    QString label() const { return name + QLatin1Char('[') + attribute(QStringLiteral("Name")) + QLatin1Char(']'); }
};

XmlElement parseXml(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    // The stack starts with a nameless element so that the top element of the document has a
    // parent to be attached to, like the others.
    std::vector<XmlElement> stack(1);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            XmlElement element;
            element.name = xml.name().toString();
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                element.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            stack.push_back(element);
        } else if (xml.isEndElement()) {
            // An element is attached to its parent only when its end tag is reached, once its own
            // children are complete. For a document with b inside a, the stack grows from 1 to 3
            // entries and shrinks back to 1.
            XmlElement done = std::move(stack.back());
            stack.pop_back();
            stack.back().children.push_back(std::move(done));
        }
    }
    // Malformed XML marks the test as failed but does not stop it. If the top element was never
    // closed, the result is an empty element.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return stack.front().children.empty() ? XmlElement() : stack.front().children.front();
}

// The same value written another way: a number with a comma or another
// number of decimals, a flag in another case, a colour by name or number,
// lines ending in CR LF or LF.
bool sameValue(const QString& name, const QString& read, const QString& written)
{
    // The checks run from strict to loose, and the first one that accepts the pair ends the
    // comparison.
    if (read == written)
        return true;
    QString readLines = read;
    QString writtenLines = written;
    readLines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    writtenLines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (readLines == writtenLines)
        return true;
    // A list ending in a line break is the same list.
    if (name.endsWith(QLatin1String(".Text")) && (readLines + '\n' == writtenLines || readLines == writtenLines + '\n'))
        return true;
    // Case is ignored for true and false only. Any other text that differs in case counts as
    // changed.
    if (read.compare(written, Qt::CaseInsensitive) == 0 && (read.toLower() == "true" || read.toLower() == "false"))
        return true;
    // For a colour attribute the decision is final here: clRed and 255 are the same, and the pair
    // never reaches the number comparison. A name that TemplateColor does not know gives false, so
    // an unknown colour saved as none is reported as a change.
    if (name.endsWith(QLatin1String("Color"))) {
        const auto a = TemplateColor::read(read);
        const auto b = TemplateColor::read(written);
        return a && b && *a == *b;
    }
    // Text that is not a number falls back to NaN, and two such texts are never taken as equal. A
    // fallback of 0 would make any two unreadable values look the same.
    const double a = Fr3Names::number(read, std::numeric_limits<double>::quiet_NaN());
    const double b = Fr3Names::number(written, std::numeric_limits<double>::quiet_NaN());
    return !std::isnan(a) && !std::isnan(b) && std::abs(a - b) < 1e-6;
}

// Every element and attribute of the read file is in the written one with the
// same value (children in any order); the writer may add attributes at the values the reader assumed
// when they were absent. A font given by its height comes back by its size.
void expectKeptWhole(const XmlElement& read, const XmlElement& written, const QString& path, QStringList& losses)
{
    // The path grows with each level of the recursion and starts every reported loss, so a message
    // points to one element of the file. Losses are collected rather than failed on the spot,
    // which lets a test expect specific ones.
    const QString where = path + QLatin1Char('/') + read.label();
    for (const auto& [name, value] : read.attributes) {
        bool found = false;
        const QString kept = written.attribute(name, &found);
        if (!found && name == QLatin1String("Font.Height")) {
            // Converts a height in pixels at 96 per inch to points at 72 per inch, ignoring its
            // sign: a height of -13 has to come back as a size of 9.75. If the size is missing
            // too, the fallback of -1 matches no height and the loss is reported.
            const double size = Fr3Names::number(written.attribute(QStringLiteral("Font.Size")), -1);
            if (std::abs(size - std::abs(Fr3Names::number(value, 0)) * 72.0 / 96.0) < 1e-6)
                continue;
        }
        if (!found)
            losses << where + QStringLiteral(" lost ") + name + QStringLiteral("=\"") + value + QLatin1Char('"');
        else if (!sameValue(name, value, kept))
            losses << where + QStringLiteral(" changed ") + name + QStringLiteral(" from \"") + value
                    + QStringLiteral("\" to \"") + kept + QLatin1Char('"');
    }
    // Each child found among the written ones of its element and name; the
    // writer has an order of its own for the parts of the report.
    std::vector<bool> used(written.children.size(), false);
    // Each written child can be matched once. If the read file has two children with the same
    // label and the written one has a single such child, the second is reported as lost instead of
    // being compared with the first one's match.
    for (const XmlElement& child : read.children) {
        size_t at = 0;
        while (at < written.children.size() && (used[at] || written.children[at].label() != child.label()))
            ++at;
        if (at == written.children.size()) {
            // A missing child is reported as one loss, and its own attributes and children are not
            // listed as well.
            losses << where + QStringLiteral(" lost its child ") + child.label();
            continue;
        }
        used[at] = true;
        expectKeptWhole(child, written.children[at], where, losses);
    }
}

QStringList templateFilesOfTheProject()
{
    // Climbs from the test data folder to the root of the sources, one level per call. The number
    // of calls depends on where the data folder lies and has to change if it is moved.
    QDir root(dataPath(QString()));
    root.cdUp(); // tests
    root.cdUp(); // report
    root.cdUp(); // platform
    root.cdUp(); // the sources
    QStringList files;
    QDirIterator it(root.path(), {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = root.relativeFilePath(file);
        // The test is made on the path relative to the root, so it leaves out top-level folders
        // whose name begins with "build", such as build-debug, and hidden ones. Copies of
        // templates in a build tree would otherwise be counted as well.
        if (!relative.startsWith(QLatin1String("build")) && !relative.startsWith(QLatin1Char('.')))
            files << file;
    }
    // The directory iterator promises no order. Sorting keeps the test output the same from one
    // machine to another.
    files.sort();
    return files;
}

TEST(Fr3, EveryTemplateOfTheProjectSavesBackWhole)
{
    const QStringList files = templateFilesOfTheProject();
    // Guards against a search that finds nothing, for instance from a wrong root: the loop would
    // then run zero times and the test would pass without checking a template.
    ASSERT_GE(files.size(), 7) << files.join('\n').toStdString();
    QStringList unreadable;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile input(file);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray original = input.readAll();
        ReportTemplate loaded;
        try {
            // A template that cannot be read does not fail at once. Its name is collected and
            // compared after the loop with the one file expected to be unreadable.
            loaded = Fr3Reader().readBytes(original, file);
        } catch (const ReportError&) {
            unreadable << QFileInfo(file).fileName();
            continue;
        }
        const QByteArray written = Fr3Writer().write(loaded);
        QStringList losses;
        // parseXml gets the bytes as stored in the file, without the reader's decompression, so
        // the templates found have to be plain XML.
        expectKeptWhole(parseXml(original), parseXml(written), QString(), losses);
        EXPECT_TRUE(losses.isEmpty()) << losses.join('\n').toStdString();
        // Written once more, the file stays as it is.
        EXPECT_EQ(Fr3Writer().write(Fr3Reader().readBytes(written)), written);
    }
    // The list has to match exactly: another unreadable template fails the test, and so does
    // malformed.fr3 if it starts to load or is no longer found.
    EXPECT_EQ(unreadable, QStringList{"malformed.fr3"});
}

TEST(Fr3, ASavedChangeIsTheOnlyDifference)
{
    QFile input(dataPath(QStringLiteral("installed_template.fr3")));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    const QByteArray original = input.readAll();
    ReportTemplate changed = Fr3Reader().readBytes(original);
    EXPECT_EQ(changed.version, QStringLiteral("4.7.9"));
    EXPECT_EQ(changed.dataPageName, QStringLiteral("MaPageDeDonnees"));
    ASSERT_EQ(changed.variables.size(), 2u);
    // Two changes in different parts of the template, one on an object in a band and one on a
    // variable. The size of the variable list is asserted above because the next line indexes it
    // unchecked.
    changed.pages.at(0).bands.at(1).objects.at(0).left = 40;
    changed.variables[1].expression = QStringLiteral("'Autre titre'");
    QStringList losses;
    expectKeptWhole(parseXml(original), parseXml(Fr3Writer().write(changed)), QString(), losses);
    // The expected order is that of the original file walked from the top, where the variables
    // come before the page. An attribute that the writer merely adds is not a loss and does not
    // appear.
    EXPECT_EQ(losses,
              (QStringList{"/TfrxReport[]/Variables[]/item[V_TITRE] changed Value from \"'Relevé des interventions'\" "
                           "to \"'Autre titre'\"",
                           "/TfrxReport[]/TfrxReportPage[Page1]/TfrxMasterData[MasterData1]/TfrxMemoView[Libelle] "
                           "changed Left from \"0\" to \"40\""}))
        << losses.join('\n').toStdString();
}

// A template cut anywhere before its end (a copy stopped halfway) is refused:
// read as far as it goes, then saved, it would lose the rest of the report.
TEST(Fr3, TemplateCutAnywhereIsRefused)
{
    const QByteArray whole = Fr3Writer().write(fullTemplate());
    const qsizetype end = whole.lastIndexOf("</TfrxReport>");
    ASSERT_GT(end, 0);
    // The sizeof counts the terminating null, so the bound is end + 12 and the longest piece tried
    // ends in "</TfrxRepor". The first piece is empty.
    for (qsizetype cut = 0; cut < end + qsizetype(sizeof("</TfrxReport") - 1); ++cut)
        EXPECT_THROW(Fr3Reader().readBytes(whole.left(cut), QStringLiteral("coupé.fr3")), ReportError)
            << "cut at " << cut << " of " << whole.size();
    // Cut right before the closing tag, each inner element is complete and only the report itself
    // is left open, the case most easily taken for a whole file. The loop has already shown that
    // this cut throws, so only the message is checked here.
    try {
        Fr3Reader().readBytes(whole.left(end), QStringLiteral("coupé.fr3"));
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral(
            "Le modèle d'état \"coupé.fr3\" est illisible : le fichier s'arrête avant la fin du modèle")))
            << error.message().toStdString();
    }
}

TEST(Fr3, HandWrittenTemplatesLoadSaveLoadEqual)
{
    for (const char* name : {"groups.fr3", "subdetail.fr3"}) {
        SCOPED_TRACE(name);
        Fr3Reader reader;
        const ReportTemplate first = reader.readFile(dataPath(QString::fromLatin1(name)));
        EXPECT_TRUE(reader.warnings().isEmpty());
        // Equality alone would also hold if the first read had dropped something. The check for
        // warnings above and the values picked out below cover that side.
        EXPECT_EQ(Fr3Reader().readBytes(Fr3Writer().write(first)), first);
    }
    const ReportTemplate groups = Fr3Reader().readFile(dataPath(QStringLiteral("groups.fr3")));
    ASSERT_EQ(groups.pages.size(), 1u);
    // The query text has to come back as separate lines in their order, not as one string.
    EXPECT_EQ(groups.queries.at(0).sql,
              QStringList({"SELECT CLIENT, NUM_FAC, MONTANT", "FROM FACTURE", "ORDER BY CLIENT, NUM_FAC"}));
    EXPECT_EQ(groups.pages[0].bands.at(1).condition, QStringLiteral("QFacture.\"CLIENT\""));
    const ReportTemplate subdetail = Fr3Reader().readFile(dataPath(QStringLiteral("subdetail.fr3")));
    ASSERT_EQ(subdetail.variables.size(), 1u); // the category heading is not a variable
    EXPECT_EQ(subdetail.queries.at(2).parameters.at(0).expression, QStringLiteral("<QFacture.\"NUM_FAC\">"));
}

TEST(Fr3, UnknownObjectIsSkippedWithAWarning)
{
    Fr3Reader reader;
    const ReportTemplate loaded = reader.readFile(dataPath(QStringLiteral("unknown_object.fr3")));
    // The warning has to give both the type and the name of the skipped object, so that a user can
    // find it in the template.
    ASSERT_EQ(reader.warnings().size(), 1);
    EXPECT_TRUE(reader.warnings()[0].contains(QLatin1String("TfrxOLEView")));
    EXPECT_TRUE(reader.warnings()[0].contains(QLatin1String("Chart1")));
    const auto& objects = loaded.pages.at(0).bands.at(0).objects;
    // Only the unknown object is dropped: the memos of the same band are still loaded, in their
    // order.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].name, QStringLiteral("Memo1"));
    EXPECT_EQ(objects[1].name, QStringLiteral("Memo2"));
}

TEST(Fr3, UnreadableFilesGiveClearErrors)
{
    struct ErrorCase {
        QString path;
        QString expectedPart;
    };
    // Kept in a variable because the path is needed twice, as the file to open and inside the
    // expected message.
    const QString missing = dataPath(QStringLiteral("absent.fr3"));
    // The malformed file is listed twice because each row checks one part of the message: first
    // the file name, then the reason with the start of the line position.
    const ErrorCase cases[] = {
        {dataPath(QStringLiteral("malformed.fr3")), QStringLiteral("malformed.fr3\" est illisible")},
        {dataPath(QStringLiteral("malformed.fr3")),
         QStringLiteral("est illisible : le texte XML est mal formé (ligne")},
        {missing, QStringLiteral("Fichier \"%1\" inexistant").arg(missing)},
        {dataPath(QStringLiteral("ancien.frf")),
         QStringLiteral("Il s'agit d'un état de type 'ancienne version de FastReport (2.xx)'"
                        "\r\n\r\nCelui-ci n'est plus pris en charge")},
    };
    for (const ErrorCase& test : cases) {
        SCOPED_TRACE(test.path.toStdString());
        try {
            Fr3Reader().readFile(test.path);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& error) {
            EXPECT_TRUE(error.message().contains(test.expectedPart)) << error.message().toStdString();
        }
    }
    try {
        Fr3Reader().readFile(dataPath(QStringLiteral("malformed.fr3")));
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("ligne"))) << error.message().toStdString();
    }
    // Well-formed XML is not enough: a document with another top element is refused, and so is
    // empty input, instead of giving an empty template.
    EXPECT_THROW(Fr3Reader().readBytes("<html><body/></html>"), ReportError);
    EXPECT_THROW(Fr3Reader().readBytes(""), ReportError);
}

} // namespace
} // namespace report
