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

TEST_F(MenuImagesThemeTest, AnIndexWithoutAPictureGetsAStandInThatIsToldApart)
{
    EXPECT_TRUE(images.isStandIn(images.icon(14))) << "no window uses image 14";
    EXPECT_TRUE(images.standInIndexes().contains(14));
    EXPECT_FALSE(images.isStandIn(images.icon(51)));
    EXPECT_FALSE(images.isStandIn(QIcon()));
    // A copy of the stand-in, as a tab or a button holds it, is one too.
    const QIcon held = images.icon(14);
    EXPECT_TRUE(images.isStandIn(held));
}

TEST_F(MenuImagesThemeTest, TheIndexesTheWindowsAskForHaveARealPicture)
{
    // Found in the windows' code: the status tabs of the contacts list (179
    // clients, 149 partners, 3, 43, 145), the scripts list's rows (104), the
    // ribbon's "Quitter" (124), the query form's undo and redo (55, 56), the
    // web windows' locations and buttons (83, 90 to 93, 117, 136, 137, 141),
    // the report menus (9, 36, 41, 45, 68, 177) and the framework's buttons.
    const int used[] = {3,   4,   7,   9,   12,  15,  17,  19,  26,  30,  34,  35,  36,  39,  41, 43,  45,
                        51,  54,  55,  56,  63,  65,  66,  68,  75,  77,  83,  90,  91,  92,  93, 104, 117,
                        120, 121, 124, 136, 137, 141, 145, 149, 158, 159, 166, 167, 176, 177, 179};
    for (const int index : used) {
        EXPECT_FALSE(ui::MenuImages::themeIconName(index).isEmpty()) << index;
        EXPECT_FALSE(images.isStandIn(images.icon(index))) << index << " is drawn as a stand-in";
    }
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
