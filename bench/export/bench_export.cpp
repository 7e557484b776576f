// Exports a list of 100,000 rows of 20 columns (texts, integers, amounts,
// dates) to xlsx and to CSV, as "Exporter la liste..." does (reading the rows
// as displayed, then writing), and writes the same values with a bare
// libxlsxwriter loop in the same run. Targets: the xlsx export takes no more
// than 1/0.7 of the raw loop's time, the CSV export under 1 s.

#include "bench/common/quick_mode.h"
#include "core/framework/UListExportTable.h"
#include "core/framework/UListExportWriters.h"
#include "core/framework/UListExportXlsx.h"
#include "platform/db/decimal.h"
#include "platform/db/memtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

const int kRows = bench::sized(100000, 1000);
constexpr int kColumns = 20;

// The types repeat every four columns, so 20 columns hold five of each; column 6 is a Decimal. The
// switch in fill() follows the same cycle and must keep matching it.
db::FieldType typeOf(int column)
{
    switch (column % 4) {
    case 0: return db::FieldType::String;
    case 1: return db::FieldType::Integer;
    case 2: return db::FieldType::Decimal;
    default: return db::FieldType::Date;
    }
}

// Defines the fields first, then opens the table and adds the rows, each one between append() and
// post().
void fill(db::MemTable& table)
{
    for (int column = 0; column < kColumns; ++column) {
        db::Field* field = table.addField(QStringLiteral("C%1").arg(column), typeOf(column), 40);
        if (typeOf(column) == db::FieldType::Decimal)
            field->setPrecision(15, 2);
    }
    table.open();
    const QDate start(2020, 1, 1);
    for (int row = 0; row < kRows; ++row) {
        table.append();
        for (int column = 0; column < kColumns; ++column) {
            db::Field* field = table.field(column);
            switch (column % 4) {
            case 0: field->setValue(QStringLiteral("Hélène %1-%2").arg(row).arg(column)); break;
            // Every integer is distinct: row 99,999, column 17 gives 99,999 * 20 + 17 = 1,999,997,
            // well within an int.
            case 1: field->setValue(row * kColumns + column); break;
            // Built from text, so row 12 is exactly 12.25 and never passes through a binary
            // floating-point number.
            case 2: field->setValue(QVariant::fromValue(db::Decimal::fromString(QString::number(row) + ".25"))); break;
            // The remainder keeps the dates within 3,000 days, from 2020-01-01 to 2028-03-18,
            // however many rows there are.
            default: field->setValue(start.addDays((row + column) % 3000)); break;
            }
        }
        table.post();
    }
    // Adding rows leaves the cursor on the last one, so it is moved back to the start.
    table.first();
}

// The same cells through libxlsxwriter alone: the floor of any xlsx export.
void rawLoop(const TListExportTable& table, const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // A workbook stores a date as a plain number of days; without this format the cells would show
    // that number.
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    // The titles take row 0, which is why the data below is written at row + 1.
    for (int column = 0; column < table.columns.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), table.columns[column].title.toUtf8().constData(), nullptr);
    for (int row = 0; row < table.rows.size(); ++row) {
        const QVector<TListExportCell>& cells = table.rows[row];
        for (int column = 0; column < cells.size(); ++column) {
            const TListExportCell& cell = cells[column];
            // The type of the value decides the cell: a double becomes a number, a QDate a date,
            // and everything else, null values included, is written as its displayed text.
            if (cell.value.typeId() == QMetaType::Double) {
                worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column), cell.value.toDouble(), nullptr);
            } else if (cell.value.typeId() == QMetaType::QDate) {
                const QDate day = cell.value.toDate();
                lxw_datetime moment{day.year(), day.month(), day.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(row + 1), lxw_col_t(column), &moment, date);
            } else {
                worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column), cell.text.toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // Closing is what assembles and writes the file, and it frees the workbook with its sheet and
    // format. It therefore belongs inside the measured time.
    workbook_close(workbook);
}

// Only reads the clock; the caller restarts the timer before each measurement.
double seconds(QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    db::MemTable rows;
    fill(rows);

    QElapsedTimer timer;
    timer.start();
    // This table is kept for rawLoop(), whose time then holds the writing alone. The two exports
    // below read the rows again, because reading is part of what they measure.
    const TListExportTable table = TListExportTable::read(rows, QStringLiteral("Bench"), nullptr);
    const double reading = seconds(timer);

    timer.restart();
    TListExportXlsx::write(TListExportTable::read(rows, QStringLiteral("Bench"), nullptr),
                           folder.filePath(QStringLiteral("export.xlsx")), nullptr);
    const double xlsxExport = seconds(timer);

    timer.restart();
    rawLoop(table, folder.filePath(QStringLiteral("raw.xlsx")));
    const double raw = seconds(timer);

    // The inner block closes the file before the clock is read, so flushing the CSV to disk is
    // included.
    timer.restart();
    {
        const QByteArray csv =
            TListExportWriters::csv(TListExportTable::read(rows, QStringLiteral("Bench"), nullptr), u';');
        QFile file(folder.filePath(QStringLiteral("export.csv")));
        file.open(QIODevice::WriteOnly);
        file.write(csv);
    }
    const double csvExport = seconds(timer);

    std::printf("%d rows x %d columns\n", kRows, kColumns);
    std::printf("reading the rows as displayed: %.3f s\n", reading);
    std::printf("xlsx export (read + write):    %.3f s\n", xlsxExport);
    std::printf("raw libxlsxwriter loop:        %.3f s\n", raw);
    // Higher is better: a raw loop of 0.70 s against an export of 1.00 s gives 0.70. The export's
    // side includes reading the rows, the raw side doesn't.
    std::printf("raw / export:                  %.2f (target 0.70 or better)\n", raw / xlsxExport);
    std::printf("CSV export (read + write):     %.3f s (target under 1 s)\n", csvExport);
    return 0;
}
