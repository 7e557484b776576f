// The demo's views printed to PDF and drawn offscreen (the day view in both
// axis positions); the files are kept under the build folder to look at.
#include "planner_test_table.h"

#include "platform/ui/demo/PlannerDemoWindow.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_timeline.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The folder is made when missing: a test program run outside the build
// (or before anything else wrote there) would otherwise print to nowhere.
QString artefactPath(const QString& name)
{
    // An unset variable and an empty one are treated alike and send the files to the system's
    // temporary folder. With the value /b, planner_week.pdf goes to /b/platform/ui.
    const QString binary = QString::fromLocal8Bit(qgetenv("TAMRO_BINARY_DIR"));
    const QString folder = binary.isEmpty() ? QDir::tempPath() : binary + QStringLiteral("/platform/ui");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// Looks for the tool on the PATH. The tests ask after printing, so the page count returned by the
// print is checked even on a machine without it.
bool pdftotextAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of a written PDF; a missing file or an unreadable one fails the
// test with its own cause rather than passing for a missing tool.
QString pdfText(const QString& path)
{
    // ADD_FAILURE records the failure but does not leave the calling test, which goes on with the
    // empty text returned here. The text checks that follow in the caller then fail as well, so
    // read the first message for the cause.
    if (!QFileInfo::exists(path)) {
        ADD_FAILURE() << "no PDF was written at " << path.toStdString();
        return {};
    }
    QProcess process;
    // The last argument sends the text to standard output instead of a file, and -layout keeps the
    // words in their places on the page.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // waitForFinished() is false both when the tool cannot start and when it takes more than 60
    // seconds, so the exit code is looked at only after it has ended in time.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << path.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PlannerDemo, PrintsTheDayViewWithItsCaptionAndHeaders)
{
    ensurePlannerApplication();
    PlannerDemoWindow window;
    window.show();
    // Lets the pending show and layout events run, so that the window has its final sizes before
    // it is printed.
    QApplication::processEvents();
    const QString path = artefactPath(QStringLiteral("planner_day.pdf"));
    const int pages = window.printToPdf(path);
    EXPECT_GT(pages, 1); // 40 columns over a day do not fit one page
    if (!pdftotextAvailable())
        GTEST_SKIP() << "pdftotext is not available";
    const QString text = pdfText(path);
    // A PDF font may draw "fi" as one character, so "fixer" would not be found by a plain search.
    // simplified() then turns line breaks and runs of spaces into single spaces, which lets a
    // caption broken over two lines match. The copy keeps the raw text for the page checks below.
    const QString flat = QString(text).replace(QChar(0xFB01), QStringLiteral("fi")).simplified(); // the fi ligature
    EXPECT_TRUE(flat.contains(QStringLiteral("Veuillez fixer un rendez-vous pour DURAND Marie")))
        << flat.left(300).toStdString();
    for (const char* header : {"Thu 09/05/2024", "Sat 11/05/2024", "Mon 13/05/2024", "DUPONT J.", "MICHEL S."})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(header))) << header;
    // pdftotext ends each page with a form feed, so their number is the page count. It is counted
    // in the raw text because simplified() treats a form feed as white space and removes it.
    EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
    // Headers repeat: every page names at least one day.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // The form feed after the last page would leave an empty piece at the end; SkipEmptyParts
    // drops it, so it is not taken for a page without a day.
    for (const QString& page : pageTexts)
        EXPECT_TRUE(page.contains(QStringLiteral("/05/2024"))) << page.left(200).toStdString();
}

TEST(PlannerDemo, KeepsScreenshotsInBothAxisPositions)
{
    ensurePlannerApplication();
    PlannerDemoWindow window;
    window.show();
    QApplication::processEvents();
    // Makes sure the demo table is well filled, so that the pictures show a busy planning and not
    // an empty grid.
    EXPECT_GE(window.table()->recordCount(), 300);
    const QImage left = window.grab().toImage();
    ASSERT_TRUE(left.save(artefactPath(QStringLiteral("planner_day_time_left.png"))));
    window.turn();
    // The turn has to be laid out before the header height is read and the second picture is
    // taken. The two pictures must differ, which catches a turn that changes the axis value but
    // not the drawing.
    QApplication::processEvents();
    EXPECT_EQ(window.dayPlanner()->axis(), ui::PlannerAxis::TimeTop);
    EXPECT_EQ(window.dayPlanner()->plannerGeometry().headerHeight(), 150);
    const QImage top = window.grab().toImage();
    ASSERT_TRUE(top.save(artefactPath(QStringLiteral("planner_day_time_top.png"))));
    EXPECT_NE(left, top);
    // Fitting is switched on before a second turn, so the third picture shows fitted columns after
    // another change of axis.
    window.setFitColumns(true);
    window.turn();
    QApplication::processEvents();
    ASSERT_TRUE(window.grab().toImage().save(artefactPath(QStringLiteral("planner_day_fitted.png"))));
}

