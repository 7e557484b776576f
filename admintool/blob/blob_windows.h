#pragma once
// The BLOB windows as the table window's Data page opens them: the BLOB
// editor, and Compress and Decompress BLOBs on an attachment of their own.

#include "admintool/blob/compression_run.h"

#include <QString>

#include <functional>

class QWidget;

namespace wyn {

class TTableData;
class Twnd_wyn_Main;

class BlobWindows {
public:
    // The active connection the runs attach to; false when none.
    using ConnectionSource = std::function<bool(TCompressionRun::Target& target)>;

    // Fills the BLOB editor, Compress and Decompress hooks of the table
    // windows; call once at start, before the first table window opens.
    static void installTableHooks(Twnd_wyn_Main& mainWindow);
    static void installTableHooks(ConnectionSource connection);
    // The editor on the column of the data set's current row, modal; its
    // placement is kept in the tool's settings file when there is one.
    static void ShowBLOBEditor(TTableData& data, const QString& fieldName, QWidget* owner);
};

} // namespace wyn
