// The shell's rules as tables of cases: editor numbers, the command line,
// the enabling of the main window's actions, status-bar widths, window-bar
// rows, colour blending, which window shows an object kind, update versions.

#include "admintool/common/wyn_error.h"
#include "admintool/shell/button_group_ex.h"
#include "admintool/shell/command_line.h"
#include "admintool/shell/editor_numbering.h"
#include "admintool/shell/glass_drawing.h"
#include "admintool/shell/main_controls.h"
#include "admintool/shell/mdi_button_group.h"
#include "admintool/shell/object_props_registry.h"
#include "admintool/shell/status_bar_layout.h"
#include "admintool/shell/update_check.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QSet>
#include <QTemporaryFile>

using namespace wyn;

// Checks the shell's decisions mostly as static functions fed from case tables, so that the rules
// can be read from the rows. Most tests loop over an array of inputs and expected results and
// stream an input into the message to tell a failing row. Widgets are built only for the button
// group's ownership rules, and a real temporary file only for the command line. Changing a rule
// means working its rows out again, as the expected numbers are written by hand.
TEST(EditorNumbering, NewEditorsTakeTheLowestFreeNumber)
{
    struct Case {
        int count;
        QSet<int> open; // by number; a caption of 10 also starts with the title of 1
        int expected;
        int countAfter;
    };
    // The count is passed by reference and only grows when the number taken exceeds it: with 1 and
    // 2 open the result is 3 and the count becomes 3, while a free 1 leaves a count of 3 alone. In
    // the last row editor 10 blocks number 1, so 2 is given.
    const Case cases[] = {
        {3, {}, 1, 3}, {2, {1, 2}, 3, 3}, {2, {2}, 1, 2}, {0, {}, 1, 1}, {10, {10}, 2, 10},
    };
    for (const Case& c : cases) {
        int count = c.count;
        const auto isOpen = [&](int number) {
            const QString title = EditorNumbering::title(number);
            // This matches by prefix, so "SQL Editor #10" counts as an open "SQL Editor #1".
            for (int open : c.open)
                if (EditorNumbering::title(open).startsWith(title))
                    return true;
            return false;
        };
        EXPECT_EQ(EditorNumbering::numberForNewEditor(count, isOpen), c.expected) << c.count;
        EXPECT_EQ(count, c.countAfter) << c.count;
    }
}

TEST(EditorNumbering, AShownEditorRestartsTheCountWhenNoneWasFound)
{
    int count = 4;
    // With true the count of 4 is dropped and starts again at 1; with false the editor gets the
    // next number, 5.
    EXPECT_EQ(EditorNumbering::numberForShownEditor(count, true), 1);
    EXPECT_EQ(count, 1);
    count = 4;
    EXPECT_EQ(EditorNumbering::numberForShownEditor(count, false), 5);
    EXPECT_EQ(EditorNumbering::title(7), "SQL Editor #7");
}

