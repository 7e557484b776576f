#pragma once
// Compress BLOBs and Decompress BLOBs of the table window's Data page: the
// question, the page's pending edits settled, its data set closed and its
// controls off while the work runs on an attachment of its own, the progress
// in the window's status panels, Stop in a progress dialog, and at the end the
// data set opened again on the GUI thread and the information box.

#include "admintool/blob/column_compression.h"

#include <QString>
#include <QStringList>

namespace wyn {

class TTableDataPage;

class TCompressionRun {
public:
    struct Target {
        QString databaseName;
        QStringList params;
    };

    // False when nothing ran (the answer was No, or the pending edits could not be written).
    static bool run(TTableDataPage& page, const QString& objectName, TColumnCompression::Direction direction,
                    const Target& target);
};

} // namespace wyn
