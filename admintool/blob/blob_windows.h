#pragma once
// The BLOB windows as the table window's Data page opens them.

#include <QString>

class QWidget;

namespace wyn {

class TTableData;

class BlobWindows {
public:
    // Fills the BLOB editor, Compress and Decompress hooks of the table
    // windows; call once at start, before the first table window opens.
    static void installTableHooks();
    // The editor on the column of the data set's current row, modal; its
    // placement is kept in the tool's settings file when there is one.
    static void ShowBLOBEditor(TTableData& data, const QString& fieldName, QWidget* owner);
};

} // namespace wyn
