/*
 * Checks that a slice's layout survives the trip through text and that a refused text changes
 * nothing. The fixture gives a slice fields, measures, filters, totals, a sort and a collapsed
 * member; tests capture it, write it with toText(), read it with fromText() and apply it to a
 * slice over the same data. The captured text also serves to compare two whole states at once.
 */
#include "platform/cube/fuzz/layout_fuzz_cube.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace cube;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillLayoutFuzzTable(table);
        data.load(table);
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION", "JOUR:month"});
        slice.setFields(Axis::Columns, {"ANNEE"});
        slice.setMeasures({{"MONTANT", Aggregate::Sum}, {"TAUX", Aggregate::Average}});
        // The values cover a boolean, a date and a null, each of which must come back from the
        // text with its type.
        slice.setFilters({{"ACTIF", {false}}, {"JOUR", {QDate(2024, 2, 10), QVariant()}}});
        slice.setTotals(Axis::Columns, false);
        // Sorts the rows by measure 1, the average of TAUX, in descending order.
        slice.setSort(Axis::Rows, {true, 1, true});
        slice.setCollapsed(Axis::Rows, {QString("Nord")}, true);
        slice.endUpdate();
    }
    static QString read(const QString& name)
    {
        QFile file(QStringLiteral(TAMRO_CUBE_LAYOUT_CORPUS "/") + name);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    db::MemTable table;
    CubeData data;
    Slice slice{data};
};

TEST_F(LayoutTest, SaveThenLoadGivesAnEqualState)
{
    Layout layout = Layout::capture(slice);
    // These two settings belong to the layout and not to the slice, so they are set here by hand
    // and compared on the loaded layout.
    layout.gridOptions = QJsonObject{{"columnWidth", 80}};
    layout.chartSettings = QJsonObject{{"kind", "bars"}};
    const QString text = layout.toText();
    EXPECT_TRUE(text.startsWith(R"({"chart":)") || text.contains(R"("format":"cube-layout")"));
    // Line breaks and other control characters are not printable, so this also keeps the text on
    // one line.
    for (QChar character : text)
        EXPECT_TRUE(character.isPrint()) << text.toStdString();

    Slice other(data);
    const Layout loaded = Layout::fromText(text);
    loaded.applyTo(other);
    EXPECT_EQ(other.fields(Axis::Rows), slice.fields(Axis::Rows));
    EXPECT_EQ(other.fields(Axis::Columns), slice.fields(Axis::Columns));
    EXPECT_EQ(other.measures(), slice.measures());
    EXPECT_EQ(other.filters(), slice.filters());
    EXPECT_EQ(other.sort(Axis::Rows), slice.sort(Axis::Rows));
    EXPECT_EQ(other.collapsed(Axis::Rows), slice.collapsed(Axis::Rows));
    EXPECT_FALSE(other.totals(Axis::Columns));
    EXPECT_EQ(loaded.gridOptions, layout.gridOptions);
    EXPECT_EQ(loaded.chartSettings, layout.chartSettings);
    EXPECT_EQ(Layout::capture(other).toText(), Layout::capture(slice).toText());
}

TEST_F(LayoutTest, RefusedTextsThrowAndLeaveTheSliceUnchanged)
{
    // The text stays well formed and only names a field the data does not have.
    QString missingField = Layout::capture(slice).toText();
    missingField.replace("\"REGION\"", "\"ABSENT\"");
    const QString texts[] = {
        read("corrupt.json"),
        read("other-version.json"),
        read("other-format.txt"), // the platform component's own slice schema
        missingField,
        read("bad-bounds.json"),
        read("huge-number.json"),
        QString(),
    };
    const QString before = Layout::capture(slice).toText();
    for (const QString& text : texts) {
        // Reading and applying are tried together, since a text may be refused at either step. The
        // comparison after each one shows that no part of it was applied.
        EXPECT_THROW(Layout::fromText(text).applyTo(slice), LayoutError) << text.toStdString();
        EXPECT_EQ(Layout::capture(slice).toText(), before);
    }
}

TEST_F(LayoutTest, TheFuzzCorpusReplays)
{
    const QDir corpus(QStringLiteral(TAMRO_CUBE_LAYOUT_CORPUS));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        Slice fresh(data);
        // Files that the test above expects to be refused are in this folder too, so a true result
        // includes an orderly refusal.
        EXPECT_TRUE(applyFuzzedLayout(fresh, read(name))) << name.toStdString();
    }
    Slice fresh(data);
    // The loop would accept refusals alone, so one complete layout must be seen to take effect.
    Layout::fromText(read("full.json")).applyTo(fresh);
    EXPECT_EQ(fresh.fields(Axis::Rows), (QStringList{"REGION", "JOUR:month"}));
}

} // namespace
