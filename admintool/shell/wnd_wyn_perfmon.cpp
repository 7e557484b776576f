/*
 * Builds a child window that samples database information on a timer and shows five measures, each
 * as a trend chart beside four figures: last, maximum, total and average. The constructor builds
 * the rows, zeroes them and starts the timer. Each tick feeds a fresh sample into one shared
 * snapshot, from which the charts and figures are then redrawn. The row index ties everything
 * together: captions and colours, counters and widgets are all looked up by it, so their orders
 * must agree. A free function opens the window or finds the open one, and the placement saved on
 * closing is restored only on a new opening.
 */
#include "admintool/shell/wnd_wyn_perfmon.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/quorix_trend.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_application.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/database_info.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

namespace wyn {

namespace {

struct RowLook {
    const char* label; // a message key when it starts with "lc_"
    QColor chart;
    QColor text;
};

// Indexed by row in the same order as the list in counterOf(); moving an entry in one alone would
// put a caption over another counter's figures.
const RowLook kRowLooks[Twnd_wyn_PerfMon::kRows] = {
    {"Reads from memory buffer cache", Qt::yellow, QColor(0x80, 0x80, 0x00)},
    {"Writes to memory buffer cache", Qt::green, QColor(0x00, 0x80, 0x00)},
    {"Reads from database", Qt::cyan, Qt::blue},
    {"Writes to database", QColor(0, 191, 191), Qt::blue},
    {"lc_MemoryUsage", Qt::magenta, Qt::black},
};

// The index is the item's position in the figures box: 0 last, 1 maximum, 2 total, 3 average. Each
// prefix is six characters long, so the numbers line up in a fixed-pitch font.
const char* const kLineTexts[] = {"Last: %12.0n", " Max: %12.0n", " Tot: %12.0n", " Avg: %12.0n"};
constexpr int kFiguresWidth = 135;

// A line whose text cannot be built is left empty.
QString lineText(int line, qint64 value)
{
    try {
        return formatMessage(QString::fromLatin1(kLineTexts[line]), value);
    } catch (const WynError&) {
        return QString();
    }
}

} // namespace

Twnd_wyn_PerfMon::Twnd_wyn_PerfMon(std::function<db::DatabaseInfo()> sample, QString placementFileName, QWidget* parent)
    : QWidget(parent),
      m_sample(std::move(sample)),
      m_placementFileName(std::move(placementFileName))
{
    setObjectName(QStringLiteral("wnd_wyn_PerfMon"));
    setWindowTitle(lc("lc_PerfMon"));
    m_header = new MdiHeaderBand(this);

    // The layout must be installed before the first buildRow(), which fetches it back through
    // layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_header);
    for (int row = 0; row < kRows; ++row)
        buildRow(row, this);

    m_timer = new QTimer(this);
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    // Needs the finished rows, since it writes to their charts and to the four items of each box.
    reset();
    m_timer->start();
}

void Twnd_wyn_PerfMon::buildRow(int row, QWidget* parent)
{
    const RowLook& look = kRowLooks[row];
    Row& parts = m_rows[row];
    parts.label = new QLabel(parent);
    // The row index, not the "lc_" prefix, decides which caption is translated; the memory caption
    // also takes the installed megabytes as its argument.
    parts.label->setText(row == kMemoryRow ? formatMessage(lc(look.label), installedMemoryMB())
                                           : QString::fromLatin1(look.label));

    parts.chart = new TQuorixTrend(parent);
    parts.chart->setDivisions(200);
    parts.chart->setBackGroundColor(Qt::black);
    parts.chart->setGridStyle(gsXGrid);
    parts.chart->setGridColor(Qt::gray);
    parts.chart->setGridYstep(20);
    parts.chart->setMinVal(0);
    parts.chart->setMaxVal(100);
    parts.chart->setColor(look.chart);
    parts.chart->setStyle(row == kMemoryRow ? tsLine : tsFilled);
    if (row == kMemoryRow)
        parts.chart->setColorBase(Qt::magenta);

    parts.figures = new QListWidget(parent);
    parts.figures->setFixedWidth(kFiguresWidth);
    parts.figures->setSelectionMode(QAbstractItemView::NoSelection);
    parts.figures->setFocusPolicy(Qt::NoFocus);
    // A wide figure is cut at the box's edge rather than elided or hidden behind a scroll bar.
    parts.figures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.figures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.figures->setTextElideMode(Qt::ElideNone);
    // Small enough for "Last: " and twelve characters in the fixed width.
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    parts.figures->setFont(font);
    QPalette palette = parts.figures->palette();
    palette.setColor(QPalette::Base, QColor(239, 233, 224));
    palette.setColor(QPalette::Text, look.text);
    parts.figures->setPalette(palette);
    // The four items are created once here; reset() and showFigures() only replace their text and
    // rely on items 0 to 3 being there.
    for (int line = 0; line < 4; ++line)
        parts.figures->addItem(QString());

    auto* band = new QHBoxLayout;
    band->setContentsMargins(4, 0, 4, 0);
    band->addWidget(parts.chart, 1);
    band->addWidget(parts.figures);
    // The cast holds because the constructor gives the window a QVBoxLayout; another layout type
    // there would break it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(parts.label);
    column->addLayout(band, 1);
}

void Twnd_wyn_PerfMon::reset()
{
    for (Row& row : m_rows) {
        row.chart->Clear();
        row.chart->ClearBase();
        // showFigures() skips a last change of 0, so the zero first seen in that line comes from
        // here.
        for (int line = 0; line < 4; ++line)
            row.figures->item(line)->setText(lineText(line, 0));
    }
    for (int row = 0; row < kRows; ++row) {
        TPerfCounter& counter = counterOf(row);
        counter.Last = counter.Max = counter.Total = counter.Avg = counter.Count = 0;
    }
}

// Returns a reference into the snapshot, so reset() clears the sampled counters themselves and not
// copies. The row must lie within 0 to kRows - 1.
TPerfCounter& Twnd_wyn_PerfMon::counterOf(int row)
{
    TPerfCounter* const counters[kRows] = {&m_snapshot.Fetches, &m_snapshot.Marks, &m_snapshot.Reads,
                                           &m_snapshot.Writes, &m_snapshot.Memory};
    return *counters[row];
}

void Twnd_wyn_PerfMon::tick()
{
    try {
        // If sampling throws, display() is skipped and the charts gain no point for this tick.
        m_snapshot.sample(m_sample());
        display();
    } catch (const db::DatabaseError& error) {
        // A lost connection is told once and leads to Disconnect, which closes
        // the window; another failure: the next tick tries again.
        if (error.connectionLost()) {
            m_timer->stop();
            WynApplication::reportConnectionLoss(error.message());
        }
    } catch (const WynError&) {}
}

// Ranges only widen here, and before the new point is added, so a new peak already fits. With an
// upper bound of 100, a maximum of 80 changes nothing and one of 250 raises the bound to 250; for
// memory, a largest absolute change of 250 gives -250 to 250.
void Twnd_wyn_PerfMon::display()
{
    for (int row = 0; row < kRows; ++row) {
        const TPerfCounter& counter = counterOf(row);
        TQuorixTrend* chart = m_rows[row].chart;
        if (row == kMemoryRow) {
            // Released memory draws below the middle once the range is symmetric.
            if (counter.MaxAbs > 0 && counter.MaxAbs > chart->MaxVal()) {
                chart->setMaxVal(counter.MaxAbs);
                chart->setMinVal(-counter.MaxAbs);
            }
        } else if (counter.Max > 0 && counter.Max > chart->MaxVal()) {
            chart->setMaxVal(counter.Max);
        }
        chart->Add(counter.Last);
        showFigures(row, counter);
    }
}

void Twnd_wyn_PerfMon::showFigures(int row, const TPerfCounter& counter)
{
    QListWidget* box = m_rows[row].figures;
    // The box keeps the last change that was not 0.
    if (counter.Last != 0)
        box->item(0)->setText(lineText(0, counter.Last));
    box->item(1)->setText(lineText(1, counter.Max));
    box->item(2)->setText(lineText(2, counter.Total));
    box->item(3)->setText(lineText(3, counter.Avg));
}

void Twnd_wyn_PerfMon::SetControls()
{
    m_header->takeFromWindow();
}

// Returns 0 when the system reports no usable value, as sysconf() gives -1 on failure. Both
// factors are widened before multiplying, so the product is computed in 64 bits: 4194304 pages of
// 4096 bytes give 16384.
qint64 Twnd_wyn_PerfMon::installedMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return qint64(pages) * qint64(pageSize) / (1024 * 1024);
}

