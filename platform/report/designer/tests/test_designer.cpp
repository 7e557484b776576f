/*
 * Drives a whole designer window as a user would, with synthetic mouse, wheel and key events sent
 * to the canvas, and checks the result in the document. Points start in band coordinates, are
 * mapped through the scene to view pixels and sent to the viewport; the gesture ends as an edit on
 * the document, whose undo stack shows whether it counted as one step. The zoom of 1 set by the
 * fixture matters here, as the pixel distances of a drag are compared directly with template
 * units. The remaining tests cover the clipboard, messages, stored settings, pages and a
 * screenshot.
 */
#include "platform/os/qt_settings_store.h"
#include "platform/report/designer/design_band_item.h"
#include "platform/report/designer/design_object_item.h"
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/design_view.h"
#include "platform/report/designer/designer.h"
#include "platform/report/designer/tests/designer_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <iostream>

using namespace report;
using report::test::designerDataPath;
using report::test::designMemo;
using report::test::twoBandTemplate;

namespace {

// Turns the grid size, which the designer holds in centimetres, into template units.
constexpr double kCm = DesignDocument::unitsPerCentimetre;

class DesignerTest : public ::testing::Test {
protected:
    // Installs the recorder before any action, so questions and errors are answered by the test
    // and no dialog blocks it. The window is shown and its events processed before a test maps a
    // point, since the mapping depends on the final layout and scroll position.
    DesignerTest()
    {
        designer.resize(900, 700);
        designer.setMessageHook([this](ui::MessageKind kind, const QString& text, ui::MessageButtons buttons) {
            return recorder.show(kind, text, buttons);
        });
        designer.document().setTemplate(twoBandTemplate());
        designer.show();
        designer.setZoom(1);
        QApplication::processEvents();
    }

