/*
 * Checks the grid's files end to end: layouts and cubes saved and opened again in a second grid,
 * the spreadsheet export read back from its zip parts, and the whole grid painted into a picture.
 * The file choosers are replaced by functions returning a path and the messages are recorded, so
 * no dialog waits for an answer. Saving a cube and exporting run as jobs that a test must wait
 * for, while layouts are written and read at once. Failures are checked from both sides: the error
 * reported, and the grid or earlier file left as it was.
 */
#include "platform/cube/cube_data.h"
#include "platform/cube/cube_file.h"
#include "platform/cube/cube_file_error.h"
#include "platform/cube/layout_error.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/cube/widgets/file_replacement.h"
#include "platform/cube/widgets/file_write_error.h"
#include "platform/cube/widgets/grid_export.h"
#include "platform/cube/widgets/pivot_file_commands.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/cube/widgets/pivot_tool_bar.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/job/job.h"
#include "platform/job/progress.h"
#include "platform/ui/message_service.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/tests/zip_entry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cube;
using xlsx::testing::zipEntry;

namespace {

// Sales by region and town over two years, with a layout that uses every
// section: fields on both axes, a filter, a folded member, grid options and
// chart settings.
class PivotFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("REGION", db::FieldType::String, 20)->setDisplayLabel("Région");
        table.addField("VILLE", db::FieldType::String, 20)->setDisplayLabel("Ville");
        table.addField("ANNEE", db::FieldType::Integer)->setDisplayLabel("Année");
        table.addField("MONTANT", db::FieldType::Decimal)->setPrecision(15, 2);
        table.fieldByName("MONTANT")->setDisplayLabel("Montant");
        table.open();
        add("Nord", "Lille", 2024, "10.00");
        add("Nord", "Lille", 2025, "5.50");
        // A null amount: the town of Arras still has its row, with an empty cell.
        add("Nord", "Arras", 2024, nullptr);
        add("Sud", "Nice", 2024, "2.25");
        add("Sud", "Nice", 2025, "7.75");
        add("Sud", "Pau", 2025, "1.00");
        add("Ouest", "Brest", 2023, "4.00");
        cube.load(table);
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION", "VILLE"});
        slice.setFields(Axis::Columns, {"ANNEE"});
        slice.setMeasures({{"MONTANT", Aggregate::Sum}});
        // Leaves out 2023, the only year of Ouest, so that region disappears from the slice until
        // a test clears the filters.
        slice.setFilter("ANNEE", {2023});
        slice.endUpdate();
        GridOptions options;
        options.emptyText = QStringLiteral("-");
        // A width for the first row header level, stored under the key that the geometry gives to
        // header levels rather than under a data column.
        options.columnWidths.insert(GridGeometry::levelKey(0), 140);
        grid.setOptions(options);
        grid.setChartBinding(&chart);
        // Marks off and stacked bars both differ from what a new binding starts with, so a layout
        // that lost its chart section would show in the comparisons.
        chart.setSettings({false, true, BarLayout::Stacked});
        grid.setLayoutFolder(folder.path());
        grid.setCubeFolder(folder.path());
        grid.setExportFolder(folder.path());
        grid.resize(800, 500);
    }
    void add(const char* region, const char* town, int year, const char* amount)
    {
        table.append();
        table.fieldByName("REGION")->setValue(QString::fromUtf8(region));
        table.fieldByName("VILLE")->setValue(QString::fromUtf8(town));
        table.fieldByName("ANNEE")->setValue(year);
        table.fieldByName("MONTANT")->setValue(amount ? QVariant::fromValue(db::Decimal::fromString(amount))
                                                      : QVariant());
        table.post();
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    // What the slice shows as plain text, cells first and then the row headers with their levels
    // joined by a slash. Two slices with equal lists show the same numbers under the same rows;
    // column headers are not included.
    static QStringList cellTexts(const Slice& slice)
    {
        QStringList texts;
        for (const SliceCell& cell : slice.result().cells)
            texts << cell.text;
        for (const HeaderLine& line : slice.result().rows)
            texts << line.texts.join('/');
        return texts;
    }
    // Temporary files still in the folder, hidden ones included. A finished, failed or cancelled
    // write is expected to leave none.
    QStringList leftoverFiles() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part"));
    }

    // Declared first so that the folder is removed last, after the grid and its file commands are
    // gone.
    QTemporaryDir folder;
    db::MemTable table;
    CubeData cube;
    Slice slice{cube};
    PivotGrid grid{slice};
    ChartBinding chart{slice};
};

