/*
 * Drives a whole Designer through its object inspector and report tree and checks the document
 * behind them. A fixture loads a two-band template with one extra memo, then the property tests
 * select something, set a value or typed text through the inspector, and read the outcome back
 * from the document, the displayed text and the undo count. The tree test goes the other way
 * round, changing the selection in one view and expecting the other view and the current page to
 * follow. The last two tests look up the docks and save a picture of the window.
 */
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/designer.h"
#include "platform/report/designer/object_inspector.h"
#include "platform/report/designer/report_tree.h"
#include "platform/report/designer/tests/designer_test_support.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QTabBar>

#include <gtest/gtest.h>

#include <iostream>

using namespace report;
using report::test::designMemo;
using report::test::twoBandTemplate;

namespace {

class InspectorTest : public ::testing::Test {
protected:
    // The template is complete before setTemplate, so the preparation leaves the undo stack empty
    // and the tests can count steps from zero.
    InspectorTest()
    {
        // Messages go to the recorder and not to a modal box, which would block the run; the
        // rename test reads the refusal back from it.
        designer.setMessageHook([this](ui::MessageKind kind, const QString& text, ui::MessageButtons buttons) {
            return recorder.show(kind, text, buttons);
        });
        ReportTemplate reportTemplate = twoBandTemplate();
        ReportObject prenom =
            designMemo(QStringLiteral("Prenom"), 310, 0, 100, 20, QStringLiteral("[QSuivi.\"PRENOM\"]"));
        // A font other than the default one of Nom, so that selecting both memos gives two
        // differing font values.
        prenom.font.name = QStringLiteral("Times New Roman");
        reportTemplate.pages[0].bands[1].objects.push_back(prenom);
        designer.document().setTemplate(reportTemplate);
        // Fixed here so that the expected decimal comma and the French words do not depend on the
        // machine's settings.
        inspector().setLocale(QLocale(QLocale::French, QLocale::France));
    }
    ObjectInspector& inspector() { return *designer.inspector(); }
    // The name must exist, because a lookup that finds nothing gives a null pointer and this
    // dereferences it.
    const ReportObject& object(const QString& name) { return *designer.document().object(name); }

    // Declared before the designer, so it is destroyed after it and the hook's target outlives the
    // designer that calls it.
    ui::MessageRecorder recorder;
    Designer designer;
};

} // namespace

TEST_F(InspectorTest, AFontChosenForOneMemoIsOneUndoStep)
{
    designer.document().setSelection({QStringLiteral("Nom")});
    EXPECT_TRUE(inspector().propertyNames().contains(QStringLiteral("Font")));
    EXPECT_EQ(inspector().valueText(QStringLiteral("Font")), QStringLiteral("Arial, 10"));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(12);
    font.setBold(true);
    EXPECT_TRUE(inspector().setValue(QStringLiteral("Font"), font));
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    EXPECT_EQ(object(QStringLiteral("Nom")).font.name, QStringLiteral("Courier New"));
    EXPECT_TRUE(object(QStringLiteral("Nom")).font.bold);
    EXPECT_EQ(inspector().valueText(QStringLiteral("Font")), QStringLiteral("Courier New, 12, gras"));
    designer.document().undoStack().undo();
    // Nom started with a default-constructed ReportFont, the one shown as "Arial, 10", so one undo
    // must bring back exactly that.
    EXPECT_EQ(object(QStringLiteral("Nom")).font, ReportFont{});
}

TEST_F(InspectorTest, SeveralObjectsShowWhatTheyShareAndChangeTogether)
{
    designer.document().setSelection({QStringLiteral("Nom"), QStringLiteral("Prenom")});
    EXPECT_FALSE(inspector().propertyNames().contains(QStringLiteral("Name")));
    EXPECT_TRUE(inspector().valueText(QStringLiteral("Font")).isEmpty()); // Arial and Times differ
    EXPECT_EQ(inspector().valueText(QStringLiteral("Top")), QStringLiteral("0,00")); // shared
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9);
    EXPECT_TRUE(inspector().setValue(QStringLiteral("Font"), font));
    // Two memos changed, yet a single step: one undo takes both back together.
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    EXPECT_EQ(object(QStringLiteral("Nom")).font.name, QStringLiteral("Verdana"));
    EXPECT_EQ(object(QStringLiteral("Prenom")).font.name, QStringLiteral("Verdana"));
    EXPECT_EQ(inspector().valueText(QStringLiteral("Font")), QStringLiteral("Verdana, 9"));
    // Through the model's cell, as typed.
    EXPECT_TRUE(inspector().setText(QStringLiteral("HAlign"), QStringLiteral("Centre")));
    EXPECT_EQ(object(QStringLiteral("Prenom")).horizontalAlign, HorizontalAlign::Center);
    EXPECT_EQ(designer.document().undoStack().count(), 2);
}

