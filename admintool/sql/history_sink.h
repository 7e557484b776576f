#pragma once
// Where the SQL editor's run sends the statements it ran successfully: the
// window's history (or the driver's file). runEnded() tells the sink that a
// run is over, so that it can write its file once instead of per statement.

#include <QString>

namespace wyn {

class THistorySink {
public:
    virtual ~THistorySink() = default;
    // AText: the statement as run; AET: execution time in milliseconds; AR: rows.
    virtual void UpdateHistory(const QString& AText, qint64 AET, qint64 AR) = 0;
    virtual void runEnded() {}
};

} // namespace wyn