    // Reads the document's rectangle, measured from the band's corner. The name must exist, as the
    // result of find is dereferenced directly.
    QRectF rectOf(const QString& name) { return designer.document().rectOf(*designer.document().find(name)); }
    // Where a point of the page (template units from the paper's corner) is in the view.
    QPoint viewPoint(QPointF page) { return designer.view()->mapFromScene(page); }
    // Converts a point measured from a band's corner on the first page into the page coordinates
    // that viewPoint expects.
    QPointF pointOnBand(int band, QPointF onBand) { return designer.scene(0)->bandItem(band)->mapToScene(onBand); }
    // Sends one event straight to the viewport. The argument buttons is what is held after the
    // event, so a release passes none; the button that caused it is the left one, except for
    // moves, which have no cause.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* viewport = designer.view()->viewport();
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    // A drag with the left button through steps mouse moves.
    void drag(QPoint from, QPoint to, int steps = 20)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Multiplying before dividing makes the last move fall exactly on the end point: with 95
        // pixels in 20 steps, the first move is at 5 (4.75 rounded) and the last at 95.
        for (int step = 1; step <= steps; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * step / steps, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // Declared before the designer, whose message hook refers to it, so it is destroyed after it.
    ui::MessageRecorder recorder;
    Designer designer;
};

} // namespace

TEST_F(DesignerTest, ADragOfTwentyMovesIsOneUndoStep)
{
    const QRectF before = rectOf(QStringLiteral("Nom"));
    const QPoint start = viewPoint(pointOnBand(1, QPointF(50, 10)));
    drag(start, start + QPoint(95, 38));
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    const QRectF after = rectOf(QStringLiteral("Nom"));
    // Snapped to the grid of 0.25 cm.
    const double grid = 0.25 * kCm;
    // Nom starts at 0, so its new position is the drag distance rounded to the nearest grid line.
    EXPECT_NEAR(after.left(), std::round(95 / grid) * grid, 1e-6);
    EXPECT_NEAR(after.top(), std::round(38 / grid) * grid, 1e-6);
    EXPECT_EQ(after.size(), before.size());
    designer.document().undoStack().undo();
    EXPECT_EQ(rectOf(QStringLiteral("Nom")), before);
    EXPECT_EQ(designer.scene(0)->itemNamed(QStringLiteral("Nom"))->bandRect(), before);
}

TEST_F(DesignerTest, AnObjectDraggedOntoAnotherBandGoesToIt)
{
    const QPoint start = viewPoint(pointOnBand(1, QPointF(50, 10)));
    // The pointer grabs Nom 10 below its top, so releasing it at 50 in the title band puts the top
    // near 40.
    const QPoint onTitle = viewPoint(pointOnBand(0, QPointF(50, 40 + 10)));
    drag(start, onTitle);
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    const auto location = designer.document().find(QStringLiteral("Nom"));
    ASSERT_TRUE(location);
    EXPECT_EQ(location->container, (DesignContainer{0, 0}));
    EXPECT_NEAR(rectOf(QStringLiteral("Nom")).top(), 40, 0.25 * kCm);
    // The canvas item has to change its parent too, because its position is relative to the band.
    EXPECT_EQ(designer.scene(0)->itemNamed(QStringLiteral("Nom"))->parentItem(), designer.scene(0)->bandItem(0));
    designer.document().undoStack().undo();
    EXPECT_EQ(designer.document().reportTemplate(), twoBandTemplate());
}

TEST_F(DesignerTest, KeyboardAndSnapMoveAndResizeBySteps)
{
    const double grid = 0.25 * kCm;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QRectF expected;
    };
    const QRectF start(0, 0, 300, 20);
    // Plain arrows move by a grid step, with Ctrl by one unit, and with Shift they change the size
    // instead. Each case is undone below, so all start from the same rectangle.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, start.translated(grid, 0)},
        {Qt::Key_Down, Qt::NoModifier, start.translated(0, grid)},
        {Qt::Key_Left, Qt::ControlModifier, start.translated(-1, 0)},
        {Qt::Key_Up, Qt::ControlModifier, start.translated(0, -1)},
        {Qt::Key_Right, Qt::ShiftModifier, start.adjusted(0, 0, grid, 0)},
        {Qt::Key_Down, Qt::ShiftModifier, start.adjusted(0, 0, 0, grid)},
    };
    designer.document().setSelection({QStringLiteral("Nom")});
    for (const Case& test : cases) {
        SCOPED_TRACE(QTest::toString(test.key));
        QTest::keyClick(designer.view(), test.key, test.modifiers);
        EXPECT_EQ(rectOf(QStringLiteral("Nom")), test.expected);
        designer.document().undoStack().undo();
        EXPECT_EQ(rectOf(QStringLiteral("Nom")), start);
    }

    // A drop near a guide lands on it, before the grid; without snap, where it is dropped.
    const double guide = designer.scene(0)->printableOrigin().x() + 200;
    designer.addGuide(Qt::Vertical, guide);
    const QPoint from = viewPoint(pointOnBand(1, QPointF(50, 10)));
    // The drag ends at 197, three units short of the guide, and is drawn to 200.
    drag(from, from + QPoint(197, 0));
    EXPECT_DOUBLE_EQ(rectOf(QStringLiteral("Nom")).left(), 200);
    designer.document().undoStack().undo();
    designer.deleteGuides();
    designer.setSnapToGrid(false);
    drag(from, from + QPoint(197, 0));
    EXPECT_DOUBLE_EQ(rectOf(QStringLiteral("Nom")).left(), 197);
}

