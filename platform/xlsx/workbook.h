#pragma once
// A spreadsheet file being written: its sheets and the formats its cells
// share. Nothing reaches the disk before close(); a workbook destroyed
// without close() leaves no file behind. In constant-memory mode each row
// goes to a temporary file as soon as the next one starts, so that a long
// list does not grow the memory: rows are then written in order, and merged
// ranges are not written.

#include "platform/xlsx/cell_format.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_format;

namespace xlsx {

class Sheet;

class Workbook {
public:
    static constexpr int maximumSheetNameLength = 31;

    enum class Memory { Whole, Constant };

    // Raises XlsxError when the workbook cannot be made.
    explicit Workbook(const QString& path, Memory memory = Memory::Whole);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString path() const { return m_path; }
    // The name is cut to what a sheet name holds and cleared of the characters it refuses.
    Sheet& addSheet(const QString& name);
    // Writes the file; raises XlsxError when it cannot be written.
    void close();

    // The spreadsheet format for a description, made once.
    lxw_format* format(const CellFormat& description);

    static QString sheetName(const QString& name);

private:
    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<std::pair<CellFormat, lxw_format*>> m_formats;
};

} // namespace xlsx