void Twnd_wyn_PerfMon::closeEvent(QCloseEvent* event)
{
    // Closing a widget need not delete it, and a running timer would go on sampling behind a
    // hidden window.
    m_timer->stop();
    // Inside the MDI area the parent is the subwindow, which holds the position and size to save;
    // without a parent the widget is its own frame.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    if (!m_placementFileName.isEmpty()) {
        try {
            WindowPlacement(m_placementFileName, QString::fromLatin1(kPlacementName)).save(frame);
        } catch (const WynError&) {
            // A placement that cannot be written costs only the window's position next time.
        }
    }
    QWidget::closeEvent(event);
}

Twnd_wyn_PerfMon* ShowPerfMon(Twnd_wyn_Main& mainWindow, Tdm_wyn_Main& dataModule)
{
    const QString settings = mainWindow.stores().settingsFileName();
    // The sampler keeps a reference to the data module, which must therefore outlive the window;
    // the settings name is copied.
    const ChildWindowClass monitorClass{&Twnd_wyn_PerfMon::staticMetaObject, [&dataModule, settings] {
                                            return new Twnd_wyn_PerfMon(
                                                [&dataModule] { return dataModule.IBDB->info(); }, settings);
                                        }};
    // Has to be asked before ShowChild(), after which the window would be found in either case. A
    // monitor already open thus keeps the place the user gave it.
    const bool opening = !mainWindow.FindChild(&Twnd_wyn_PerfMon::staticMetaObject, QString(), false);
    auto* window = static_cast<Twnd_wyn_PerfMon*>(
        mainWindow.ShowChild(monitorClass, lc("lc_PerfMon"), Twnd_wyn_PerfMon::kImage, true, false));
    if (!window)
        return nullptr;
    if (QMdiSubWindow* frame = mainWindow.subWindowOf(window); frame && opening)
        WindowPlacement(settings, QString::fromLatin1(Twnd_wyn_PerfMon::kPlacementName)).restore(frame, true);
    window->SetControls();
    return window;
}

} // namespace wyn