TEST_F(DesignerTest, ClickAndShiftClickAndRubberBandSelect)
{
    designer.document().insertObject({0, 1}, designMemo(QStringLiteral("Prenom"), 320, 0, 100, 20));
    const QPoint nom = viewPoint(pointOnBand(1, QPointF(20, 10)));
    const QPoint prenom = viewPoint(pointOnBand(1, QPointF(340, 10)));
    mouse(QEvent::MouseButtonPress, nom, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, nom, Qt::NoButton);
    EXPECT_EQ(designer.document().selection(), QStringList({"Nom"}));
    mouse(QEvent::MouseButtonPress, prenom, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, prenom, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(designer.document().selection().size(), 2);
    EXPECT_EQ(designer.document().undoStack().count(), 1); // selecting changes nothing

    // A rubber band from the empty paper around the title's memo.
    const QPoint outside = viewPoint(pointOnBand(0, QPointF(-20, -5)));
    // The rectangle runs from beyond the band's upper left corner to (420, 40) and so encloses
    // Titre, which ends at 400 by 30; the data band lies lower and is not reached.
    const QPoint across = viewPoint(pointOnBand(0, QPointF(420, 40)));
    drag(outside, across, 5);
    EXPECT_EQ(designer.document().selection(), QStringList({"Titre"}));
    EXPECT_EQ(designer.document().undoStack().count(), 1);

    designer.selectAll();
    EXPECT_EQ(designer.document().selection().size(), 3);
}

TEST_F(DesignerTest, PaletteToolPlacesANewObjectByAClickOrADrawnRectangle)
{
    designer.setInsertTool(ObjectKind::Memo);
    const QPoint click = viewPoint(pointOnBand(1, QPointF(330, 5)));
    mouse(QEvent::MouseButtonPress, click, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, click, Qt::NoButton);
    ASSERT_TRUE(designer.document().find(QStringLiteral("Memo1")));
    const double grid = 0.25 * kCm;
    EXPECT_EQ(rectOf(QStringLiteral("Memo1")).size(), DesignPageScene::defaultSize(ObjectKind::Memo));
    EXPECT_NEAR(rectOf(QStringLiteral("Memo1")).left(), std::round(330 / grid) * grid, 1e-6);
    EXPECT_EQ(designer.document().selection(), QStringList({"Memo1"}));
    EXPECT_FALSE(designer.scene(0)->insertTool()); // one object per choice of the tool

    designer.setInsertTool(ObjectKind::Shape);
    // Both corners lie on grid lines, so snapping leaves the drawn rectangle as it is.
    drag(viewPoint(pointOnBand(0, QPointF(0, 0))), viewPoint(pointOnBand(0, QPointF(4 * grid, 2 * grid))), 4);
    EXPECT_EQ(rectOf(QStringLiteral("Shape1")), QRectF(0, 0, 4 * grid, 2 * grid));
    EXPECT_EQ(designer.document().undoStack().count(), 2);
}

TEST_F(DesignerTest, AGroupMovesAndResizesAsOne)
{
    designer.document().insertObject({0, 1}, designMemo(QStringLiteral("Prenom"), 300, 0, 100, 20));
    designer.document().setSelection({QStringLiteral("Nom"), QStringLiteral("Prenom")});
    designer.group();
    designer.document().setSelection({});
    // A click on one selects both; a drag moves both.
    const QPoint nom = viewPoint(pointOnBand(1, QPointF(20, 10)));
    drag(nom, nom + QPoint(0, 19), 5);
    EXPECT_EQ(designer.document().selection().size(), 2);
    const double grid = 0.25 * kCm;
    // A drag of 19 is nearest to two grid steps, and both tops must show the same shift.
    EXPECT_NEAR(rectOf(QStringLiteral("Prenom")).top(), 2 * grid, 1e-6);
    EXPECT_NEAR(rectOf(QStringLiteral("Nom")).top(), 2 * grid, 1e-6);
    // Prenom's corner handle dragged from 400 to 800 makes it five times as wide; Nom follows.
    const QPoint handle = viewPoint(pointOnBand(1, QPointF(400, 2 * grid + 20)));
    const int before = designer.document().undoStack().count();
    designer.setSnapToGrid(false);
    drag(handle, viewPoint(pointOnBand(1, QPointF(800, 2 * grid + 20))), 5);
    EXPECT_EQ(designer.document().undoStack().count(), before + 1);
    EXPECT_NEAR(rectOf(QStringLiteral("Prenom")).right(), 800, 1.5);
    // Both widths grow by 500 / 100 = 5, taking Nom from 300 to about 1500. The tolerance is wider
    // because an error of one unit in Prenom's width counts threefold in Nom's.
    EXPECT_NEAR(rectOf(QStringLiteral("Nom")).width(), 300 * (500.0 / 100.0), 8);
}

TEST_F(DesignerTest, BandHeightFollowsItsLowerEdge)
{
    const double bandBottom = 60;
    const QPoint edge = viewPoint(pointOnBand(0, QPointF(200, bandBottom)));
    drag(edge, edge + QPoint(0, 38), 10);
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    const ReportPage& page = designer.document().reportTemplate().pages[0];
    const double grid = 0.25 * kCm;
    // The edge is snapped, not the distance: 60 + 38 = 98 is rounded to the grid.
    EXPECT_NEAR(page.bands[0].height, std::round(98 / grid) * grid, 1e-6);
    EXPECT_NEAR(page.bands[1].top, 110 + page.bands[0].height - 60, 1e-6);
    EXPECT_NEAR(designer.scene(0)->bandItem(1)->pos().y(), designer.scene(0)->printableOrigin().y() + page.bands[1].top,
                1e-6);
}

TEST_F(DesignerTest, NewDataBandAsksForItsDataset)
{
    QStringList offered;
    // Stands in for the question to the user: it receives the dataset names of the template and
    // returns the chosen one, or nothing to cancel.
    designer.setDataSetChooser([&](const QStringList& dataSets) -> std::optional<QString> {
        offered = dataSets;
        return QStringLiteral("QSuivi");
    });
    EXPECT_EQ(designer.insertBand(BandKind::MasterData), QStringLiteral("MasterData2"));
    EXPECT_EQ(offered, QStringList({"QSuivi"}));
    const ReportBand& band = designer.document().reportTemplate().pages[0].bands.back();
    EXPECT_EQ(band.dataSetName, QStringLiteral("QSuivi"));
    EXPECT_EQ(designer.scene(0)->bandItem(2)->caption(), QStringLiteral("MasterData2: QSuivi"));
    designer.setDataSetChooser([](const QStringList&) { return std::nullopt; });
    // Without a choice no band is made and the returned name is empty.
    EXPECT_TRUE(designer.insertBand(BandKind::DetailData).isEmpty());
    // A page footer takes no dataset, so the chooser that cancels does not stop it.
    EXPECT_EQ(designer.insertBand(BandKind::PageFooter), QStringLiteral("PageFooter1"));
}

TEST_F(DesignerTest, CopiedObjectsPasteInAnotherDesignerWithNewNamesAndShiftWhenRepeated)
{
    designer.document().setSelection({QStringLiteral("Nom")});
    designer.copy();
    EXPECT_TRUE(
        QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-tamro-report-fragment")));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1String("TfrxMemoView")));

    Designer other;
    other.document().setTemplate(twoBandTemplate());
    other.document().setSelection({QStringLiteral("Nom")}); // pasted onto the band of the selection
    // Nom is taken in this report, so the copies get new names, and the repeated paste moves one
    // grid step further right and down.
    other.paste();
    other.paste();
    const auto& objects = other.document().reportTemplate().pages[0].bands[1].objects;
    ASSERT_EQ(objects.size(), 3u);
    const double grid = 0.25 * kCm;
    EXPECT_EQ(objects[1].name, QStringLiteral("Memo1"));
    EXPECT_EQ(objects[2].name, QStringLiteral("Memo2"));
    EXPECT_EQ(objects[1].text, objects[0].text);
    EXPECT_EQ(QPointF(objects[1].left, objects[1].top), QPointF(grid, grid));
    EXPECT_EQ(QPointF(objects[2].left, objects[2].top), QPointF(2 * grid, 2 * grid));
    EXPECT_EQ(other.document().reportTemplate().queries.size(), 1u); // the datasets are not copied
    EXPECT_EQ(other.document().selection(), QStringList({"Memo2"}));

    // Into an empty report, at the same place and under the same name.
    Designer empty;
    // Provides the band that receives the paste; nothing in this report uses the name Nom.
    empty.insertBand(BandKind::ReportTitle);
    empty.paste();
    const auto& pasted = empty.document().reportTemplate().pages[0].bands[0].objects;
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].name, QStringLiteral("Nom"));
    EXPECT_EQ(QPointF(pasted[0].left, pasted[0].top), QPointF(0, 0));
}

