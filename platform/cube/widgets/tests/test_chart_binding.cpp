/*
 * Checks that a bar chart bound to a slice draws what the slice holds, writes numbers in the
 * measure's format, and keeps its settings, toolbar and painting in step. The fixture loads five
 * rows into a cube and sums one measure over one row field. The tests then change the slice, the
 * cube or the settings and read the outcome from the binding's own data, from the Qt chart objects
 * or from painted pixels. The binding is built before the data are loaded, so even the starting
 * state comes from following a change.
 */
#include "platform/cube/cube_data.h"
#include "platform/cube/layout_error.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/cube/widgets/chart_tool_bar.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QRegularExpression>
#include <QLegend>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace cube;

namespace {

class ChartBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("REGION", db::FieldType::String, 80)->setDisplayLabel("Région");
        table.addField("ANNEE", db::FieldType::Integer)->setDisplayLabel("Année");
        table.addField("MONTANT", db::FieldType::Decimal)->setPrecision(15, 2);
        table.fieldByName("MONTANT")->setDisplayLabel("Montant");
        table.open();
        add("Nord", 2023, "10.00");
        add("Nord", 2024, "5.50");
        add("Sud", 2024, "2.25");
        add("Sud", 2025, "7.75");
        // A region whose single amount is null: it keeps its place among the categories, between
        // Nord and Sud, with a bar of 0.
        add("Ouest", 2025, nullptr);
        cube.load(table);
        // The fields and the measure are set as one update, so the binding is not shown a slice
        // with a row field and no measure.
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION"});
        slice.setMeasures({{"MONTANT", Aggregate::Sum}});
        slice.endUpdate();
    }
    // Appends one row to the table only; a test that adds rows after SetUp has to load the cube
    // again. A null amount posts an invalid QVariant, which stands for a null value and not for 0.
    void add(const char* region, int year, const char* amount)
    {
        table.append();
        table.fieldByName("REGION")->setValue(QString::fromUtf8(region));
        table.fieldByName("ANNEE")->setValue(year);
        table.fieldByName("MONTANT")->setValue(amount ? QVariant::fromValue(db::Decimal::fromString(amount))
                                                      : QVariant());
        table.post();
    }
    // Null when the chart has no series and also when the bars are stacked, because
    // QStackedBarSeries does not derive from QBarSeries. Tests that stack the bars must cast for
    // themselves.
    QBarSeries* series() const { return qobject_cast<QBarSeries*>(binding.chart()->series().value(0)); }

    // The order matters: the slice refers to the cube and the binding to the slice, so they are
    // built in this order and destroyed in reverse.
    db::MemTable table;
    CubeData cube;
    Slice slice{cube};
    ChartBinding binding{slice};
};

TEST_F(ChartBindingTest, CategoriesSeriesAndValuesFollowTheSlice)
{
    struct Case {
        const char* what;
        QStringList columns;
        // The members listed for a field are the ones left out, not the ones kept: {2023} on ANNEE
        // leaves the series 2024 and 2025.
        QHash<QString, QVariantList> filters;
        QStringList categories;
        QStringList series;
        // One inner list per series, one value per category. With ANNEE on the columns, 2024 gives
        // {5.5, 0, 2.25} for Nord, Ouest and Sud.
        std::vector<std::vector<double>> values;
    };
    const Case cases[] = {
        {"no column field: one series named after the measure",
         {},
         {},
         {"Nord", "Ouest", "Sud"},
         {"Montant"},
         {{15.5, 0, 10}}},
        {"one column field with three members",
         {"ANNEE"},
         {},
         {"Nord", "Ouest", "Sud"},
         {"2023", "2024", "2025"},
         {{10, 0, 0}, {5.5, 0, 2.25}, {0, 0, 7.75}}},
        {"a filtered member is absent from the series",
         {"ANNEE"},
         {{"ANNEE", {2023}}},
         {"Nord", "Ouest", "Sud"},
         {"2024", "2025"},
         {{5.5, 0, 2.25}, {0, 0, 7.75}}},
        {"a null cell is a bar of 0", {"ANNEE"}, {{"REGION", {"Nord", "Sud"}}}, {"Ouest"}, {"2025"}, {{0}}},
    };
    for (const Case& test : cases) {
        // Each case sets both the columns and the filters, so nothing of the case before it
        // remains, and the batch keeps the mixed state in between from being drawn.
        slice.beginUpdate();
        slice.setFields(Axis::Columns, test.columns);
        slice.setFilters(test.filters);
        slice.endUpdate();
        EXPECT_EQ(binding.data().categories, test.categories) << test.what;
        EXPECT_EQ(binding.data().seriesNames, test.series) << test.what;
        EXPECT_EQ(binding.data().values, test.values) << test.what;
        // Stops here if there is no series, as the checks below dereference it.
        ASSERT_TRUE(series()) << test.what;
        ASSERT_EQ(series()->count(), test.series.size()) << test.what;
        // The binding's data were compared above; this compares the bar sets themselves, which
        // could lag behind the data if the chart were not updated.
        for (qsizetype index = 0; index < test.series.size(); ++index) {
            EXPECT_EQ(series()->barSets()[index]->label(), test.series[index]) << test.what;
            for (size_t category = 0; category < test.values[size_t(index)].size(); ++category)
                EXPECT_DOUBLE_EQ(series()->barSets()[index]->at(qsizetype(category)),
                                 test.values[size_t(index)][category])
                    << test.what;
        }
    }
}