// Takes a copy because replace() changes the string in place, and the caller still needs the
// original with its form feeds. For example "fixer" written with the ligature and followed by a
// line break comes out as plain letters and one space.
QString flatText(const QString& text)
{
    return QString(text).replace(QChar(0xFB01), QStringLiteral("fi")).simplified();
}

TEST(PlannerDemo, PrintsEveryViewWithItsCaptionDaysAndRows)
{
    ensurePlannerApplication();
    PlannerDemoWindow window;
    window.show();
    QApplication::processEvents();
    using Page = PlannerDemoWindow::Page;
    // Each row gives a page, the stem of its file names, the texts its PDF must hold and whether
    // it must fit one page. The numbers follow the calendar: 6 May 2024 is the Monday of ISO week
    // 19, and the month of May touches weeks 18 to 22, the first and last that the month view must
    // print.
    const struct {
        Page page;
        const char* name;
        std::vector<const char*> texts;
        bool onePage;
    } cases[] = {
        {Page::Week,
         "week",
         {"Planning de la semaine 19", "Lun 06/05/2024", "Dim 12/05/2024", "DUPONT", "Jean"},
         false},
        {Page::Absences, "absences", {"Planning des absences : 5/2024", "01/05", "31/05", "MICHEL", "Sophie"}, false},
        {Page::Month, "month", {"Agenda de DUPONT J.", "lun.", "dim.", "Sem. 18", "Sem. 22", "06/05/2024"}, true},
        {Page::ResourceWeek,
         "resources",
         {"Planning des ressources pour la semaine 19", "Mer 08/05", "Salle Rhône", "Vidéoprojecteur"},
         false}};
    for (const auto& c : cases) {
        // The page is brought to the front even though the print call names it again, because the
        // picture saved at the end of the loop is of the visible window.
        window.showPage(c.page);
        QApplication::processEvents();
        const QString path = artefactPath(QStringLiteral("planner_%1.pdf").arg(QString::fromLatin1(c.name)));
        const int pages = window.printPageToPdf(c.page, path);
        if (c.onePage)
            EXPECT_EQ(pages, 1) << c.name;
        else
            EXPECT_GE(pages, 1) << c.name;
        if (!pdftotextAvailable())
            GTEST_SKIP() << "pdftotext is not available";
        const QString text = pdfText(path);
        EXPECT_EQ(text.count(QLatin1Char('\f')), pages) << c.name;
        const QString flat = flatText(text);
        for (const char* expected : c.texts)
            EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << c.name << ": " << expected;
        // Items are printed with their subject (the month view's is their times).
        EXPECT_TRUE(flat.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d-\\d\\d:\\d\\d")))
                    || c.page != Page::Month);
        ASSERT_TRUE(window.grab().toImage().save(
            artefactPath(QStringLiteral("planner_%1.png").arg(QString::fromLatin1(c.name)))));
    }
}

TEST(PlannerDemo, TheWeekShowsOrHidesItsWeekEnd)
{
    ensurePlannerApplication();
    PlannerDemoWindow window;
    window.showPage(PlannerDemoWindow::Page::Week);
    window.show();
    QApplication::processEvents();
    ui::TimelinePlanner* week = window.weekPlanner();
    // Slots are numbered from 0 through the days in turn, 11 to a day: seven days give 77 slots
    // and a last index of 76, five days give 55 and 54. Hiding the week-end must take effect at
    // once, as no events are processed in between.
    EXPECT_EQ(week->lastSlot(), 7 * 11 - 1);
    window.setWeekEndsShown(false);
    EXPECT_EQ(week->lastSlot(), 5 * 11 - 1);
    EXPECT_EQ(week->cellTime(0, 0), QDateTime(PlannerDemoWindow::firstDay(), QTime(8, 0)));
    // The first hour of every day is marked.
    const ui::PlannerGeometry& geometry = week->plannerGeometry();
    // With 11 slots to a day, slot 11 is the first of the second day and slot 12 the one after it,
    // so the mark must be on 11 and gone on 12.
    EXPECT_EQ(geometry.cellColour(0, 11), geometry.inactiveColour());
    EXPECT_NE(geometry.cellColour(0, 12), geometry.inactiveColour());
    ASSERT_TRUE(window.grab().toImage().save(artefactPath(QStringLiteral("planner_week_without_week_end.png"))));
    ui::TimelinePlanner* absences = window.absencePlanner();
    int shown = 0;
    // Counts an item when it is both flagged visible and given a non-empty rectangle, since a
    // visible item may still lie outside the displayed days. The whole condition is evaluated
    // before the addition, so each item adds 1 or 0.
    for (int id = 0; id < absences->itemCount(); ++id)
        shown += absences->item(id)->visible && !absences->itemRect(id).isEmpty() ? 1 : 0;
    EXPECT_GT(shown, 10) << absences->itemCount();
}

} // namespace