// A second grid, with its chart, on other data of the same fields.
struct OtherGrid {
    // Starts with ANNEE on the rows, unlike the fixture's grid, so that finding both grids equal
    // after opening a file proves that the file was applied.
    explicit OtherGrid(db::MemTable& table)
    {
        cube.load(table);
        slice.setFields(Axis::Rows, {"ANNEE"});
        grid.setChartBinding(&chart);
    }
    CubeData cube;
    Slice slice{cube};
    PivotGrid grid{slice};
    ChartBinding chart{slice};
};

TEST_F(PivotFilesTest, TheFileCommandsStandOnTheToolbarAndInTheContextMenu)
{
    PivotToolBar toolBar(grid);
    const QStringList captions{"Enregistrer le schéma...", "Ouvrir un schéma...", "Enregistrer le cube...",
                               "Ouvrir un cube...", "Exporter vers Excel..."};
    for (const QString& caption : captions) {
        // Compares captions and not action pointers, so it does not matter whether the toolbar and
        // the menu share the same actions.
        const auto has = [&](const QList<QAction*>& actions) {
            return std::any_of(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == caption; });
        };
        EXPECT_TRUE(has(toolBar.actions())) << caption.toStdString();
        EXPECT_TRUE(has(grid.contextMenu()->actions())) << caption.toStdString();
    }
}

