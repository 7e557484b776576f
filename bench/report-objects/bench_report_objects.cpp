// Prepares 200 pages, each with a cross-tab of 50 x 20 cells and 40 EAN-13
// barcodes, and the same 200 pages with as many plain memos in place of
// the cross-tab, exports both to PDF and prints pages per second.
// Targets on the reference machine: those of bench/report, above 100
// pages/s preparing and 50 exporting.

#include "bench/common/quick_mode.h"
#include "platform/db/memtable.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int pageCount = bench::sized(200, 2);
// The two sizes are shared by fill, which writes 50 x 20 = 1000 cell records, and by pagesOf,
// which lays out the memo variant on the same grid, so that the two reports stay comparable.
constexpr int crossRows = 50;
constexpr int crossColumns = 20;
constexpr int barcodesPerPage = 40;

void fill(db::MemTable& pages, db::MemTable& cells)
{
    pages.addField(QStringLiteral("ID"), db::FieldType::Integer);
    pages.addField(QStringLiteral("CODE"), db::FieldType::String, 13);
    pages.open();
    for (int page = 1; page <= pageCount; ++page) {
        pages.append();
        pages.fieldByName(QStringLiteral("ID"))->setValue(page);
        // Six fixed digits and the page number padded to six make twelve, the count an EAN-13
        // carries before its check digit: page 7 gives 400638000007.
        pages.fieldByName(QStringLiteral("CODE"))
            ->setValue(QStringLiteral("400638%1").arg(page, 6, 10, QLatin1Char('0')));
        pages.post();
    }
    cells.addField(QStringLiteral("LIGNE"), db::FieldType::String, 20);
    cells.addField(QStringLiteral("COLONNE"), db::FieldType::Integer);
    cells.addField(QStringLiteral("VALEUR"), db::FieldType::Float);
    cells.open();
    for (int row = 0; row < crossRows; ++row)
        for (int column = 0; column < crossColumns; ++column) {
            cells.append();
            // The padding to two digits makes the text order of the labels agree with the row
            // order; without it "Exploitation 10" would sort before "Exploitation 2".
            cells.fieldByName(QStringLiteral("LIGNE"))
                ->setValue(QStringLiteral("Exploitation %1").arg(row, 2, 10, QLatin1Char('0')));
            cells.fieldByName(QStringLiteral("COLONNE"))->setValue(column + 1);
            // The same formula gives the memo texts in pagesOf. Row 2, column 3 holds 2 * 1.5 + 3
            // = 6, under column number 4, as COLONNE counts from 1.
            cells.fieldByName(QStringLiteral("VALEUR"))->setValue(row * 1.5 + column);
            cells.post();
        }
}

// The small font is set here for the cross-tab, the memos and the barcodes alike; the cross-tab's
// headers have a font of their own, set in pagesOf.
report::ReportObject object(report::ObjectKind kind, double left, double top, double width, double height)
{
    report::ReportObject result;
    result.kind = kind;
    result.left = left;
    result.top = top;
    result.width = width;
    result.height = height;
    result.font.size = 6;
    return result;
}

report::ReportTemplate pagesOf(bool crossTabs)
{
    using namespace report;
    ReportBand band;
    band.kind = BandKind::MasterData;
    band.name = QStringLiteral("MasterData1");
    // Leaves room for the lowest barcode row, which ends at 720 + 3 * 70 + 60 = 990.
    band.height = 1000;
    // Must be the name under which run publishes the table, as must QCellule below.
    band.dataSetName = QStringLiteral("QPage");
    // One master record makes one page, so the records of QPage set the length of the report.
    band.startNewPage = true;
    if (crossTabs) {
        ReportObject cross = object(ObjectKind::CrossTab, 0, 0, 700, 700);
        cross.name = QStringLiteral("Cross1");
        cross.dataSetName = QStringLiteral("QCellule");
        cross.crossTab.rowFields = {QStringLiteral("LIGNE")};
        cross.crossTab.columnFields = {QStringLiteral("COLONNE")};
        cross.crossTab.cellFields = {QStringLiteral("VALEUR")};
        cross.crossTab.showRowTotal = cross.crossTab.showColumnTotal = false;
        cross.crossTab.headerFont.size = 6;
        band.objects.push_back(cross);
    } else {
        // The bounds are inclusive to stand in for the header row and column of the cross-tab: 51
        // x 21 = 1071 memos, 693 wide and 612 high, inside the 700 x 700 it takes.
        for (int row = 0; row <= crossRows; ++row)
            for (int column = 0; column <= crossColumns; ++column) {
                ReportObject memo = object(ObjectKind::Memo, column * 33, row * 12, 33, 12);
                memo.text = QStringLiteral("%1").arg(row * 1.5 + column);
                band.objects.push_back(memo);
            }
    }
    for (int i = 0; i < barcodesPerPage; ++i) {
        // Four rows of ten below the grid. Barcode 37 is in column 7 of row 3, at left 490 and top
        // 720 + 210 = 930.
        ReportObject code = object(ObjectKind::Barcode, (i % 10) * 70, 720 + (i / 10) * 70, 68, 60);
        code.name = QStringLiteral("BarCode%1").arg(i);
        code.barcode.barType = QStringLiteral("bcCodeEAN13");
        code.barcode.expression = QStringLiteral("QPage.\"CODE\"");
        code.barcode.zoom = 0.6;
        band.objects.push_back(code);
    }
    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.bands.push_back(band);
    ReportTemplate result;
    result.pages.push_back(page);
    return result;
}

void run(const char* name, bool crossTabs, db::MemTable& pages, db::MemTable& cells, const QString& folder)
{
    report::Report report;
    report.setTemplate(pagesOf(crossTabs));
    // The report is given pointers to tables that main owns; they outlive it, since it is local to
    // this function.
    report.publishDataSet(QStringLiteral("QPage"), &pages);
    report.publishDataSet(QStringLiteral("QCellule"), &cells);
    QElapsedTimer timer;
    timer.start();
    report.prepare();
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;
    const int prepared = report.preparedReport().pageCount();
    timer.restart();
    // The name doubles as the file name, so it must differ between runs to keep both PDFs, and
    // must not contain a slash.
    report::PdfExporter().exportToFile(report.preparedReport(), QDir(folder).filePath(QLatin1String(name) + ".pdf"));
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-28s %d pages: prepare %.1f pages/s (target > 100), PDF %.1f pages/s (target > 50)%s\n", name,
                prepared, prepared / prepareSeconds, prepared / exportSeconds,
                report.warnings().isEmpty() ? "" : " [warnings]");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QTemporaryDir folder;
    db::MemTable pages;
    db::MemTable cells;
    // Filled once, outside the timings, and shared by both runs.
    fill(pages, cells);
    run("plain memos + barcodes", false, pages, cells, folder.path());
    run("cross-tab 50x20 + barcodes", true, pages, cells, folder.path());
    return 0;
}
