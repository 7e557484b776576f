/*
 * Checks that a cube written by CubeFile reads back unchanged and that damaged bytes raise
 * CubeFileError. The fixture builds a cube and a slice with a layout, and saved() writes the store
 * and the layout text into memory, where tests cut, extend or overwrite the bytes. Reopening takes
 * three steps in order: read the contents, load the store into a new CubeData, then apply the
 * layout text to a slice over it.
 */
#include "platform/cube/cube_file.h"
#include "platform/cube/cube_file_error.h"
#include "platform/cube/fuzz/layout_fuzz_cube.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace cube;

namespace {

class CubeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillLayoutFuzzTable(table);
        table.append();
        table.post(); // a row of nulls: every field gets its null member
        data.load(table);
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION", "JOUR:month"});
        slice.setFields(Axis::Columns, {"ACTIF"});
        slice.setMeasures({{"MONTANT", Aggregate::Sum}, {"TAUX", Aggregate::Max}});
        slice.setFilters({{"ANNEE", {2025}}});
        slice.endUpdate();
    }
    QByteArray saved() const
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CubeFile::write(buffer, data.store(), Layout::capture(slice).toText());
        return buffer.data();
    }
    // Puts the cell texts first and the row headers after them, so one list comparison covers both
    // values and line order.
    static QStringList cellTexts(const Slice& slice)
    {
        QStringList texts;
        for (const SliceCell& cell : slice.result().cells)
            texts << cell.text;
        for (const HeaderLine& line : slice.result().rows)
            texts << line.texts.join('/');
        return texts;
    }

    // The order of declaration matters: the slice refers to the data, so it must be built after it
    // and destroyed before it.
    db::MemTable table;
    CubeData data;
    Slice slice{data};
};

TEST_F(CubeFileTest, ASavedCubeReopensWithoutItsDatasetWithTheSameCellsAndLayout)
{
    const CubeFile::Contents contents = CubeFile::read(saved());
    CubeData reopened;
    reopened.load(contents.store);
    Slice other(reopened);
    Layout::fromText(contents.layoutText).applyTo(other);
    // A store carries values but no dataset, so the reopened cube follows none.
    EXPECT_FALSE(reopened.hasDataSet());
    // The counts are asserted, not just expected, because the loops below use them as bounds for
    // both cubes.
    ASSERT_EQ(reopened.fieldCount(), data.fieldCount());
    for (int field = 0; field < data.fieldCount(); ++field) {
        EXPECT_EQ(reopened.field(field).key, data.field(field).key);
        EXPECT_EQ(reopened.field(field).caption, data.field(field).caption);
        EXPECT_EQ(reopened.field(field).kind, data.field(field).kind);
        EXPECT_EQ(reopened.field(field).scale, data.field(field).scale);
        ASSERT_EQ(reopened.memberCount(field), data.memberCount(field));
        for (int code = 0; code < data.memberCount(field); ++code)
            EXPECT_EQ(reopened.memberValue(field, code), data.memberValue(field, code));
    }
    EXPECT_EQ(reopened.rowCount(), data.rowCount());
    EXPECT_EQ(Layout::capture(other).toText(), Layout::capture(slice).toText());
    EXPECT_EQ(cellTexts(other), cellTexts(slice));
}

TEST_F(CubeFileTest, EveryCutOfTheFileIsRefused)
{
    const QByteArray whole = saved();
    // Tries each length from zero to one byte short. The extra byte below must be refused too, so
    // the reader has to end exactly at the end of the file.
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_THROW(CubeFile::read(whole.left(size)), CubeFileError) << "cut at " << size;
    EXPECT_THROW(CubeFile::read(whole + 'x'), CubeFileError);
}

TEST_F(CubeFileTest, AnotherVersionAWrongMarkerAndValuesOutOfBoundsAreRefused)
{
    const QByteArray whole = saved();
    const qsizetype afterMarker = CubeFile::marker().size();
    // Overwrites four bytes in a copy, little-endian like the file's own numbers, and leaves the
    // whole file intact for the next case.
    const auto withNumber = [&](qsizetype offset, quint32 value) {
        QByteArray bytes = whole;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray otherMarker = whole;
    otherMarker[0] = 'X';
    QByteArray lastCode = whole;
    // Counted back from the end: the layout text in UTF-8, its four-byte length, then the last
    // four bytes of the codes. With a text of 300 bytes the offset is the file size minus 308.
    const qsizetype lastCodeOffset = whole.size() - 4 - Layout::capture(slice).toText().toUtf8().size() - 4;
    qToLittleEndian(quint32(1000), lastCode.data() + lastCodeOffset);
    // Nothing in the file would bound such rows: the reader must refuse them, not allocate them.
    QByteArray rowsWithoutFields = whole.left(afterMarker + 4);
    for (quint32 number : {0u, 1u << 30, 0u}) { // no field, a billion rows, an empty layout text
        char raw[4];
        qToLittleEndian(number, raw);
        rowsWithoutFields.append(raw, 4);
    }
    // Four-byte numbers follow the marker: the version, the field count at +4 and the row count at
    // +8. Patching one at a time leaves the rest valid, so each refusal has a single cause.
    const Case cases[] = {
        {"a layout text", Layout::capture(slice).toText().toUtf8()},
        {"another marker", otherMarker},
        {"another version", withNumber(afterMarker, CubeFile::version + 1)},
        {"too many fields", withNumber(afterMarker + 4, CubeFile::maximumFields + 1)},
        {"more fields than the file holds", withNumber(afterMarker + 4, 500)},
        {"more rows than the file holds", withNumber(afterMarker + 8, 1u << 30)},
        {"a code beyond the members", lastCode},
        {"rows without any field", rowsWithoutFields},
    };
    for (const Case& test : cases)
        EXPECT_THROW(CubeFile::read(test.bytes), CubeFileError) << test.what;
}

// Damaged bytes anywhere either give a readable cube or raise; never more.
TEST_F(CubeFileTest, FlippedBytesNeverCrashTheReader)
{
    const QByteArray whole = saved();
    for (qsizetype offset = 0; offset < whole.size(); ++offset) {
        // Each byte in turn becomes 0, 0x7f and 0xff, which pushes counts, lengths and codes to
        // low and high values.
        for (char value : {char(0), char(0x7f), char(0xff)}) {
            QByteArray bytes = whole;
            bytes[offset] = value;
            // Only CubeFileError is an accepted outcome; an exception of another type escapes and
            // fails the test. Bytes that still read must also load and take a layout.
            try {
                const CubeFile::Contents contents = CubeFile::read(bytes);
                CubeData reopened;
                reopened.load(contents.store);
                Slice other(reopened);
                applyFuzzedLayout(other, contents.layoutText);
            } catch (const CubeFileError&) {}
        }
    }
}

TEST_F(CubeFileTest, TheFuzzSeedsReplay)
{
    const QDir seeds(QStringLiteral(TAMRO_CUBE_FUZZ_SEEDS));
    const QStringList files = seeds.entryList({QStringLiteral("*.cube")}, QDir::Files);
    // Without this check an empty folder would let the loop pass with nothing replayed.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Seeds are valid files, so reading alone must succeed before the complete opening is
        // tried.
        EXPECT_NO_THROW(CubeFile::read(bytes)) << name.toStdString();
        EXPECT_TRUE(openFuzzedCube(bytes)) << name.toStdString();
    }
}

} // namespace
