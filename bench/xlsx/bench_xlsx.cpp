// Writes the Excel export dialog's workbook for 100,000 rows of 15 columns
// (texts, integers, amounts, dates) read from a MemTable, without groups and
// with two grouping fields, and the same cells through a plain
// libxlsxwriter loop in constant memory, in the same run. Prints rows per
// second and the memory the writing adds at its peak, at a quarter and at
// the full size. Targets: at least 0.7 of the plain loop's rate, and a peak
// that does not grow with the rows, with and without groups.

#include "bench/common/quick_mode.h"
#include "modules/analysis/ExportXlsWorkbook.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

const int kRows = bench::sized(100000, 2000);
constexpr int kColumns = 15;

db::FieldType typeOf(int column)
{
    switch (column % 4) {
    case 0: return db::FieldType::String;
    case 1: return db::FieldType::Integer;
    case 2: return db::FieldType::Float;
    default: return db::FieldType::Date;
    }
}

void fill(db::MemTable& table, int rows)
{
    for (int column = 0; column < kColumns; ++column)
        table.addField(QStringLiteral("C%1").arg(column), typeOf(column), 40);
    table.open();
    table.disableControls();
    const QDate start(2020, 1, 1);
    for (int row = 0; row < rows; ++row) {
        table.append();
        for (int column = 0; column < kColumns; ++column) {
            db::Field* field = table.field(column);
            switch (column % 4) {
            case 0:
                // The first two text columns change every 1,000 and every 50 rows: the groups.
                if (column == 0)
                    field->setValue(QStringLiteral("Région %1").arg(row / 1000));
                else if (column == 4)
                    field->setValue(QStringLiteral("Commune %1").arg(row / 50));
                else
                    field->setValue(QStringLiteral("Hélène %1-%2").arg(row).arg(column));
                break;
            case 1: field->setValue(row * kColumns + column); break;
            case 2: field->setValue(row + 0.25); break;
            default: field->setValue(start.addDays((row + column) % 3000)); break;
            }
        }
        table.post();
    }
    table.enableControls();
    table.first();
}

// The plain loop: the same cells in constant memory, one number format for the dates.
void plainLoop(const TExportXlsRows& rows, const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    for (int column = 0; column < rows.table.columns.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), rows.table.columns[column].title.toUtf8().constData(),
                               nullptr);
    for (int row = 0; row < rows.table.rows.size(); ++row) {
        const QVector<TListExportCell>& cells = rows.table.rows[row];
        for (int column = 0; column < cells.size(); ++column) {
            const TListExportCell& cell = cells[column];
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
    workbook_close(workbook);
}

// The process's resident memory in kB: now, and its peak since the last reset.
long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Run {
    double seconds;
    long addedKb; // the peak above the memory before the writing
};

template <class Write>
Run measure(Write write)
{
    resetPeak();
    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    write();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return {seconds, statusKb("VmHWM:") - before};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    std::printf("%d rows x %d columns\n", kRows, kColumns);
    for (const int rowCount : {kRows / 4, kRows}) {
        db::MemTable table;
        fill(table, rowCount);
        const TExportXlsRows plain = TExportXlsRows::read(table, {}, nullptr);
        const TExportXlsRows grouped = TExportXlsRows::read(table, {table.field(0), table.field(4)}, nullptr);
        TExportXlsOptions options;
        options.sheetName = QStringLiteral("Bench");
        const Run raw = measure([&] { plainLoop(plain, folder.filePath(QStringLiteral("plain.xlsx"))); });
        const Run flat = measure(
            [&] { TExportXlsWorkbook::write(plain, options, folder.filePath(QStringLiteral("flat.xlsx")), nullptr); });
        const Run groups = measure([&] {
            TExportXlsWorkbook::write(grouped, options, folder.filePath(QStringLiteral("groups.xlsx")), nullptr);
        });
        std::printf("%d rows:\n", rowCount);
        std::printf("  plain libxlsxwriter loop: %9.0f rows/s, peak +%ld KB\n", rowCount / raw.seconds, raw.addedKb);
        std::printf("  export without groups:    %9.0f rows/s, peak +%ld KB, %.2f of the loop (target 0.70)\n",
                    rowCount / flat.seconds, flat.addedKb, raw.seconds / flat.seconds);
        std::printf("  export with two groups:   %9.0f rows/s, peak +%ld KB, %.2f of the loop (target 0.70)\n",
                    rowCount / groups.seconds, groups.addedKb, raw.seconds / groups.seconds);
    }
    std::printf("the peaks should not grow from the quarter to the full size\n");
    return 0;
}