TEST_F(ChartBindingTest, OnlyTheFirstFieldOfEachAxisAndTheFirstMeasureAreDrawn)
{
    slice.beginUpdate();
    slice.setFields(Axis::Rows, {"REGION", "ANNEE"});
    slice.setMeasures({{"MONTANT", Aggregate::Count}, {"MONTANT", Aggregate::Sum}});
    slice.endUpdate();
    EXPECT_EQ(binding.data().categories, (QStringList{"Nord", "Ouest", "Sud"}));
    // Count comes first and wins over Sum. Nord and Sud have two amounts each, and Ouest counts 0
    // because its only amount is null. A count has no decimals, hence the format below.
    EXPECT_EQ(binding.data().values, (std::vector<std::vector<double>>{{2, 0, 2}}));
    EXPECT_EQ(binding.valueLabelFormat(), QStringLiteral("%.0f"));
}

TEST_F(ChartBindingTest, ValuesAloneChangeInPlaceWithoutRebuildingTheChart)
{
    const int rebuilds = binding.rebuildCount();
    QBarSeries* before = series();
    // Going from Sum to Max keeps one series and three categories, so only the bar values move:
    // Nord goes from 15.5 to 10. The same series pointer shows that the chart was not built again.
    slice.setMeasures({{"MONTANT", Aggregate::Max}});
    EXPECT_EQ(binding.rebuildCount(), rebuilds);
    EXPECT_EQ(series(), before);
    EXPECT_DOUBLE_EQ(series()->barSets()[0]->at(0), 10.0);
    // A column field turns one series into three, which values changed in place cannot express, so
    // exactly one rebuild is expected.
    slice.setFields(Axis::Columns, {"ANNEE"});
    EXPECT_EQ(binding.rebuildCount(), rebuilds + 1);
}

TEST_F(ChartBindingTest, TheValueAxisTakesTheMeasureFormatAndLongCategoriesAreElided)
{
    EXPECT_EQ(binding.valueLabelFormat(), QStringLiteral("%.2f"));
    const auto* axis = qobject_cast<QValueAxis*>(binding.chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->labelFormat(), QStringLiteral("%.2f"));
    const QString longName = QStringLiteral("Provence-Alpes-Côte d'Azur et Corse réunies");
    add(longName.toUtf8().constData(), 2024, "1.00");
    // The new row reaches the chart only through this load. The category is then looked up by its
    // full name, since its position depends on the sorting.
    cube.load(table);
    const int category = int(binding.data().categories.indexOf(longName));
    ASSERT_GE(category, 0);
    // The ellipsis counts towards the maximum length. The tooltip keeps the full name, and a short
    // name such as Nord is left as it is.
    EXPECT_LE(binding.categoryLabel(category).size(), ChartBinding::maximumCategoryLength);
    EXPECT_TRUE(binding.categoryLabel(category).endsWith(QChar(0x2026)));
    EXPECT_EQ(binding.categoryToolTip(category), longName);
    EXPECT_EQ(binding.categoryLabel(0), QStringLiteral("Nord"));
}

TEST_F(ChartBindingTest, SettingsGoToTheLayoutSectionAndBack)
{
    const ChartSettings settings{false, false, BarLayout::Stacked};
    binding.setSettings(settings);
    // Cast directly to the stacked type, as series() would return null here.
    EXPECT_TRUE(qobject_cast<QStackedBarSeries*>(binding.chart()->series().value(0)));
    EXPECT_FALSE(binding.chart()->legend()->isVisible());
    EXPECT_EQ(ChartSettings::fromJson(settings.toJson()), settings);
    // An empty section is not an error: it gives the default settings.
    EXPECT_EQ(ChartSettings::fromJson({}), ChartSettings());
    // A wrong type, an unknown bar layout, a number in place of a name and an unknown key are all
    // refused rather than skipped.
    const QJsonObject bad[] = {
        {{"marks", "oui"}},
        {{"bars", "pie"}},
        {{"bars", 2}},
        {{"colour", true}},
    };
    for (const QJsonObject& json : bad)
        EXPECT_THROW(ChartSettings::fromJson(json), LayoutError);
}

