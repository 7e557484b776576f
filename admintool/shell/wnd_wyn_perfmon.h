#pragma once
// "Performance Monitor": five activity counters of the connected database,
// sampled once a second and drawn as scrolling charts with their figures. The
// counters are those of the data module's own attachment, so the sample stays
// on the GUI thread where that attachment is used: one short information
// request per tick, and the timer does not pile up ticks behind a slow answer.

#include "admintool/server/perf_snapshot.h"
#include "admintool/shell/child_window.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QListWidget;
class QTimer;

namespace db {
struct DatabaseInfo;
}

namespace wyn {

class MdiHeaderBand;
class TQuorixTrend;
class Tdm_wyn_Main;
class Twnd_wyn_Main;

class Twnd_wyn_PerfMon : public QWidget, public IChildControls, public IConnectionBound {
    Q_OBJECT
public:
    static constexpr int kRows = 5;
    static constexpr int kMemoryRow = 4;
    static constexpr int kImage = 38;
    static constexpr int kIntervalMs = 1000;
    // The placement's fixed section: the window's own name is made new at every opening.
    static constexpr const char* kPlacementName = "wnd_wyn_PerfMon";

    // sample: the database's counters now; raises when they cannot be read.
    // placementFileName: WYN.ini, where closing stores the frame's placement; empty: nothing stored.
    explicit Twnd_wyn_PerfMon(std::function<db::DatabaseInfo()> sample, QString placementFileName = {},
                              QWidget* parent = nullptr);

    QLabel* label(int row) const { return m_rows[row].label; }
    TQuorixTrend* chart(int row) const { return m_rows[row].chart; }
    QListWidget* figures(int row) const { return m_rows[row].figures; }
    MdiHeaderBand* header() const { return m_header; }
    QTimer* timer() const { return m_timer; }
    const TPerfSnapShot& snapshot() const { return m_snapshot; }

    // One sample and one display update; an error waits for the next tick.
    void tick();

    void SetControls() override;
    Answer disconnecting() override { return Close; }

    // Physical memory of this computer in megabytes.
    static qint64 installedMemoryMB();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        QLabel* label = nullptr;
        TQuorixTrend* chart = nullptr;
        QListWidget* figures = nullptr;
    };
    void buildRow(int row, QWidget* parent);
    void reset();
    void display();
    void showFigures(int row, const TPerfCounter& counter);
    TPerfCounter& counterOf(int row);

    std::function<db::DatabaseInfo()> m_sample;
    QString m_placementFileName;
    MdiHeaderBand* m_header;
    QTimer* m_timer;
    std::array<Row, kRows> m_rows;
    TPerfSnapShot m_snapshot;
};

// Opens the one monitor, or brings it forward; maximised without a stored placement.
Twnd_wyn_PerfMon* ShowPerfMon(Twnd_wyn_Main& mainWindow, Tdm_wyn_Main& dataModule);

} // namespace wyn