TEST_F(InspectorTest, LengthsAreTypedInCentimetresWithTheLocalesSeparator)
{
    designer.document().setSelection({QStringLiteral("Nom")});
    // An empty units value means the text must be refused and the memo must stay where it was.
    struct Case {
        const char* typed;
        std::optional<double> units;
    };
    // One centimetre is 37.7953 units, so "1,5" gives 1.5 × 37.7953 = 56.69295. "1.5" is refused
    // because the French separator is the comma.
    const Case cases[] = {{"1,5", 56.69295},     {"0", 0.0},           {"2,25", 85.039425}, {"10", 377.953},
                          {"1.5", std::nullopt}, {"abc", std::nullopt}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        // Read again for each case, since the cases build on one another: the refused "1.5" must
        // leave the 377.953 set by "10".
        const double before = object(QStringLiteral("Nom")).left;
        const bool applied = inspector().setText(QStringLiteral("Left"), QString::fromLatin1(test.typed));
        EXPECT_EQ(applied, test.units.has_value());
        EXPECT_NEAR(object(QStringLiteral("Nom")).left, test.units.value_or(before), 1e-3);
    }
    EXPECT_TRUE(inspector().setText(QStringLiteral("Top"), QStringLiteral("1,5")));
    EXPECT_NEAR(object(QStringLiteral("Nom")).top, 56.693, 1e-3);
    EXPECT_EQ(inspector().valueText(QStringLiteral("Top")), QStringLiteral("1,50"));
}

TEST_F(InspectorTest, ANameAlreadyUsedIsRefusedAndTheOldNameStays)
{
    designer.document().setSelection({QStringLiteral("Nom")});
    // Differs from the existing Prenom only in case, so this also checks that names are compared
    // without regard to case.
    EXPECT_FALSE(inspector().setValue(QStringLiteral("Name"), QStringLiteral("prenom")));
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Ce nom est déjà utilisé dans l'état."));
    EXPECT_NE(designer.document().object(QStringLiteral("Nom")), nullptr);
    EXPECT_FALSE(inspector().setValue(QStringLiteral("Name"), QStringLiteral("MasterData1"))); // a band's
    // Both refusals must leave no step behind; a count taken after the accepted rename would not
    // show that.
    EXPECT_EQ(designer.document().undoStack().count(), 0);
    EXPECT_TRUE(inspector().setValue(QStringLiteral("Name"), QStringLiteral("NomSuivi")));
    // The selection is held by name, so the rename has to replace the old name in it too.
    EXPECT_EQ(designer.document().selection(), QStringList({"NomSuivi"}));
    EXPECT_NE(designer.reportTree()->itemNamed(QStringLiteral("NomSuivi")), nullptr); // the tree follows at once
    EXPECT_EQ(designer.reportTree()->itemNamed(QStringLiteral("Nom")), nullptr);
}