TEST_F(DesignerTest, UnknownObjectIsDrawnAndCutAndPastedWhole)
{
    ASSERT_TRUE(designer.open(designerDataPath(QStringLiteral("opaque_parts.fr3"))));
    EXPECT_NE(designer.scene(0)->itemNamed(QStringLiteral("Chart1")), nullptr);
    designer.document().setSelection({QStringLiteral("Chart1")});
    designer.cut();
    EXPECT_FALSE(designer.document().find(QStringLiteral("Chart1")));
    EXPECT_EQ(designer.scene(0)->itemNamed(QStringLiteral("Chart1")), nullptr);
    designer.paste();
    const OpaqueElement* chart = designer.document().opaqueElement(QStringLiteral("Chart1"));
    ASSERT_NE(chart, nullptr);
    // The raw XML has to come back with its inner series item, not just the element's name and
    // frame.
    EXPECT_TRUE(chart->xml.contains(QLatin1String("TfrxSeriesItem")));
}

TEST_F(DesignerTest, FileErrorsGoThroughTheMessageHook)
{
    EXPECT_FALSE(designer.open(QStringLiteral("/nulle/part.fr3")));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Fichier \"/nulle/part.fr3\" inexistant"));
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(designer.document().reportTemplate(), twoBandTemplate()); // the template under edit stays

    // Closing a modified template asks; "Annuler" keeps it open and unchanged.
    designer.document().moveObjects({QStringLiteral("Nom")}, QPointF(5, 0), QStringLiteral("Déplacer"));
    recorder.answers = {ui::MessageAnswer::Cancel};
    EXPECT_FALSE(designer.queryClose());
    EXPECT_TRUE(designer.document().isModified());
    // Answering No gives up the changes, so the window may close.
    recorder.answers = {ui::MessageAnswer::No};
    EXPECT_TRUE(designer.queryClose());
}

