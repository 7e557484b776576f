// Barcodes drawn from the encoder's vector output: bars that keep the module
// width at every zoom, a quarter turn that swaps the extent, and a value the
// kind cannot encode printing an empty frame with a warning.

#include "platform/db/memtable.h"
#include "platform/report/barcode_renderer.h"
#include "platform/report/report.h"
#include "report_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace report;
using namespace report::test;

// The position and size are fixed, and the tests count on them: a top of 5 and a height of 80 put
// the lower edge at 85.
ReportObject barcode(const QString& barType, const QString& text, double zoom = 1, int rotation = 0)
{
    ReportObject object;
    object.kind = ObjectKind::Barcode;
    object.name = QStringLiteral("BarCode1");
    object.left = 10;
    object.top = 5;
    object.width = 300;
    object.height = 80;
    object.text = text;
    object.rotation = rotation;
    object.barcode.barType = barType;
    object.barcode.zoom = zoom;
    return object;
}

// Bars come out of the renderer as shapes, the digits below them as text; this keeps the shapes.
std::vector<PreparedItem> bars(const std::vector<PreparedItem>& items)
{
    std::vector<PreparedItem> result;
    for (const PreparedItem& item : items)
        if (item.kind == PreparedItem::Kind::Shape)
            result.push_back(item);
    return result;
}

// Starts from a null rectangle, which united() ignores, so the origin does not stretch the result.
// Without bars the result stays null.
QRectF extent(const std::vector<PreparedItem>& items)
{
    QRectF all;
    for (const PreparedItem& item : bars(items))
        all = all.united(item.rect);
    return all;
}

TEST(Barcode, BarsKeepTheModuleWidthAtEveryZoom)
{
    // Two kinds at two zooms give four runs, and the zoom of 2.5 shows that fractional module
    // widths are not rounded.
    for (const char* kind : {"bcCodeEAN13", "bcCode128"})
        for (double zoom : {1.0, 2.5}) {
            const QString value = QString::fromLatin1(kind) == QLatin1String("bcCodeEAN13")
                ? QStringLiteral("4006381333931")
                : QStringLiteral("Tamro-42");
            std::vector<PreparedItem> items;
            QString reason;
            ASSERT_TRUE(BarcodeRenderer::render(barcode(QString::fromLatin1(kind), value, zoom), value, items, reason))
                << kind << reason.toStdString();
            const auto found = bars(items);
            ASSERT_FALSE(found.empty());
            // Larger than any real bar, so the first one replaces it.
            double narrowest = 1e9;
            for (const PreparedItem& bar : found) {
                narrowest = std::min(narrowest, bar.rect.width());
                // At zoom 2.5 a bar 5 units wide is 2 modules. A width rounded to whole units
                // would leave a fraction here.
                const double modules = bar.rect.width() / zoom; // every bar is a whole number of modules
                EXPECT_NEAR(modules, std::round(modules), 1e-6) << kind;
                EXPECT_EQ(bar.frame.width, 0) << "a bar has no outline";
            }
            // Both kinds contain bars of a single module, and a module is 1 unit at zoom 1, so the
            // narrowest bar equals the zoom.
            EXPECT_DOUBLE_EQ(narrowest, zoom) << kind;
            EXPECT_LE(extent(items).bottom(), 5 + 80 + 1e-6) << "the bars stay within the object's height";
            // It is enough that one text item with content exists; where it stands is not checked.
            bool digitsShown = false;
            for (const PreparedItem& item : items)
                digitsShown = digitsShown || (item.kind == PreparedItem::Kind::Text && !item.text.isEmpty());
            EXPECT_TRUE(digitsShown) << kind;
        }
}