TEST_F(InspectorTest, BandsAndPagesShowTheirOwnProperties)
{
    // With nothing selected the inspector falls back to the page.
    designer.document().setSelection({});
    // The page: read-only lines.
    EXPECT_EQ(inspector().valueText(QStringLiteral("Paper")), QStringLiteral("210 × 297 mm"));
    EXPECT_FALSE(inspector().setText(QStringLiteral("LeftMargin"), QStringLiteral("5")));
    // Page 0, band 1 is MasterData1; a band is shown by its position, not through the selection.
    inspector().showBand(0, 1);
    EXPECT_TRUE(inspector().propertyNames().contains(QStringLiteral("DataSet")));
    EXPECT_FALSE(inspector().propertyNames().contains(QStringLiteral("Condition"))); // a group header's
    EXPECT_EQ(inspector().valueText(QStringLiteral("DataSet")), QStringLiteral("QSuivi"));
    EXPECT_TRUE(inspector().setValue(QStringLiteral("StartNewPage"), true));
    EXPECT_TRUE(designer.document().reportTemplate().pages[0].bands[1].startNewPage);
    EXPECT_TRUE(inspector().setText(QStringLiteral("Height"), QStringLiteral("2")));
    // The typed 2 is in centimetres and is stored as 2 × 37.7953 = 75.5906 units.
    EXPECT_NEAR(designer.document().reportTemplate().pages[0].bands[1].height, 2 * 37.7953, 1e-6);
    EXPECT_EQ(designer.document().undoStack().count(), 2);
}

TEST_F(InspectorTest, ReportTreeAndCanvasShareOneSelectionAcrossPages)
{
    const int second = designer.document().addPage();
    designer.setCurrentPage(second);
    // The band comes first, because the memo below is placed at {page, band 0} and needs that band
    // to exist.
    designer.document().insertBand(second, BandKind::ReportTitle);
    designer.document().insertObject({second, 0}, designMemo(QStringLiteral("Loin"), 0, 0, 50, 20));
    ReportTree& tree = *designer.reportTree();
    // Chosen in the tree: selected on the canvas of its page, which is shown.
    tree.itemNamed(QStringLiteral("Nom"))->setSelected(true);
    EXPECT_EQ(designer.document().selection(), QStringList({"Nom"}));
    // The second page was current until now, so the choice in the tree must have switched the
    // page.
    EXPECT_EQ(designer.currentPage(), 0);
    EXPECT_TRUE(designer.scene(0)->selectedItems().size() == 1);
    // Chosen on the canvas: selected in the tree.
    designer.document().setSelection({QStringLiteral("Loin")});
    EXPECT_EQ(designer.currentPage(), second);
    EXPECT_TRUE(tree.itemNamed(QStringLiteral("Loin"))->isSelected());
    EXPECT_FALSE(tree.itemNamed(QStringLiteral("Nom"))->isSelected());
    // Deleted: gone from the tree at once.
    designer.deleteSelection();
    EXPECT_EQ(tree.itemNamed(QStringLiteral("Loin")), nullptr);
    // Bands in print order under their page.
    QTreeWidgetItem* page = tree.topLevelItem(0);
    // Stops here on a wrong count, as child(0) and child(1) would otherwise be null and
    // dereferenced.
    ASSERT_EQ(page->childCount(), 2);
    EXPECT_EQ(page->child(0)->text(0), QStringLiteral("ReportTitle1"));
    EXPECT_EQ(page->child(1)->text(0), QStringLiteral("MasterData1"));
}

TEST_F(InspectorTest, DocksAreNamedForTheViewMenu)
{
    // Qt's saveState and restoreState recognise a dock by its objectName, so changing one of these
    // names would lose its saved place.
    for (const char* name : {"Object Inspector", "Data Tree", "Report Tree"}) {
        ASSERT_NE(designer.dock(QLatin1String(name)), nullptr) << name;
        EXPECT_EQ(designer.dock(QLatin1String(name))->objectName(), QLatin1String(name));
    }
}

TEST_F(InspectorTest, ScreenshotWithTheInspectorAndTheTrees)
{
    designer.resize(1200, 760);
    designer.show();
    designer.setZoom(1);
    designer.document().setSelection({QStringLiteral("Nom")});
    // Lets the pending layout and paint events run, so that the grab shows the window in its
    // settled state.
    QApplication::processEvents();
    const QImage shot = designer.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture goes to the directory named by the environment variable, or to the temporary
    // directory when that is unset. It is not compared with anything; it is there to be looked at.
    const QString path = QDir(qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()))
                             .filePath(QStringLiteral("report-designer-docks.png"));
    EXPECT_TRUE(shot.save(path));
    std::cout << "designer with docks screenshot: " << path.toStdString() << std::endl;
}