TEST_F(PivotFilesTest, ALayoutFileOpenedInAnotherGridGivesTheSameState)
{
    QString askedFolder, askedFilter;
    // Records what the command asks for and answers without a dialog. The name has no suffix, and
    // the file is expected as ventes.cubelayout.
    grid.fileCommands()->setSaveFileChooser([&](const QString& folder, const QString& filter) {
        askedFolder = folder;
        askedFilter = filter;
        return path("ventes"); // the suffix is added
    });
    grid.fileCommands()->askSaveLayout();
    EXPECT_EQ(askedFolder, folder.path());
    EXPECT_EQ(askedFilter, QStringLiteral("Schéma d'analyse (*.cubelayout)"));
    ASSERT_TRUE(QFile::exists(path("ventes.cubelayout")));

    OtherGrid other(table);
    other.grid.fileCommands()->openLayout(path("ventes.cubelayout"));
    // Equal layout texts alone could hide a section that was stored but not applied, so the
    // options, the chart's settings and the displayed cells are compared too.
    EXPECT_EQ(other.grid.captureLayout().toText(), grid.captureLayout().toText());
    EXPECT_EQ(other.grid.options(), grid.options());
    EXPECT_EQ(other.chart.settings(), chart.settings());
    EXPECT_EQ(cellTexts(other.slice), cellTexts(slice));
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(PivotFilesTest, ABadLayoutFileLeavesTheGridAsItWasWithAFrenchMessage)
{
    Layout layout = grid.captureLayout();
    // Only the chart's section is wrong; the slice and grid sections can be read. The other grid
    // staying as it was therefore shows that nothing is applied before every section has been
    // accepted.
    layout.chartSettings.insert("bars", "pie");
    QFile bad(path("bad.cubelayout"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(layout.toText().toUtf8());
    bad.close();
    OtherGrid other(table);
    const QString before = other.grid.captureLayout().toText();
    // The direct call throws, while the asking command below turns the same failure into a single
    // message naming the file. Callers of openLayout must handle the exception themselves.
    EXPECT_THROW(other.grid.fileCommands()->openLayout(path("bad.cubelayout")), LayoutError);
    EXPECT_EQ(other.grid.captureLayout().toText(), before);

    ui::MessageRecorder messages;
    other.grid.fileCommands()->setOpenFileChooser(
        [&](const QString&, const QString&) { return path("bad.cubelayout"); });
    other.grid.fileCommands()->askOpenLayout();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().contains(QDir::toNativeSeparators(path("bad.cubelayout"))));
    EXPECT_EQ(other.grid.captureLayout().toText(), before);
}

// The message names the cause in French, whatever the fault of the file.
TEST_F(PivotFilesTest, ABadLayoutFileSaysWhyInFrench)
{
    const QString good = grid.captureLayout().toText();
    QString missingField = good;
    missingField.replace("\"REGION\"", "\"ABSENT\"");
    QString otherVersion = good;
    otherVersion.replace(QStringLiteral("\"version\":%1").arg(Layout::version),
                         QStringLiteral("\"version\":%1").arg(Layout::version + 1));
    // Guards the replacement above: if the version were written in another form, nothing would be
    // replaced and the case would test a good file.
    ASSERT_NE(otherVersion, good);
    Layout filteringAnAbsentField = grid.captureLayout();
    // A field missing from the grid's own section rather than from the slice's must give the same
    // cause.
    filteringAnAbsentField.gridOptions.insert("filterFields", QJsonArray{"ABSENT"});
    const QString badFilter = filteringAnAbsentField.toText();
    const std::pair<QString, QString> cases[] = {
        {missingField, QString::fromUtf8("les données n'ont pas de champ « ABSENT »")},
        {QStringLiteral("pas un schéma"), QString::fromUtf8("ce n'est pas un schéma d'analyse")},
        {otherVersion, QString::fromUtf8("le schéma vient d'une autre version")},
        {badFilter, QString::fromUtf8("les données n'ont pas de champ « ABSENT »")},
    };
    OtherGrid other(table);
    for (const auto& [text, cause] : cases) {
        QFile bad(path("bad.cubelayout"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(text.toUtf8());
        bad.close();
        // A new recorder for each case, so that the count below starts from zero.
        ui::MessageRecorder messages;
        other.grid.fileCommands()->setOpenFileChooser(
            [&](const QString&, const QString&) { return path("bad.cubelayout"); });
        other.grid.fileCommands()->askOpenLayout();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.lastText(),
                  QString::fromUtf8("Le fichier « %1 » n'est pas un schéma d'analyse lisible (%2).")
                      .arg(QDir::toNativeSeparators(path("bad.cubelayout")), cause));
    }
}

TEST_F(PivotFilesTest, ASavedCubeOpensWithoutADatabaseWithTheSameCellsAndLayout)
{
    job::Job* saving = grid.fileCommands()->saveCube(path("ventes.cube"));
    // The job writes the file, so it must have finished before the file is opened.
    saving->waitForFinished();
    ASSERT_TRUE(saving->succeeded()) << saving->errorMessage().toStdString();

    // The second grid starts from a table with no rows and none of the fixture's fields, so
    // whatever it shows after opening comes from the file.
    db::MemTable empty;
    empty.addField("AUTRE", db::FieldType::Integer);
    empty.open();
    OtherGrid other(empty);
    other.grid.fileCommands()->openCube(path("ventes.cube"));
    // The opened cube no longer stands on a data set: its rows live in the cube alone.
    EXPECT_FALSE(other.cube.hasDataSet());
    EXPECT_EQ(other.cube.rowCount(), cube.rowCount());
    EXPECT_EQ(other.grid.captureLayout().toText(), grid.captureLayout().toText());
    EXPECT_EQ(cellTexts(other.slice), cellTexts(slice));
    EXPECT_EQ(other.chart.data().values, chart.data().values);
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(PivotFilesTest, ABrokenCubeFileGivesAnErrorAndLeavesTheGridUnchanged)
{
    job::Job* saving = grid.fileCommands()->saveCube(path("ventes.cube"));
    saving->waitForFinished();
    QFile file(path("ventes.cube"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QByteArray otherVersion = whole;
    // The version is the byte right after the marker, so this changes the version and nothing
    // else.
    otherVersion[CubeFile::marker().size()] = char(CubeFile::version + 1);
    QByteArray otherMarker = whole;
    otherMarker[1] = '?';
    QByteArray wrongLayout = whole;
    // Both names have six letters, so the bytes that follow keep their positions and any length
    // stored in the file remains right. What is refused is the layout, not the shape of the file.
    wrongLayout.replace("\"REGION\"", "\"ABSENT\"");
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut.cube", whole.left(whole.size() / 2)},
        {"version.cube", otherVersion},
        {"marker.cube", otherMarker},
        {"layout.cube", wrongLayout},
    };
    // Shared by the four cases, so a case that changed the grid in part would also be noticed in
    // the cases after it.
    OtherGrid other(table);
    const QString before = other.grid.captureLayout().toText();
    const QStringList cellsBefore = cellTexts(other.slice);
    for (const auto& [name, bytes] : cases) {
        QFile broken(path(name));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(bytes);
        broken.close();
        ui::MessageRecorder messages;
        other.grid.fileCommands()->setOpenFileChooser([&](const QString&, const QString&) { return path(name); });
        other.grid.fileCommands()->askOpenCube();
        ASSERT_EQ(messages.shown.size(), 1) << name;
        EXPECT_EQ(messages.shown.first().kind, ui::MessageKind::Error);
        EXPECT_TRUE(messages.lastText().contains(QDir::toNativeSeparators(path(name)))) << name;
        EXPECT_EQ(other.grid.captureLayout().toText(), before) << name;
        EXPECT_EQ(cellTexts(other.slice), cellsBefore) << name;
        // A file can have good rows and a bad layout, so the cube must still hold the table's rows
        // and not those of the file.
        EXPECT_EQ(other.cube.rowCount(), table.recordCount()) << name;
    }
}

TEST_F(PivotFilesTest, TheExportHasMergedHeadersTotalsAndTypedNumbers)
{
    // Brings 2023 and Ouest back, so the sheet holds all seven rows of the table.
    slice.setFilters({});
    job::Job* exporting = grid.fileCommands()->exportToExcel(path("ventes.xlsx"));
    exporting->waitForFinished();
    ASSERT_TRUE(exporting->succeeded()) << exporting->errorMessage().toStdString();
    // An xlsx file is a zip archive: numbers and merged ranges are in the sheet's part, while
    // texts are in the shared strings and are looked for there.
    const QByteArray sheet = zipEntry(path("ventes.xlsx"), "xl/worksheets/sheet1.xml");
    const QByteArray strings = zipEntry(path("ventes.xlsx"), "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // Rows: a header row, then Nord (Arras, Lille, its subtotal), Ouest (Brest, subtotal), Sud (...), the total.
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A2:A3\"/>")) << "Nord over its two towns";
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A4:B4\"/>")) << "Nord's subtotal across both levels";
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A10:B10\"/>")) << "the total";
    // Two header columns, then 2023, 2024 and 2025 in C to E, put the total column in F. The grand
    // total is 10 + 5.50 + 2.25 + 7.75 + 1 + 4 = 30.50.
    EXPECT_TRUE(sheet.contains("<c r=\"F10\" s=\"4\"><v>30.5</v></c>")) << sheet.constData();
    EXPECT_TRUE(strings.contains(">Total<"));
    EXPECT_TRUE(strings.contains(">Nord<"));
    EXPECT_TRUE(strings.contains(">Région<"));
    // The grand total 30.50 as a number in a cell of its own.
    EXPECT_TRUE(sheet.contains("<v>30.5</v>"));
    EXPECT_TRUE(sheet.contains("<v>15.5</v>")) << "Nord's subtotal";
    // Totals are written as values and not as formulas.
    EXPECT_FALSE(sheet.contains("<f>"));
    const QByteArray styles = zipEntry(path("ventes.xlsx"), "xl/styles.xml");
    // The number is stored as 30.5; this format is what makes the spreadsheet show two decimals.
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(PivotFilesTest, AMemberLongerThanACellIsCutInTheExport)
{
    db::MemTable notes;
    notes.addField("NOTE", db::FieldType::String, 40000);
    notes.addField("N", db::FieldType::Integer);
    notes.open();
    notes.append();
    // Longer than the export accepts in one cell, though the field itself can hold it.
    notes.fieldByName("NOTE")->setValue(QString(40000, QLatin1Char('x')));
    notes.fieldByName("N")->setValue(3);
    notes.post();
    CubeData noteCube;
    noteCube.load(notes);
    Slice noteSlice(noteCube);
    noteSlice.setFields(Axis::Rows, {"NOTE"});
    noteSlice.setMeasures({{"N", Aggregate::Sum}});
    PivotGrid noteGrid(noteSlice);
    job::Job* exporting = noteGrid.fileCommands()->exportToExcel(path("notes.xlsx"));
    exporting->waitForFinished();
    ASSERT_TRUE(exporting->succeeded()) << exporting->errorMessage().toStdString();
    const QByteArray strings = zipEntry(path("notes.xlsx"), "xl/sharedStrings.xml");
    // The two checks need each other: an uncut text would pass the first, since a longer run
    // contains the shorter one, and a missing text would pass the second. Together they fix the
    // cut at exactly the maximum length.
    EXPECT_TRUE(strings.contains(QByteArray(xlsx::Sheet::maximumTextLength, 'x')));
    EXPECT_FALSE(strings.contains(QByteArray(xlsx::Sheet::maximumTextLength + 1, 'x')));
}

// Cancels the work at its second step, from the thread it runs on.
class CancellingProgress : public job::Progress {
public:
    // Once set, the request stays: a first report of 0 leaves it false, a report above 0 sets it,
    // and later reports cannot clear it. A plain bool is enough because the export reports and
    // asks on the same thread.
    void setProgress(qint64 done, qint64) override { m_cancel = m_cancel || done > 0; }
    void setText(const QString&) override {}
    bool cancelRequested() const override { return m_cancel; }

private:
    bool m_cancel = false;
};

class LargeExportTest : public PivotFilesTest {
protected:
    void SetUp() override
    {
        PivotFilesTest::SetUp();
        // Each row has a town of its own, so the grid gets at least 6000 lines, spread over 40
        // regions and the years 2020 to 2025.
        for (int row = 0; row < 6000; ++row) {
            table.append();
            table.fieldByName("REGION")->setValue(QStringLiteral("R%1").arg(row % 40));
            table.fieldByName("VILLE")->setValue(QStringLiteral("V%1").arg(row));
            table.fieldByName("ANNEE")->setValue(2020 + row % 6);
            table.fieldByName("MONTANT")->setValue(QVariant::fromValue(db::Decimal(row * 13, 2)));
            table.post();
        }
        cube.load(table);
        // The filter of the base fixture would otherwise drop the rows of 2023, one in six.
        slice.setFilters({});
    }
    void writeEarlierFile(const QString& name)
    {
        QFile earlier(path(name));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // An unreadable or absent file gives empty bytes, which differ from the earlier text and so
    // fail the comparison.
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(LargeExportTest, AnExportCancelledHalfwayLeavesTheEarlierFileAsItWas)
{
    // With more than two steps of rows, a cancel after the first one falls in the middle of the
    // writing and not after its end.
    ASSERT_GT(grid.geometry().dataRowCount(), 2 * GridExport::rowsPerStep);
    writeEarlierFile("ventes.xlsx");
    CancellingProgress progress;
    EXPECT_THROW(
        {
            FileReplacement replacement(path("ventes.xlsx"));
            GridExport(grid).write(replacement.temporaryPath(), &progress);
            replacement.commit();
        },
        job::Cancelled);
    EXPECT_EQ(contents("ventes.xlsx"), QByteArray("earlier"));
    EXPECT_TRUE(leftoverFiles().isEmpty());

    // Through the job: a cancel asked while it runs, and no file under a new name.
    job::Job* exporting = grid.fileCommands()->exportToExcel(path("nouveau.xlsx"));
    exporting->requestCancel();
    exporting->waitForFinished();
    EXPECT_EQ(exporting->status(), job::Job::Status::Cancelled);
    EXPECT_FALSE(QFile::exists(path("nouveau.xlsx")));
    EXPECT_TRUE(leftoverFiles().isEmpty());
}

TEST_F(LargeExportTest, TheGridStaysUsableWhileALargeExportRuns)
{
    int ticks = 0;
    QTimer timer;
    // An interval of 0 fires on each turn of the event loop, so the ticks measure whether this
    // thread still handles events.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // Keeps -1 if the job never signals its end, which also fails the check below.
    int ticksWhenFinished = -1;
    job::Job* exporting = grid.fileCommands()->exportToExcel(path("grand.xlsx"));
    // The ticks are noted at the moment the export ends, because later ones would prove nothing.
    // An export that held this thread all along would leave 0 here.
    QObject::connect(exporting, &job::Job::finished, [&] { ticksWhenFinished = ticks; });
    timer.start();
    exporting->waitForFinished();
    ASSERT_TRUE(exporting->succeeded()) << exporting->errorMessage().toStdString();
    EXPECT_GT(ticksWhenFinished, 0);
    EXPECT_FALSE(zipEntry(path("grand.xlsx"), "xl/worksheets/sheet1.xml").isEmpty());
}

TEST_F(PivotFilesTest, AFileThatCannotBeWrittenGivesAFrenchErrorNamingIt)
{
    // The folder "absent" is never created, so no file can be opened for writing there.
    const QString unwritable = path("absent/ventes.xlsx");
    ui::MessageRecorder messages;
    grid.fileCommands()->setSaveFileChooser([&](const QString&, const QString&) { return unwritable; });
    grid.fileCommands()->askExport();
    // The command does not return its job, so the jobs are found among its children. The error
    // message is expected only once they have finished.
    for (job::Job* started : grid.fileCommands()->findChildren<job::Job*>())
        started->waitForFinished();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Impossible d'écrire le fichier")));
    EXPECT_TRUE(messages.lastText().contains(QDir::toNativeSeparators(unwritable)));
    grid.fileCommands()->setSaveFileChooser(
        [&](const QString&, const QString&) { return path("absent/v.cubelayout"); });
    // A layout is written at once, so its message is there without waiting for a job.
    grid.fileCommands()->askSaveLayout();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.lastText().contains(QDir::toNativeSeparators(path("absent/v.cubelayout"))));
    // Called directly, saving a layout throws instead of showing a message.
    EXPECT_THROW(grid.fileCommands()->saveLayout(path("absent/w.cubelayout")), FileWriteError);
}

// The grid painted for a report into two rectangles, kept in the build folder to be looked at.
TEST_F(PivotFilesTest, TheGridPaintsScaledDownToARectangleAndCutAtItsBottom)
{
    slice.setFilters({});
    // Measured after the filters are cleared, since the added year and region make the grid
    // larger.
    const QSize full = grid.fullSize();
    const QString out = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath());
    struct Case {
        QSize size;
        const char* name;
    };
    // The small rectangle halves the scale, so the grid would be half its full height, and then
    // keeps only a quarter, cutting the lower half. The large one has twice the room in both
    // directions, and the grid must stay at its own scale.
    const Case cases[] = {{QSize(full.width() / 2, full.height() / 4), "cube-grid-painted-small.png"},
                          {QSize(full.width() * 2, full.height() * 2), "cube-grid-painted-large.png"}};
    for (const Case& test : cases) {
        QImage picture(test.size + QSize(20, 20), QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            // Ends the painting before the picture is saved and its pixels are read.
            QPainter painter(&picture);
            grid.paintTo(painter, QRect(QPoint(10, 10), test.size));
        }
        EXPECT_TRUE(picture.save(QDir(out).filePath(test.name)));
        // Nothing outside the rectangle; the grid never grows past its own size.
        EXPECT_EQ(picture.pixel(5, 5), QColor(Qt::white).rgb());
        EXPECT_EQ(picture.pixel(picture.width() - 5, picture.height() - 5), QColor(Qt::white).rgb());
        // The right edge of what is drawn, margin of 10 included: the rectangle's width for the
        // small case, the grid's full width for the large one.
        const int drawnRight = std::min(test.size.width(), full.width()) + 10;
        // Two pixels inside that edge and two below the top, so within the header, which is never
        // plain white here.
        EXPECT_NE(picture.pixel(drawnRight - 2, 12), QColor(Qt::white).rgb()) << test.name;
        // Applies to the large case only. For a small rectangle of width w the point would be at w
        // + 15, past the limit of w + 10, and so outside the rectangle.
        if (drawnRight + 5 < picture.width() - 10)
            EXPECT_EQ(picture.pixel(drawnRight + 5, 12), QColor(Qt::white).rgb()) << test.name;
    }
}

} // namespace
