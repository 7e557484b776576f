// The demo's day view printed to PDF and drawn offscreen in both axis
// positions; the screenshots are kept under the build folder to look at.
#include "planner_test_table.h"

#include "platform/ui/demo/PlannerDemoWindow.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString artefactPath(const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TAMRO_BINARY_DIR"));
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder + QStringLiteral("/platform/ui")).filePath(name);
}

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PlannerDemo, PrintsTheDayViewWithItsCaptionAndHeaders)
{
    ensurePlannerApplication();
    PlannerDemoWindow window;
    window.show();
    QApplication::processEvents();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("day.pdf"));
    const int pages = window.printToPdf(path);
    EXPECT_GT(pages, 1); // 40 columns over a day do not fit one page
    const QString text = pdfText(path);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not available";
    const QString flat = QString(text).replace(QChar(0xFB01), QStringLiteral("fi")).simplified(); // the fi ligature
    EXPECT_TRUE(flat.contains(QStringLiteral("Veuillez fixer un rendez-vous pour DURAND Marie")))
        << flat.left(300).toStdString();
    for (const char* header : {"Thu 09/05/2024", "Sat 11/05/2024", "Mon 13/05/2024", "DUPONT J.", "MICHEL S."})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(header))) << header;
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
    // Headers repeat: every page names at least one day.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (const QString& page : pageTexts)
        EXPECT_TRUE(page.contains(QStringLiteral("/05/2024"))) << page.left(200).toStdString();
}

TEST(PlannerDemo, KeepsScreenshotsInBothAxisPositions)
{
    ensurePlannerApplication();
    PlannerDemoWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_GE(window.table()->recordCount(), 300);
    const QImage left = window.grab().toImage();
    ASSERT_TRUE(left.save(artefactPath(QStringLiteral("planner_day_time_left.png"))));
    window.turn();
    QApplication::processEvents();
    EXPECT_EQ(window.dayPlanner()->axis(), ui::PlannerAxis::TimeTop);
    EXPECT_EQ(window.dayPlanner()->plannerGeometry().headerHeight(), 150);
    const QImage top = window.grab().toImage();
    ASSERT_TRUE(top.save(artefactPath(QStringLiteral("planner_day_time_top.png"))));
    EXPECT_NE(left, top);
    window.setFitColumns(true);
    window.turn();
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().toImage().save(artefactPath(QStringLiteral("planner_day_fitted.png"))));
}

} // namespace
