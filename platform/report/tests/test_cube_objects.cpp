// The cube grid and chart objects: read and written back with their
// attributes, and printed from the picture a window publishes under their
// name, drawn once on the GUI thread as the preparation starts.

#include "platform/report/drawing_picture.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report.h"
#include "platform/report/thread_prepare_job.h"
#include "report_test_support.h"

#include <QImage>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace report;
using namespace report::test;

// Grille names its picture with Source, while ChartCube has no Source. Tag is there to see that an
// attribute without a meaning for the engine is kept. Both objects fit within the title's height
// of 400.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxReportTitle Name="Title" Top="0" Height="400" Width="718">
      <TfrxCubeGridView Name="Grille" Left="10" Top="5" Width="300" Height="200" Source="GridCube" Frame.Typ="15"/>
      <TfrxCubeChartView Name="ChartCube" Left="320" Top="5" Width="250" Height="150" Tag="7"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)";

// A reader warning fails the test that calls this, but the template is still returned so that the
// test goes on.
ReportTemplate cubeTemplate()
{
    Fr3Reader reader;
    ReportTemplate loaded = reader.readBytes(kTemplate);
    EXPECT_TRUE(reader.warnings().isEmpty()) << reader.warnings().join('\n').toStdString();
    return loaded;
}

// The centre pixel of a drawn picture item.
QColor centreOf(const PreparedItem& item)
{
    // Renders the drawing at 96 dots per inch into an encoded image and decodes that, so the
    // checks look at real pixels.
    const QImage image = QImage::fromData(DrawingPicture::toEncodedImage(item.picture, item.rect.size(), 96));
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(CubeObjectTest, ReadAndWrittenBackWithTheirAttributes)
{
    const ReportTemplate loaded = cubeTemplate();
    const auto& objects = loaded.pages.at(0).bands.at(0).objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].kind, ObjectKind::CubeGrid);
    EXPECT_EQ(objects[0].pictureSource, QStringLiteral("GridCube"));
    EXPECT_EQ(ReportPictures::sourceOf(objects[0]), QStringLiteral("GridCube"));
    EXPECT_EQ(objects[0].width, 300);
    EXPECT_EQ(objects[1].kind, ObjectKind::CubeChart);
    // Without a source the object prints the picture published under its own name.
    EXPECT_EQ(ReportPictures::sourceOf(objects[1]), QStringLiteral("ChartCube"));

    const QByteArray written = Fr3Writer().write(loaded);
    EXPECT_TRUE(written.contains("<TfrxCubeGridView")) << written.constData();
    EXPECT_TRUE(written.contains("Source=\"GridCube\""));
    EXPECT_TRUE(written.contains("<TfrxCubeChartView"));
    EXPECT_TRUE(written.contains("Tag=\"7\"")) << "an attribute the engine does not read stays";
    // Reading the written bytes again has to give an equal template, which covers more than the
    // few attributes searched for above.
    EXPECT_EQ(Fr3Reader().readBytes(written), loaded);
}

