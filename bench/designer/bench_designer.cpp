// Opens a generated template of 2,000 memos on 10 pages in the report
// designer and shows it, then drags a selection of 200 of them across a page
// with the mouse, timing each move with its repaint.
// Targets on the reference machine: shown in under 500 ms; a move repainted
// in under 16 ms (median).
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_designer

#include "bench/common/quick_mode.h"
#include "platform/report/designer/design_band_item.h"
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/design_view.h"
#include "platform/report/designer/designer.h"
#include "platform/report/fr3_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Pages times two bands times kObjectsPerBand gives the memo count: 10 pages make 2,000 memos and
// 1 page makes 200. The drag uses page 0 alone, so it moves 200 memos with either value.
const int kPages = bench::sized(10, 1);
constexpr int kObjectsPerBand = 100;

// Each name carries its page, band and index, counted from 0, so main can build the selection's
// names without searching the template. A change to the memo names here must be made there too.
report::ReportTemplate generatedTemplate()
{
    using namespace report;
    ReportTemplate result;
    for (int p = 0; p < kPages; ++p) {
        ReportPage page;
        page.name = QStringLiteral("Page%1").arg(p + 1);
        for (int b = 0; b < 2; ++b) {
            ReportBand band;
            band.kind = b == 0 ? BandKind::PageHeader : BandKind::MasterData;
            band.name = QStringLiteral("Band%1_%2").arg(p).arg(b);
            // The first band covers 20 to 520 and the second 540 to 1040, so the two never
            // overlap.
            band.top = 20 + b * 520;
            band.height = 500;
            for (int i = 0; i < kObjectsPerBand; ++i) {
                ReportObject memo;
                memo.name = QStringLiteral("Memo%1_%2_%3").arg(p).arg(b).arg(i);
                // Ten columns 70 apart and ten rows 48 apart keep the 66 by 40 memos from
                // touching: memo 37 sits at left 490, top 144. The last row ends at 472, inside
                // the band's 500.
                memo.left = (i % 10) * 70;
                memo.top = (i / 10) * 48;
                memo.width = 66;
                memo.height = 40;
                memo.text = QStringLiteral("[QSuivi.\"CHAMP_%1\"]").arg(i);
                memo.frame.sides = ReportFrame::All;
                band.objects.push_back(memo);
            }
            page.bands.push_back(band);
        }
        result.pages.push_back(page);
    }
    return result;
}

// Delivers the event synchronously, so its handling is finished on return and can be timed. A move
// names no button as its cause; the buttons still held travel in the separate argument, which is
// why a drag passes LeftButton there and the release passes NoButton.
void mouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grand.fr3"));
    report::Fr3Writer().writeFile(generatedTemplate(), path);

    report::Designer designer;
    designer.resize(1200, 900);
    designer.show();
    // Handles the events of showing the empty window first, so that their cost stays out of the
    // opening time.
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    designer.open(path);
    // repaint() paints before it returns, where update() would only queue the work past the end of
    // the measurement.
    designer.view()->viewport()->repaint();
    const double openMs = timer.nsecsElapsed() / 1e6;
    std::printf("open and show %d objects on %d pages: %.1f ms (target < 500)\n", kPages * 2 * kObjectsPerBand, kPages,
                openMs);

    QStringList selection;
    for (int i = 0; i < kObjectsPerBand; ++i)
        for (int b = 0; b < 2; ++b)
            selection << QStringLiteral("Memo0_%1_%2").arg(b).arg(i);
    designer.document().setSelection(selection);
    QWidget* viewport = designer.view()->viewport();
    report::DesignPageScene* scene = designer.scene(0);
    // The point goes from band item to scene to viewport coordinates, which mouse() expects. In
    // template units (20, 20) lies inside the second band's first memo, which is part of the
    // selection.
    const QPoint start = designer.view()->mapFromScene(scene->bandItem(1)->mapToScene(QPointF(20, 20)));
    mouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<double> moves;
    // Offsets are counted from the press point, not from the previous move. Step 60 reaches (300,
    // 120), exactly where the button is released, so the drop adds no further distance.
    for (int step = 1; step <= 60; ++step) {
        timer.restart();
        mouse(viewport, QEvent::MouseMove, start + QPoint(step * 5, step * 2), Qt::LeftButton);
        viewport->repaint();
        moves.push_back(timer.nsecsElapsed() / 1e6);
    }
    timer.restart();
    mouse(viewport, QEvent::MouseButtonRelease, start + QPoint(300, 120), Qt::NoButton);
    const double commitMs = timer.nsecsElapsed() / 1e6;
    // Ascending order puts the slowest move last. With 60 samples the median printed is element
    // 30, the upper of the two middle ones.
    std::sort(moves.begin(), moves.end());
    std::printf("drag of %lld objects: median move and repaint %.2f ms (target < 16), slowest %.2f ms; "
                "drop as one undo step %.1f ms (%d step)\n",
                qsizetype(selection.size()), moves[moves.size() / 2], moves.back(), commitMs,
                designer.document().undoStack().count());
    return 0;
}
