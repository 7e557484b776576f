// The menu image list drawn from the installed icon theme: every index the
// windows use has a real picture, and a sheet of them all is written beside
// the test program for a reviewer to look at.
#include "platform/ui/menu_images.h"

#include <QApplication>

#include <algorithm>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

class MenuImagesThemeTest : public ::testing::Test {
protected:
    MenuImagesThemeTest()
    {
        ensureApplication();
        images.useFallbackTheme(ui::MenuImages::FallbackTheme);
    }
    ui::MenuImages& images = ui::MenuImages::instance();
};

TEST_F(MenuImagesThemeTest, EveryNamedIndexComesFromTheTheme)
{
    const QList<int> indexes = ui::MenuImages::themedIndexes();
    ASSERT_FALSE(indexes.isEmpty());
    for (int index : indexes) {
        const QString name = ui::MenuImages::themeIconName(index);
        EXPECT_TRUE(QIcon::hasThemeIcon(name))
            << index << " " << name.toStdString() << ": scripts/install-deps.sh installs the icon theme";
    }
    // The table is sorted, one name per index.
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
    EXPECT_EQ(std::adjacent_find(indexes.begin(), indexes.end()), indexes.end());
}

TEST_F(MenuImagesThemeTest, CommonActionsShowWhatTheySay)
{
    struct Case {
        int index;
        const char* iconName;
    };
    const Case cases[] = {{51, "document-save"}, {34, "edit-delete"}, {17, "document-print"},
                          {35, "view-refresh"},  {4, "edit-find"},    {120, "dialog-ok"}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::MenuImages::themeIconName(c.index), QLatin1String(c.iconName)) << c.index;
    EXPECT_TRUE(ui::MenuImages::themeIconName(14).isEmpty()) << "no window uses image 14";
}

TEST_F(MenuImagesThemeTest, ThemePicturesAreNotTheStandInSquares)
{
    // The stand-in is one flat colour in its middle; a picture of the theme is not.
    const QImage save = images.icon(51).pixmap(16, 16).toImage();
    const QImage standIn = images.icon(14).pixmap(16, 16).toImage();
    EXPECT_NE(save, standIn);
    EXPECT_NE(save.pixelColor(8, 8), standIn.pixelColor(8, 8));
}

TEST_F(MenuImagesThemeTest, SheetOfEveryPictureIsWrittenBesideTheProgram)
{
    const QList<int> indexes = ui::MenuImages::themedIndexes();
    constexpr int perRow = 8;
    constexpr int cellWidth = 170;
    constexpr int cellHeight = 28;
    const int rows = (int(indexes.size()) + perRow - 1) / perRow;
    QPixmap sheet(perRow * cellWidth, rows * cellHeight);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(QFont(QApplication::font().family(), 8));
    for (int i = 0; i < indexes.size(); ++i) {
        const QPoint corner((i % perRow) * cellWidth, (i / perRow) * cellHeight);
        painter.drawPixmap(corner + QPoint(4, 4), images.icon(indexes[i]).pixmap(22, 22));
        painter.drawText(QRect(corner + QPoint(30, 0), QSize(cellWidth - 30, cellHeight)), Qt::AlignVCenter,
                         QStringLiteral("%1 %2").arg(indexes[i]).arg(ui::MenuImages::themeIconName(indexes[i])));
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("menu-images.png"))));
}

} // namespace