TEST(Barcode, AQuarterTurnSwapsWidthAndHeight)
{
    const QString value = QStringLiteral("Tamro-42");
    std::vector<PreparedItem> flat, turned;
    QString reason;
    ReportObject object = barcode(QStringLiteral("bcCode128"), value);
    // Without the digits the height belongs to the bars alone, which makes the two extents
    // comparable.
    object.barcode.showText = false;
    ASSERT_TRUE(BarcodeRenderer::render(object, value, flat, reason));
    ReportObject quarter = object;
    quarter.rotation = 90;
    // The turned object needs its box swapped as well, so that the bars have the same length and
    // the same room as in the flat one.
    std::swap(quarter.width, quarter.height);
    ASSERT_TRUE(BarcodeRenderer::render(quarter, value, turned, reason));
    EXPECT_NEAR(extent(flat).width(), extent(turned).height(), 1e-6);
    EXPECT_NEAR(extent(flat).height(), extent(turned).width(), 1e-6);
    // The turn must neither merge nor drop items.
    EXPECT_EQ(flat.size(), turned.size());
}

TEST(Barcode, AValueItsKindCannotEncodePrintsAnEmptyFrameAndWarns)
{
    db::MemTable products;
    products.addField(QStringLiteral("CODE"), db::FieldType::String, 20);
    products.open();
    // One row that EAN-13 cannot encode and one that it can: the failure of the first must not
    // stop the second.
    for (const char* code : {"ABC", "4006381333931"}) {
        products.append();
        products.fieldByName(QStringLiteral("CODE"))->setValue(QString::fromLatin1(code));
        products.post();
    }
    // The text is left empty so that the value can come only from the expression, evaluated for
    // each row.
    ReportObject object = barcode(QStringLiteral("bcCodeEAN13"), QString());
    object.barcode.expression = QStringLiteral("<Q.\"CODE\">");
    ReportTemplate definition;
    ReportPage page = a4Page();
    ReportBand data = band(BandKind::MasterData, QStringLiteral("Data"), 0, 100, QStringLiteral("Q"));
    data.objects.push_back(object);
    page.bands.push_back(data);
    definition.pages.push_back(page);
    Report report;
    report.setTemplate(definition);
    report.publishDataSet(QStringLiteral("Q"), &products);
    report.prepare();
    const auto& items = report.preparedReport().pages().at(0).items;
    // Bars have an outline width of 0, as the first test checks, so a shape with a wider outline
    // is the empty frame.
    int frames = 0;
    for (const PreparedItem& item : items)
        if (item.kind == PreparedItem::Kind::Shape && item.frame.width > 0)
            ++frames;
    EXPECT_EQ(frames, 1) << "one empty frame, for ABC";
    // An EAN-13 symbol has 30 bars, two for each of its 12 encoded digits and six for the guards,
    // so a count above 20 needs a drawn symbol.
    EXPECT_GT(items.size(), 20u) << "the second row's bars are there";
    // Stops the test here when the count differs, since the next lines read element 0.
    ASSERT_EQ(report.warnings().size(), 1);
    EXPECT_TRUE(report.warnings()[0].contains(QLatin1String("BarCode1")));
    EXPECT_TRUE(report.warnings()[0].contains(QLatin1String("\"ABC\"")));
}

TEST(Barcode, TheCheckDigitIsComputedWhenAsked)
{
    std::vector<PreparedItem> given, computed;
    QString reason;
    ReportObject object = barcode(QStringLiteral("bcCodeEAN13"), QString());
    // Twelve digits leave the last one to the encoder. With weights 1 and 3 in turn they add up to
    // 20 + 3 * 23 = 89, so the check digit is 1.
    ASSERT_TRUE(BarcodeRenderer::render(object, QStringLiteral("400638133393"), computed, reason));
    object.barcode.calcCheckSum = true; // a wrong last digit is replaced by the right one
    // Thirteen digits ending in 0 where 1 is right. With calcCheckSum set, the drawing must equal
    // the one above, item by item.
    ASSERT_TRUE(BarcodeRenderer::render(object, QStringLiteral("4006381333930"), given, reason))
        << reason.toStdString();
    EXPECT_EQ(given, computed);
}

} // namespace
