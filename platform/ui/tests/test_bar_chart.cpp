// The bar chart: one category per dataset row and one series per value
// column, drawn again when the dataset's rows change or it closes.

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/bar_chart.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QSet>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

void ensureApplication()
{
    // A second QApplication must not be made while one exists, so an instance that is already
    // there is reused.
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Gives the tests an open table of two rows behind a data source. The source is declared after the
// table and so is destroyed first, while its dataset still exists.
class BarChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        table.addField(QStringLiteral("LIB"), db::FieldType::String, 50);
        table.addField(QStringLiteral("REEL"), db::FieldType::Float);
        table.addField(QStringLiteral("ALLOUE"), db::FieldType::Float);
        table.open();
        addRow(QStringLiteral("Conseil"), 12.5, 20.0);
        // The empty braces make an invalid QVariant, which leaves REEL without a value on this
        // row. That is the case the charts must draw as zero.
        addRow(QStringLiteral("Formation"), {}, 8.0);
        // Appending leaves the cursor on the last row. Going back to the first gives a known
        // position, which a chart reading the rows must leave as it found it.
        table.first();
        source.setDataSet(&table);
    }

    // Field values are set between append and post. The post is what completes the row, and it is
    // also what a connected chart reacts to.
    void addRow(const QString& label, const QVariant& real, const QVariant& planned)
    {
        table.append();
        table.fieldByName(QStringLiteral("LIB"))->setValue(label);
        table.fieldByName(QStringLiteral("REEL"))->setValue(real);
        table.fieldByName(QStringLiteral("ALLOUE"))->setValue(planned);
        table.post();
    }

    // Gives null unless the chart holds exactly one series and it is a horizontal bar one, so
    // callers check for null before using it.
    static QHorizontalBarSeries* barsOf(const ui::BarChart& chart)
    {
        const auto series = chart.chart()->series();
        return series.size() == 1 ? qobject_cast<QHorizontalBarSeries*>(series.first()) : nullptr;
    }

    db::MemTable table;
    db::DataSource source;
};

} // namespace

TEST_F(BarChartTest, EachRowIsACategoryAndEachValueColumnASeriesWithItsNameAndColour)
{
    ui::BarChart chart;
    chart.setLabelField(QStringLiteral("LIB"));
    chart.setSeries({{QStringLiteral("REEL"), QStringLiteral("Tps réel"), QColor(Qt::red)},
                     {QStringLiteral("ALLOUE"), QStringLiteral("Tps alloué"), QColor(Qt::blue)}});
    // Connected last, when the rows are already in the table: the chart has to read what is there
    // and not just wait for a change.
    chart.setDataSource(&source);

    EXPECT_EQ(chart.categories(), QStringList({QStringLiteral("Conseil"), QStringLiteral("Formation")}));
    // An empty value is drawn as no bar, not refused.
    EXPECT_EQ(chart.values(0), std::vector<double>({12.5, 0.0}));
    EXPECT_EQ(chart.values(1), std::vector<double>({20.0, 8.0}));
    QHorizontalBarSeries* bars = barsOf(chart);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets().at(0)->label(), QStringLiteral("Tps réel"));
    EXPECT_EQ(bars->barSets().at(1)->color(), QColor(Qt::blue));
    EXPECT_FALSE(bars->isLabelsVisible());
    EXPECT_TRUE(chart.chart()->title().isEmpty());
    // The current row is where it was.
    EXPECT_EQ(table.recNo(), 1);
}

TEST_F(BarChartTest, TheChartFollowsTheDatasetsRowsAndIsEmptyOnceItCloses)
{
    ui::BarChart chart;
    chart.setLabelField(QStringLiteral("LIB"));
    chart.setSeries({{QStringLiteral("REEL"), QStringLiteral("Tps réel"), {}}});
    chart.setDataSource(&source);

    // The row is posted after the chart was connected, and nothing is called on the chart: the
    // third category must come from the dataset's own notice.
    addRow(QStringLiteral("Visite"), 3.0, 1.0);
    EXPECT_EQ(chart.categories().size(), 3);
    EXPECT_EQ(chart.values(0).back(), 3.0);

    table.close();
    EXPECT_TRUE(chart.categories().isEmpty());
    // Closing empties the bars but keeps the series and its bar set. The assertion stops the test
    // before the next line would go through a null pointer.
    ASSERT_NE(barsOf(chart), nullptr);
    EXPECT_EQ(barsOf(chart)->barSets().at(0)->count(), 0);
}

TEST_F(BarChartTest, AMissingColumnDrawsZeroesRatherThanFailing)
{
    ui::BarChart chart;
    chart.setLabelField(QStringLiteral("ABSENT"));
    chart.setSeries({{QStringLiteral("NOPE"), QStringLiteral("?"), {}}});
    chart.setDataSource(&source);
    // The two rows still count although neither column exists: two blank captions, and a zero for
    // each row.
    EXPECT_EQ(chart.categories(), QStringList({QString(), QString()}));
    EXPECT_EQ(chart.values(0), std::vector<double>({0.0, 0.0}));
}

TEST_F(BarChartTest, NoTwoValueLabelsReadTheSameWhateverTheValuesAndTheWidth)
{
    // Empty, small, fractional and large values, in a narrow and a wide chart.
    for (const double value : {0.0, 0.4, 1.0, 3.0, 12.5, 1234.0})
        for (const int width : {200, 900}) {
            // The same first row is rewritten on each pass, while the second keeps its empty
            // value, so the value under test is the largest one drawn.
            table.first();
            table.edit();
            table.fieldByName(QStringLiteral("REEL"))->setValue(value);
            table.post();
            ui::BarChart chart;
            // Sized before the data arrives, so the axis is worked out for the width being tested.
            chart.resize(width, 300);
            chart.setLabelField(QStringLiteral("LIB"));
            chart.setSeries({{QStringLiteral("REEL"), QStringLiteral("Tps réel"), {}}});
            chart.setDataSource(&source);
            // Bars lie on their side, so the values run along the horizontal axis.
            const auto axes = chart.chart()->axes(Qt::Horizontal);
            ASSERT_EQ(axes.size(), 1);
            const auto* axis = qobject_cast<QValueAxis*>(axes.first());
            ASSERT_NE(axis, nullptr);
            EXPECT_GE(axis->max(), value);
            QStringList labels;
            // Rebuilds the captions from the axis's own format, at evenly spaced ticks from min to
            // max. With five ticks from 0 to 1, a format without decimals would print both 0 and
            // 0.25 as "0", the repeat this test looks for. QValueAxis keeps at least two ticks, so
            // the divisor is not zero.
            for (int tick = 0; tick < axis->tickCount(); ++tick)
                labels << QString::asprintf(axis->labelFormat().toLatin1().constData(),
                                            axis->min() + tick * (axis->max() - axis->min()) / (axis->tickCount() - 1));
            EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
                << value << " " << width << ": " << labels.join(QLatin1Char(' ')).toStdString();
        }
}