TEST_F(DesignerTest, GridSettingsAreKeptInTheHostsStore)
{
    QTemporaryDir folder;
    {
        os::QtSettingsStore store(folder.filePath(QStringLiteral("designer.ini")));
        designer.setSettingsStore(&store);
        EXPECT_DOUBLE_EQ(designer.gridSize(), 0.25);
        designer.setGridSize(0.5);
        designer.setSnapToGrid(false);
        designer.saveLayout();
        EXPECT_FALSE(store.readString(QStringLiteral("ReportDesigner/Layout")).isEmpty());
        // The fixture's designer outlives this store, so it has to let go of it before the block
        // ends.
        designer.setSettingsStore(nullptr);
        // Writes the values to the file, from which the second store reads them.
        store.flush();
    }
    os::QtSettingsStore store(folder.filePath(QStringLiteral("designer.ini")));
    Designer next;
    // A new designer on a new store can know these values only from the file.
    next.setSettingsStore(&store);
    EXPECT_DOUBLE_EQ(next.gridSize(), 0.5);
    EXPECT_FALSE(next.snapToGrid());
    // The setting is kept in centimetres, the scene's rules in template units.
    EXPECT_DOUBLE_EQ(next.scene(0)->snapRules().gridSize, 0.5 * kCm);
}

TEST_F(DesignerTest, ZoomStaysBetweenAQuarterAndFourTimes)
{
    // Requested zoom, then the zoom expected: 0.1 is raised to 0.25 and 8 lowered to 4, while the
    // limits themselves pass.
    const double cases[][2] = {{0.1, 0.25}, {0.25, 0.25}, {1.5, 1.5}, {4, 4}, {8, 4}};
    for (const auto& test : cases) {
        designer.setZoom(test[0]);
        EXPECT_DOUBLE_EQ(designer.zoom(), test[1]);
        EXPECT_DOUBLE_EQ(designer.view()->transform().m11(), test[1]);
    }
}

