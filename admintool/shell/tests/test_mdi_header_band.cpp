// The header band of the MDI windows: shown while maximised, restored by a double click, its icon and caption taken
// once.

#include "admintool/shell/mdi_header_band.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

using namespace wyn;

namespace {

// The fill is one solid colour, so any single pixel read back later tells which icon is in use.
QIcon filledIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A normal, not maximised, subwindow whose content has the band at its top. The area owns the
// subwindow and Qt's parent chain owns the rest, so sub and band are plain pointers that end with
// area.
struct TMdiWindow {
    TMdiWindow()
    {
        area.resize(640, 480);
        auto* window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        band = new MdiHeaderBand(window);
        layout->addWidget(band);
        layout->addStretch();
        sub = area.addSubWindow(window);
        sub->setWindowTitle(QStringLiteral("SQL Editor #1"));
        sub->setWindowIcon(filledIcon(Qt::red));
        area.show();
        sub->showNormal();
        sub->resize(300, 200);
        // Showing and resizing post events; they are delivered here so that each test starts from
        // a settled window.
        QApplication::processEvents();
    }
    QMdiArea area;
    QMdiSubWindow* sub;
    MdiHeaderBand* band;
};

} // namespace

TEST(MdiHeaderBand, ShowsOnlyWhileTheWindowIsMaximised)
{
    TMdiWindow mdi;
    EXPECT_FALSE(mdi.band->isVisible());
    mdi.sub->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(mdi.band->isVisible());
    mdi.sub->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(mdi.band->isVisible());
}

TEST(MdiHeaderBand, ADoubleClickRestoresTheWindow)
{
    TMdiWindow mdi;
    mdi.sub->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(mdi.band->isVisible());
    // With no position given, the click lands in the centre of the band, which must be visible by
    // then.
    QTest::mouseDClick(mdi.band, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(mdi.sub->isMaximized());
    EXPECT_FALSE(mdi.band->isVisible());
}

TEST(MdiHeaderBand, KeepsTheIconAndCaptionItTookFirst)
{
    TMdiWindow mdi;
    mdi.band->takeFromWindow();
    EXPECT_EQ(mdi.band->caption(), QStringLiteral("SQL Editor #1"));
    const QImage first = mdi.band->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(first.pixelColor(4, 4), QColor(Qt::red));

    // Title and icon both change before the second take, so a band that copied again would show
    // the longer caption and a blue pixel.
    mdi.sub->setWindowTitle(QStringLiteral("SQL Editor #1 - [Executing statement #3]"));
    mdi.sub->setWindowIcon(filledIcon(Qt::blue));
    mdi.band->takeFromWindow();
    EXPECT_EQ(mdi.band->caption(), QStringLiteral("SQL Editor #1"));
    EXPECT_EQ(mdi.band->icon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::red));
}