TEST(CommandLine, TheNucSwitchIsFoundAfterSlashOrHyphenInAnyCaseAnywhere)
{
    struct Case {
        QStringList arguments;
        bool skips;
    };
    // The whole argument after a single slash or hyphen must be the word, so /NUCX and --NUC do
    // not count. A bare NUC has no switch character.
    const Case cases[] = {
        {{"WYN"}, false},          {{"WYN", "/nuc"}, true},
        {{"WYN", "-NUC"}, true},   {{"WYN", "db.fdb", "/Nuc"}, true},
        {{"WYN", "NUC"}, false},   {{"WYN", "/NUCX"}, false},
        {{"WYN", "--NUC"}, false}, {{"NUC-prog", "x"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine(c.arguments).skipsUpdateCheck(), c.skips) << c.arguments.join(' ').toStdString();
}

TEST(CommandLine, OnlyAnExistingFileAsFirstArgumentIsADatabaseToConnect)
{
    QTemporaryFile file;
    // The temporary file gets its name and exists on disk only once it is opened.
    ASSERT_TRUE(file.open());
    EXPECT_EQ(CommandLine({"WYN", file.fileName()}).databaseFile(), file.fileName());
    EXPECT_EQ(CommandLine({"WYN", file.fileName() + "-missing"}).databaseFile(), QString());
    // Only the place directly after the program name is looked at, so a switch in front hides an
    // existing file.
    EXPECT_EQ(CommandLine({"WYN", "/NUC", file.fileName()}).databaseFile(), QString());
    EXPECT_EQ(CommandLine({"WYN"}).databaseFile(), QString());
}

TEST(MainControls, ActionsFollowConnectionRunningEditorsAndTreeFocus)
{
    struct Case {
        MainControlsState state;
        MainControls expected; // connect, exit, disconnect, databaseTools, editConnection
    };
    // Connect and exit need a running count of 0, and disconnect needs an open connection as well.
    // The database tools follow the connection alone and editing follows the tree focus alone, so
    // both stay available while editors run.
    const Case cases[] = {
        {{false, 0, false}, {true, true, false, false, false}}, {{true, 0, false}, {true, true, true, true, false}},
        {{true, 1, false}, {false, false, false, true, false}}, {{false, 2, true}, {false, false, false, false, true}},
        {{true, 0, true}, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainControls::forState(c.state), c.expected)
            << c.state.connected << c.state.sqlActiveCount << c.state.connectionNodeFocused;
}

TEST(StatusBarLayout, AutoWidthIsTextIndentsAndImageWithinTheLimits)
{
    struct Case {
        int text, indent, image, minWidth, maxWidth, expected;
    };
    // The width is the text plus 7, twice the indent, and the image plus 2 if there is one: 40 + 7
    // + 6 + 18 = 71. The limits come last, so 65 is raised to 100 and 425 is cut to 200.
    const Case cases[] = {
        {40, 0, 0, 0, 10000, 47},     {40, 3, 0, 0, 10000, 53},  {40, 3, 16, 0, 10000, 71},
        {40, 0, 16, 100, 10000, 100}, {400, 0, 16, 0, 200, 200},
    };
    for (const Case& c : cases) {
        StatusPanelMetrics panel;
        panel.autoWidth = true;
        panel.textWidth = c.text;
        panel.indent = c.indent;
        panel.imageWidth = c.image;
        panel.minWidth = c.minWidth;
        panel.maxWidth = c.maxWidth;
        EXPECT_EQ(StatusBarLayout::autoWidth(panel), c.expected) << c.text << " " << c.image;
    }
}

TEST(StatusBarLayout, AutoSizePanelsShareTheRestOrGetNothing)
{
    StatusPanelMetrics fixed;
    fixed.width = 150;
    StatusPanelMetrics shared;
    shared.autoSize = true;
    // With true, 16 pixels are held back: 416 - 16 - 150 leaves 250, or 125 for each sharing
    // panel. With false the 266 left give 133 each.
    EXPECT_EQ(StatusBarLayout::widths({fixed, shared, shared}, 416, true), (QList<int>{150, 125, 125}));
    EXPECT_EQ(StatusBarLayout::widths({fixed, shared, shared}, 416, false), (QList<int>{150, 133, 133}));
    fixed.width = 500;
    // A fixed panel wider than the bar leaves a negative rest, which must become 0 and not a
    // negative width.
    EXPECT_EQ(StatusBarLayout::widths({fixed, shared, shared}, 416, true), (QList<int>{500, 0, 0}));
    // Edges add up from the left, but the last one is the bar's full width: 400 instead of 50 + 60
    // + 70 = 180.
    EXPECT_EQ(StatusBarLayout::rightEdges({50, 60, 70}, 400), (QList<int>{50, 110, 400}));
}

TEST(StatusBarLayout, OnlyTheFirst128PanelsAreLaidOut)
{
    const QList<StatusPanelMetrics> panels(129, StatusPanelMetrics{});
    EXPECT_EQ(StatusBarLayout::widths(panels, 10000, true).size(), 128);
}

TEST(ButtonGroupEx, RowsFollowTheButtonsThatFitInTheWidth)
{
    struct Case {
        int buttons, clientWidth, buttonWidth, rows;
    };
    // 500 / 120 puts four buttons in a row, so seven need two rows, and 480 still holds exactly
    // four. At width 50 none fits, yet each row takes one button, which also avoids a division by
    // zero.
    const Case cases[] = {
        {7, 500, 120, 2}, {4, 500, 120, 1}, {0, 500, 120, 0}, {5, 500, 120, 2}, {3, 50, 120, 3}, {9, 480, 120, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TButtonGroupEx::rowsFor(c.buttons, c.clientWidth, c.buttonWidth), c.rows) << c.buttons;
    // Seven buttons make two rows of 22, and the 2 is added once: 44 + 2 = 46.
    EXPECT_EQ(TButtonGroupEx::heightFor(7, 500, 120, 22, 2), 46);
}

TEST(GlassDrawing, BlendColorsWeighsEachChannelAndTruncates)
{
    struct Case {
        QColor a, b;
        int weight;
        QColor expected;
    };
    // Each channel is (a * weight + b * (255 - weight)) / 256, truncated after adding. In the last
    // row blue is (239 * 64 + 255 * 191) / 256 = 250; truncating the two products separately would
    // give 249. As the weights sum to 255 but the divisor is 256, full white comes out as 254.
    const Case cases[] = {
        {QColor(255, 255, 255), QColor(0, 0, 0), 255, QColor(254, 254, 254)},
        {QColor(255, 255, 255), QColor(0, 0, 0), 0, QColor(0, 0, 0)},
        {QColor(0, 0, 0), QColor(255, 255, 255), 0, QColor(254, 254, 254)},
        {QColor(200, 100, 0), QColor(0, 100, 200), 128, QColor(100, 99, 99)},
        {QColor(198, 211, 239), QColor(255, 255, 255), 64, QColor(239, 243, 250)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlassDrawing::BlendColors(c.a, c.b, c.weight), c.expected) << c.weight;
}

TEST(GlassDrawing, TheGradientRunsFromWhiteGlassToTheBaseColour)
{
    QImage image(10, 20, QImage::Format_RGB888);
    image.fill(Qt::black);
    GlassDrawing::DrawGlassGradient(image, image.rect(), Qt::white, 10, QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(5, 0), QColor(254, 254, 254));
    // The base colour has no red, so a pixel's red value shows how much white is mixed in, and
    // that must be less at the bottom than at row 9.
    EXPECT_GT(image.pixelColor(5, 9).red(), image.pixelColor(5, 19).red());
    // The last row is still not the pure base colour: (200 * 242 + 255 * 13) / 256 gives 202, not
    // 200.
    EXPECT_EQ(image.pixelColor(5, 19).blue(), GlassDrawing::BlendColors(QColor(0, 0, 200), Qt::white, 242).blue());
}

TEST(MDIButtonGroup, TheOwnerMustBeTheOneMdiWindow)
{
    // Runs a constructor and returns the text of the WynError it throws, or an empty string if it
    // succeeds. Other exception types are not caught and fail the test.
    const auto messageOf = [](auto make) {
        try {
            make();
        } catch (const WynError& error) {
            return error.message();
        }
        return QString();
    };
    QMainWindow form;
    auto* area = new QMdiArea(&form);
    form.setCentralWidget(area);
    QWidget child(&form);
    QMainWindow plainForm;
    EXPECT_EQ(messageOf([&] { TMDIButtonGroup bar(&child, area); }), "MDIButtonGroup can be put only on Form.");
    // The area belongs to form, so plainForm is a main window but not the one that hosts the MDI
    // area.
    EXPECT_EQ(messageOf([&] { TMDIButtonGroup bar(&plainForm, area); }), "MDIButtonGroup can be put only on MDIForm.");
    EXPECT_EQ(messageOf([&] { TMDIButtonGroup bar(&form, nullptr); }), "MDIButtonGroup can be put only on MDIForm.");
    auto* first = new TMDIButtonGroup(&form, area);
    EXPECT_EQ(messageOf([&] { TMDIButtonGroup bar(&form, area); }), "Only one MDIButtonGroup can be put on MDIForm.");
    // Deleting the first group must free the form for another one, which the next check builds
    // without an error.
    delete first;
    EXPECT_EQ(messageOf([&] { TMDIButtonGroup bar(&form, area); }), QString());
}

TEST(ObjectPropsRegistry, KindsOpenTheirWindowAndKindsAfterFunctionsNothing)
{
    using W = ObjectPropsRegistry::Window;
    const std::pair<TObjectType, W> cases[] = {
        {otDatabase, W::Database},  {otTable, W::Table},   {otView, W::Table},     {otProcedure, W::Procedure},
        {otFunction, W::Procedure}, {otDomain, W::Domain}, {otTrigger, W::Domain}, {otGenerator, W::Domain},
        {otException, W::Domain},   {otRole, W::None},     {otField, W::None},     {otUser, W::None},
    };
    for (const auto& [type, window] : cases)
        EXPECT_EQ(ObjectPropsRegistry::windowFor(type), window) << int(type);

    ObjectPropsRegistry registry;
    QStringList opened;
    // Only the Table window gets an opener. The name is passed as a non-const reference, so an
    // opener is able to change the caller's string.
    registry.setOpener(W::Table, [&](TObjectType type, QString& name, const QString& parent) {
        opened << QString::number(type) + ':' + name + ':' + parent;
    });
    QString name = "CUSTOMERS";
    EXPECT_TRUE(registry.open(otView, name, ""));
    // Two ways to fail: a procedure has a window but no opener here, and a role has no window at
    // all. Neither may call the Table opener.
    EXPECT_FALSE(registry.open(otProcedure, name, ""));
    EXPECT_FALSE(registry.open(otRole, name, ""));
    // The 3 is the numeric value of otView: the opener receives the kind asked for, although views
    // and tables share a window.
    EXPECT_EQ(opened, QStringList{"3:CUSTOMERS:"});
}

TEST(UpdateCheck, OnlyAStrictVersionOnAnHttpsAddressCounts)
{
    // One to four numeric parts are accepted and surrounding blanks are ignored. Letters, empty
    // parts, a trailing dot or a fifth part make the whole text invalid.
    const std::pair<QString, bool> versions[] = {
        {"1.2.3", true}, {"2", true},     {"1.2.3.4", true}, {" 1.2 ", true}, {"1.2.3.4.5", false},
        {"1.2b", false}, {"v1.2", false}, {"", false},       {"1..2", false}, {"1.2.", false},
    };
    for (const auto& [text, valid] : versions)
        EXPECT_EQ(UpdateCheck::parseVersion(text).has_value(), valid) << text.toStdString();

    // The scheme must be https and a host must be present, which the address with three slashes
    // lacks.
    const std::pair<QString, bool> addresses[] = {
        {"https://example.org/wyn.txt", true}, {"http://example.org/wyn.txt", false},
        {"https:///wyn.txt", false},           {"", false},
        {"ftp://example.org/wyn.txt", false},
    };
    for (const auto& [url, usable] : addresses)
        EXPECT_EQ(UpdateCheck::isUsableUrl(url), usable) << url.toStdString();
    // This build names no address, so the check never runs in the tests.
    EXPECT_FALSE(UpdateCheck::isUsableUrl(UpdateCheck::buildUpdateUrl()));

    const QByteArray page = "<html><WYNName>WYN</WYNName><WYNVersion>2.1.0</WYNVersion>"
                            "<WYNDownload>https://example.org/x.exe</WYNDownload></html>";
    // Only a strictly higher version counts: 2.1.0 is offered to 2.0.9 but not to 2.1.0 itself.
    // The page with "9.0 beta" yields nothing, although 9 is above 1.
    EXPECT_EQ(UpdateCheck::newerVersion(page, QVersionNumber(2, 0, 9)), QVersionNumber(2, 1, 0));
    EXPECT_FALSE(UpdateCheck::newerVersion(page, QVersionNumber(2, 1, 0)).has_value());
    EXPECT_FALSE(UpdateCheck::newerVersion("<WYNVersion>9.0 beta</WYNVersion>", QVersionNumber(1)).has_value());
    EXPECT_EQ(UpdateCheck::question(QVersionNumber(2, 1)),
              "New version 2.1 is available.\nDo you want to download it now?");
}
