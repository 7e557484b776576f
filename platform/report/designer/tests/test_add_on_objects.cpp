// Cross-tabs, charts and barcodes in the designer: inserted under their own
// names, their settings edited through the inspector's descriptions, and the
// template saved and read back with them.

#include "platform/report/designer/design_document.h"
#include "platform/report/designer/design_object_item.h"
#include "platform/report/designer/property_description.h"
#include "platform/report/designer/tests/designer_test_support.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"

#include <gtest/gtest.h>

namespace report {
namespace {

// Page 0, band 1: the MasterData1 band of twoBandTemplate, which already holds the memo Nom.
const DesignContainer kDataBand{0, 1};

// Finds a setting as it applies to one object: the name must match and appliesTo, where it is set,
// must accept the object. Null therefore means either an unknown name or a setting that does not
// belong to this kind.
const PropertyDescription<ReportObject>* described(const QString& name, const ReportObject& object)
{
    for (const auto& description : PropertyDescriptions::objects())
        if (description.name == name && (!description.appliesTo || description.appliesTo(object)))
            return &description;
    return nullptr;
}

TEST(DesignerAddOnObjects, InsertedNamedEditedAndSaved)
{
    DesignDocument document;
    document.setTemplate(test::twoBandTemplate());
    struct Case {
        ObjectKind kind;
        const char* name;
        const char* setting;
        QVariant value;
    };
    const Case cases[] = {
        {ObjectKind::Barcode, "BarCode1", "BarType", QStringLiteral("bcCodeEAN13")},
        {ObjectKind::CrossTab, "DBCross1", "RowFields", QStringLiteral("REGION; VILLE")},
        {ObjectKind::Chart, "Chart1", "ChartTitle", QStringLiteral("Surfaces")},
    };
    for (const Case& c : cases) {
        ReportObject object;
        object.kind = c.kind;
        object.width = 200;
        object.height = 60;
        // The object carries no name, so the document gives it the first free one of its kind,
        // such as BarCode1, and returns it.
        const QString name = document.insertObject(kDataBand, object);
        EXPECT_EQ(name, QLatin1String(c.name));
        // A copy is edited, so write and read are checked on it without touching the document.
        ReportObject edited = *document.object(name);
        const auto* setting = described(QLatin1String(c.setting), edited);
        ASSERT_NE(setting, nullptr) << c.setting;
        setting->write(edited, c.value);
        EXPECT_EQ(setting->read(edited), c.value);
        // BarType has to be offered for the barcode and withheld from the cross-tab and the chart.
        EXPECT_EQ(described(QStringLiteral("BarType"), edited) != nullptr, c.kind == ObjectKind::Barcode);
    }
    const ReportTemplate saved = document.reportTemplate();
    // The written bytes go back through the reader, and the two templates are compared as a whole.
    EXPECT_EQ(Fr3Reader().readBytes(Fr3Writer().write(saved)), saved);
}

// The cube objects print what a window publishes: the canvas names it, and
// the template keeps them with their source.
TEST(DesignerAddOnObjects, CubeObjectsShowTheirSourceAndAreSavedWithIt)
{
    DesignDocument document;
    document.setTemplate(test::twoBandTemplate());
    ReportObject grid;
    grid.kind = ObjectKind::CubeGrid;
    grid.width = 300;
    grid.height = 200;
    grid.pictureSource = QStringLiteral("GridCube");
    const QString name = document.insertObject(kDataBand, grid);
    EXPECT_EQ(name, QStringLiteral("CubeGrid1"));
    const PreparedItem shown = DesignObjectItem::preparedItem(*document.object(name));
    EXPECT_EQ(shown.kind, PreparedItem::Kind::Text);
    // The canvas text is a caption for the kind, a line break and the pictureSource.
    EXPECT_EQ(shown.text, QStringLiteral("Grille du cube\nGridCube"));
    const ReportTemplate saved = document.reportTemplate();
    const ReportTemplate read = Fr3Reader().readBytes(Fr3Writer().write(saved));
    EXPECT_EQ(read, saved);
    // The grid was inserted after Nom, so it is the last object of the band.
    EXPECT_EQ(read.pages.at(0).bands.at(1).objects.back().pictureSource, QStringLiteral("GridCube"));
}

} // namespace
} // namespace report