TEST(CubeObjectTest, PrintsThePublishedPicturesAtTheirSizeDrawnOnceForBothPasses)
{
    ReportTemplate definition = cubeTemplate();
    // [TotalPages#] makes two passes: the cube is still drawn once.
    definition.pages[0].bands[0].objects.push_back(memo("Pages", 0, 380, 100, 18, "[TotalPages#]"));
    Report report;
    report.setTemplate(definition);
    // Each call adds the size it was given, so comparing with a vector of one element checks both
    // the number of drawings and the size.
    std::vector<QSizeF> gridSizes;
    // Published in lower case while the template says GridCube: the names match whatever their
    // case. The lambda writes to a local variable, which therefore has to outlive prepare().
    report.publishPicture(QStringLiteral("gridcube"), [&gridSizes](QPainter& painter, const QRectF& rect) {
        gridSizes.push_back(rect.size());
        painter.fillRect(rect, Qt::red);
    });
    int chartDrawings = 0;
    report.publishPicture(QStringLiteral("ChartCube"), [&chartDrawings](QPainter& painter, const QRectF& rect) {
        ++chartDrawings;
        // A drawing smaller than its object keeps its own size (a small grid).
        painter.fillRect(QRectF(rect.topLeft(), rect.size() / 4), Qt::blue);
    });
    report.prepare();

    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join('\n').toStdString();
    EXPECT_EQ(gridSizes, std::vector<QSizeF>{QSizeF(300, 200)});
    EXPECT_EQ(chartDrawings, 1);
    std::vector<const PreparedItem*> pictures;
    // Keeps the pictures only, as the page count memo is an item of the same page.
    for (const PreparedItem& item : report.preparedReport().pages().at(0).items)
        if (item.kind == PreparedItem::Kind::Picture)
            pictures.push_back(&item);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->rect.size(), QSizeF(300, 200));
    // The 15 of Frame.Typ reaches the prepared item, so the frame goes with the picture.
    EXPECT_EQ(pictures[0]->frame.sides, 15);
    EXPECT_TRUE(DrawingPicture::isDrawing(pictures[0]->picture));
    EXPECT_EQ(centreOf(*pictures[0]), QColor(Qt::red));
    EXPECT_EQ(pictures[1]->rect.size(), QSizeF(250, 150));
    // The distance between the two Left values, 320 - 10, which does not depend on the page
    // margin.
    EXPECT_EQ(pictures[1]->rect.left() - pictures[0]->rect.left(), 310);
    // The blue part is a quarter of 250 by 150 each way, 62.5 by 37.5, so the centre at about
    // (125, 75) lies outside it and stays white. If the drawing were stretched to its object, the
    // centre would be blue.
    EXPECT_EQ(centreOf(*pictures[1]), QColor(Qt::white));
    const QImage chart =
        QImage::fromData(DrawingPicture::toEncodedImage(pictures[1]->picture, pictures[1]->rect.size(), 96));
    // The point (5, 5) is inside the blue corner, which shows that the drawing starts at the top
    // left of its object.
    EXPECT_EQ(chart.pixelColor(5, 5), QColor(Qt::blue));
}

TEST(CubeObjectTest, WithoutAPublisherAnEmptyFrameAndAWarning)
{
    Report report;
    report.setTemplate(cubeTemplate());
    // ChartCube alone is published, so the missing GridCube can be seen to affect no other object.
    report.publishPicture(QStringLiteral("ChartCube"),
                          [](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, Qt::blue); });
    report.prepare();
    const auto& items = report.preparedReport().pages().at(0).items;
    ASSERT_EQ(items.size(), 2u);
    // The object without a picture becomes a shape of its full 300 by 200 size instead of being
    // dropped, so its place on the page stays visible.
    EXPECT_EQ(items[0].kind, PreparedItem::Kind::Shape);
    EXPECT_EQ(items[0].rect.size(), QSizeF(300, 200));
    EXPECT_EQ(items[1].kind, PreparedItem::Kind::Picture);
    // One warning, which gives both the object's name and the name under which a picture was
    // looked for.
    EXPECT_EQ(report.warnings(),
              QStringList{QStringLiteral("Objet \"Grille\" vide : aucune fenêtre ne publie \"GridCube\"")});
}

TEST(CubeObjectTest, APreparationOnAThreadOfItsOwnHasTheGuiThreadDrawTheCube)
{
    Report report;
    report.setTemplate(cubeTemplate());
    // Starts as null, so that the comparison below also fails when nothing has been drawn.
    QThread* drawnOn = nullptr;
    // Holds a reference to drawnOn, which has to live until the job has finished. The same
    // function serves both objects.
    const auto painter = [&drawnOn](QPainter& painter, const QRectF& rect) {
        drawnOn = QThread::currentThread();
        painter.fillRect(rect, Qt::darkGreen);
    };
    report.publishPicture(QStringLiteral("GridCube"), painter);
    report.publishPicture(QStringLiteral("ChartCube"), painter);
    ThreadPrepareJob job(report);
    job.start();
    // Waits only if start() has not already brought the job to its end. The drawing happens on
    // this thread while it is inside the job's calls, and the report is not read before the job is
    // over.
    if (!job.isFinished())
        job.waitForFinished();
    ASSERT_TRUE(job.succeeded()) << job.errorMessage().toStdString();
    // The current thread here is the one running the test, not the one the job uses for the
    // preparation.
    EXPECT_EQ(drawnOn, QThread::currentThread());
    const auto& items = report.preparedReport().pages().at(0).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(centreOf(items[0]), QColor(Qt::darkGreen));
    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join('\n').toStdString();
}

} // namespace