TEST_F(ChartBindingTest, TheToolbarTurnsMarksAndLegendAndCopiesAPicture)
{
    ChartToolBar toolBar(binding);
    EXPECT_TRUE(toolBar.marksAction()->isChecked());
    toolBar.marksAction()->trigger();
    EXPECT_FALSE(binding.settings().marks);
    EXPECT_FALSE(series()->isLabelsVisible());
    toolBar.legendAction()->trigger();
    EXPECT_FALSE(binding.chart()->legend()->isVisible());
    // Settings changed from outside the toolbar must come back to its button, which the trigger
    // above had left unchecked.
    binding.setSettings({true, true, BarLayout::SideBySide});
    EXPECT_TRUE(toolBar.marksAction()->isChecked());
    toolBar.setPictureSize(QSize(400, 300));
    toolBar.copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(400, 300));
}

// The chart painted at two sizes without a view, and a screenshot of a
// two-field slice with its marks, kept in the build folder to be looked at.
TEST_F(ChartBindingTest, PaintsAtTheRectangleSizeWithoutAWidgetAndShowsItsMarks)
{
    // Three series give bars of several colours to look for in the pixels.
    slice.setFields(Axis::Columns, {"ANNEE"});
    const QString out = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath());
    for (const QSize& size : {QSize(320, 200), QSize(900, 600)}) {
        // The picture leaves a margin of 20 pixels around the painted rectangle, so that drawing
        // outside it can be noticed.
        QImage picture(size + QSize(40, 40), QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the picture before
            // it is saved and read.
            QPainter painter(&picture);
            binding.paintTo(painter, QRectF(QPointF(20, 20), QSizeF(size)));
        }
        EXPECT_TRUE(picture.save(QDir(out).filePath(QStringLiteral("cube-chart-%1.png").arg(size.width()))));
        // Samples one pixel in four both ways, which is 80 by 50 points at 320 x 200. Only
        // saturated colours count, so black text and grey lines do not pass for bars.
        int coloured = 0;
        for (int x = 20; x < 20 + size.width(); x += 4) {
            for (int y = 20; y < 20 + size.height(); y += 4)
                coloured += QColor(picture.pixel(x, y)).saturation() > 60 ? 1 : 0;
        }
        EXPECT_GT(coloured, 10) << "bars drawn at " << size.width();
        EXPECT_EQ(picture.pixel(5, 5), QColor(Qt::white).rgb());
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new ChartToolBar(binding, &window));
    auto* view = new QChartView(binding.chart(), &window);
    layout->addWidget(view);
    window.resize(900, 560);
    window.show();
    const QImage screenshot = window.grab().toImage();
    EXPECT_TRUE(screenshot.save(QDir(out).filePath("cube-chart.png")));
}

// The texts the chart draws, axis labels and marks, in no order.
QStringList drawnTexts(const QChart& chart)
{
    QStringList texts;
    // Reads the items of the scene, so the chart must already be in one; the test below puts it in
    // a view first.
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (const auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

// The axis and the marks write numbers as the grid does: the cube's decimal
// separator, the measure's decimals, the currency sign.
TEST_F(ChartBindingTest, AxisAndMarksTakeTheMeasureFormatAndTheDecimalSeparator)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QChartView(binding.chart(), &window);
    layout->addWidget(view);
    window.resize(700, 450);
    window.show();
    binding.setMarksVisible(true);
    const struct {
        char separator;
        Aggregate aggregate;
        QStringList axisLabels; // some of them
        QStringList marks;
        QString wrongSeparator;
    } cases[] = {
        {'.', Aggregate::Sum, {"0.00"}, {"15.5", "10"}, ","},
        {',', Aggregate::Sum, {"0,00"}, {"15,5", "10"}, "."},
        {',', Aggregate::Count, {"0"}, {"2", "1"}, ","},
        {'.', Aggregate::Average, {"0.00"}, {"7.75", "5"}, ","},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(1, test.separator) + " " + std::to_string(int(test.aggregate)));
        cube.setDecimalSeparator(QLatin1Char(test.separator));
        cube.load(table);
        slice.setMeasures({{"MONTANT", test.aggregate}});
        // The axes replaced go with the deferred deletions an event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This call alone would leave the deferred deletions pending, and the texts of the old
        // axes would still be found in the scene.
        QApplication::processEvents();
        const QStringList texts = drawnTexts(*binding.chart());
        for (const QString& label : test.axisLabels)
            EXPECT_TRUE(texts.contains(label)) << texts.join(" | ").toStdString();
        for (const QString& mark : test.marks)
            EXPECT_TRUE(texts.contains(mark)) << texts.join(" | ").toStdString();
        for (const QString& text : texts) {
            bool number = false;
            QString(text).remove(test.wrongSeparator).toDouble(&number);
            if (number || text.contains(QRegularExpression(QStringLiteral("^[-0-9.,]+$"))))
                EXPECT_FALSE(text.contains(test.wrongSeparator)) << text.toStdString();
        }
    }
}

} // namespace