TEST_F(DesignerTest, CtrlAndTheWheelZoomAndAGuideIsDraggedOutOfARuler)
{
    QWidget* viewport = designer.view()->viewport();
    const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
    // An angle of 120 is one notch of a usual wheel; it takes the zoom from 1 to 1.25.
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_DOUBLE_EQ(designer.zoom(), 1.25);
    // Back to one pixel per unit before the guide's position is compared.
    designer.setZoom(1);

    // From the left ruler into the canvas: a vertical guide where it was let go.
    auto* ruler = designer.findChildren<QWidget*>().value(0);
    for (QWidget* candidate : designer.findChildren<QWidget*>())
        if (QString::fromLatin1(candidate->metaObject()->className()) == QLatin1String("report::DesignRuler")
            && candidate->width() < candidate->height())
            ruler = candidate;
    const QPoint target = viewPoint(QPointF(150, 200));
    const QPointF global = viewport->mapToGlobal(QPointF(target));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), ruler->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ruler, &press);
    // The release goes to the ruler although it happens over the canvas, as Qt keeps sending
    // events to the widget that was pressed. Its local position is therefore mapped from the
    // global one.
    QMouseEvent release(QEvent::MouseButtonRelease, ruler->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(ruler, &release);
    ASSERT_EQ(designer.scene(0)->snapRules().verticalGuides.size(), 1);
    EXPECT_NEAR(designer.scene(0)->snapRules().verticalGuides[0], 150, 1);
    designer.setGuidesVisible(false);
    EXPECT_FALSE(designer.guidesVisible());
    designer.deleteGuides();
    EXPECT_TRUE(designer.scene(0)->snapRules().verticalGuides.isEmpty());
    designer.setRulersVisible(false);
    EXPECT_FALSE(designer.rulersVisible());
}

TEST_F(DesignerTest, PagesAreTabs)
{
    designer.newPage();
    EXPECT_EQ(designer.pageTabs()->count(), 3); // the pages, then "Code"
    EXPECT_EQ(designer.currentPage(), 1);
    EXPECT_EQ(designer.view()->scene(), designer.scene(1));
    // Selecting an object of another page shows that page.
    designer.document().setSelection({QStringLiteral("Nom")});
    EXPECT_EQ(designer.currentPage(), 0);
    designer.setCurrentPage(1);
    // Deletes the added page, which leaves the first page and Code.
    designer.deletePage();
    EXPECT_EQ(designer.pageTabs()->count(), 2);
    designer.document().undoStack().undo();
    EXPECT_EQ(designer.pageTabs()->tabText(1), QStringLiteral("Page2"));
}

TEST_F(DesignerTest, ScreenshotOfTheCanvasWithRulersAndAGuide)
{
    designer.addGuide(Qt::Vertical, designer.scene(0)->printableOrigin().x() + 4 * kCm);
    designer.addGuide(Qt::Horizontal, 100);
    designer.document().setSelection({QStringLiteral("Nom")});
    QApplication::processEvents();
    const QImage shot = designer.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture goes to the folder named by the variable when it is set, otherwise to the
    // temporary folder.
    const QString path = QDir(qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()))
                             .filePath(QStringLiteral("report-designer.png"));
    EXPECT_TRUE(shot.save(path));
    std::cout << "designer screenshot: " << path.toStdString() << std::endl;
    // The guide's blue and the memo's text show on the canvas.
    int guidePixels = 0;
    int darkPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // Each comparison adds 0 or 1. The limits are loose, because smoothing and the
            // platform's style blur the exact colours.
            guidePixels += pixel.blue() > 200 && pixel.red() < 120;
            darkPixels += pixel.lightness() < 60;
        }
    EXPECT_GT(guidePixels, 100);
    EXPECT_GT(darkPixels, 100);
}
