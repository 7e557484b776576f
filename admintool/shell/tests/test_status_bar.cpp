// The status bar as a widget: panels laid out, the automatic hint, hosted controls.

#include "admintool/shell/object_images.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>

using namespace wyn;

namespace {

// Drives a TStatusBarPro through its panels and reads back widths, rectangles, hints and hosted
// controls. Panels are created by the bar's own Panels() collection, so a test holds plain
// pointers that it never deletes. Sizes are fixed by resize, which lets the expected positions be
// worked out by hand. Only the width, the part count and the pointer tests call layoutParts
// themselves.
TStatusPanelPro* addPanel(TStatusBarPro& bar, int width)
{
    TStatusPanelPro* panel = bar.Panels().Add();
    panel->setWidth(width);
    return panel;
}

} // namespace

TEST(StatusBarPro, WidthsOfAutoPanelsAreSetByTheLayoutOnly)
{
    TStatusBarPro bar;
    bar.resize(600, 19);
    TStatusPanelPro* plain = addPanel(bar, 80);
    TStatusPanelPro* text = addPanel(bar, 50);
    text->setAutoWidth(true);
    text->setText("Client version");
    TStatusPanelPro* rest = addPanel(bar, 50);
    rest->setAutoSize(true);
    bar.layoutParts();

    // An auto-width panel is as wide as its text in the panel's own font plus 7 pixels, so the
    // expected value is measured and not written as a constant.
    const int textWidth = QFontMetrics(text->Font()).horizontalAdvance("Client version") + 7;
    EXPECT_EQ(text->Width(), textWidth);
    text->setWidth(5);
    EXPECT_EQ(text->Width(), textWidth);
    // The auto-size panel gets what the other two leave of the 600 pixels. Setting 5 by hand
    // changes neither kind of automatic panel.
    EXPECT_EQ(rest->Width(), 600 - 80 - textWidth);
    rest->setWidth(5);
    EXPECT_EQ(rest->Width(), 600 - 80 - textWidth);

    // A fixed panel accepts a set width only within its limits: 200 is cut to 90, and 10 is raised
    // to 60.
    plain->setMinWidth(60);
    plain->setMaxWidth(90);
    plain->setWidth(200);
    EXPECT_EQ(plain->Width(), 90);
    plain->setWidth(10);
    EXPECT_EQ(plain->Width(), 60);

    rest->setMaxWidth(100);
    rest->setAutoSize(false);
    EXPECT_EQ(rest->Width(), 100);
}

TEST(StatusBarPro, ABarOf129PanelsLaysOutOnly128Parts)
{
    TStatusBarPro bar;
    bar.resize(2000, 19);
    for (int i = 0; i < 129; ++i)
        addPanel(bar, 10);
    bar.layoutParts();
    EXPECT_EQ(bar.partCount(), 128);
    // Index 128 is the 129th panel. It has no part, so its rectangle is the null QRect.
    EXPECT_EQ(bar.partRect(128), QRect());
}

TEST(StatusBarPro, TheAutomaticHintGoesToPanelZeroWhenItsPanelIsGone)
{
    TStatusBarPro bar;
    bar.resize(600, 19);
    for (int i = 0; i < 6; ++i)
        addPanel(bar, 60);
    bar.setAutoHint(true);
    bar.setAutoHintPanelIndex(5);
    EXPECT_EQ(bar.AutoHintPanelIndex(), 5);
    // With six panels the last valid index is 5, so 6 is ignored and the earlier choice stays.
    bar.setAutoHintPanelIndex(6);
    EXPECT_EQ(bar.AutoHintPanelIndex(), 5);
    // Deleting from the end down to three panels removes panel 5, and the index must then fall
    // back to 0 rather than point past the end.
    while (bar.Panels().Count() > 3)
        bar.Panels().Delete(bar.Panels().Count() - 1);
    EXPECT_EQ(bar.AutoHintPanelIndex(), 0);

    EXPECT_TRUE(bar.ShowHint("Connect to\r\nthe database"));
    // A line break of two characters becomes one space, since a panel shows a single line.
    EXPECT_EQ(bar.Panels().Items(0)->Text(), "Connect to the database");

    bar.setSimplePanel(true);
    EXPECT_TRUE(bar.ShowHint("one\r\ntwo"));
    EXPECT_EQ(bar.SimpleText(), "one two");

    QString handled;
    bar.OnHint = [&](TStatusBarPro*, const QString& hint) { handled = hint; };
    // ShowHint returns true when the bar displays the text itself. With OnHint set the handler
    // receives the text and the result is false.
    EXPECT_FALSE(bar.ShowHint("given"));
    EXPECT_EQ(handled, "given");
    bar.setAutoHint(false);
    EXPECT_FALSE(bar.ShowHint("off"));
}

TEST(StatusBarPro, AHostedControlMovesFromItsPanelToTheNewOne)
{
    QWidget form;
    form.resize(800, 100);
    auto* bar = new TStatusBarPro(&form);
    bar->resize(800, 19);
    for (int i = 0; i < 4; ++i)
        addPanel(*bar, 100);
    // The box starts without a parent. setControl makes it a child of the bar, which itself
    // belongs to the form, so Qt deletes both with the form.
    auto* box = new QCheckBox("Auto DDL");
    bar->Panels().Items(2)->setControl(box);
    EXPECT_EQ(box->parentWidget(), bar);
    EXPECT_TRUE(bar->partRect(2).contains(box->geometry().center()));

    bar->Panels().Items(1)->setControl(box);
    // A control sits in one panel at a time: giving it to panel 1 must also clear panel 2's
    // pointer.
    EXPECT_EQ(bar->Panels().Items(2)->Control(), nullptr);
    EXPECT_EQ(bar->Panels().Items(1)->Control(), box);
    EXPECT_TRUE(bar->partRect(1).contains(box->geometry().center()));

    bar->setSimplePanel(true);
    // isHidden is asked because the form is never shown, and isVisible would be false in both
    // modes.
    EXPECT_TRUE(box->isHidden());
    bar->setSimplePanel(false);
    EXPECT_FALSE(box->isHidden());
}

TEST(StatusBarPro, AssignCopiesThePanelButNotItsControlIndentOrContextHandler)
{
    TStatusBarPro bar;
    TStatusPanelPro* source = bar.Panels().Add();
    source->setText("user");
    source->setHint("Active user");
    source->setImageIndex(33);
    source->setIndent(4);
    source->setColor(Qt::red);
    auto* box = new QCheckBox(&bar);
    source->setControl(box);
    int clicks = 0;
    source->OnClick = [&](TStatusPanelPro*) { ++clicks; };
    source->OnContextPopup = [](TStatusPanelPro*, const QPoint&) { return true; };

    TStatusPanelPro* target = bar.Panels().Add();
    target->Assign(*source);
    EXPECT_EQ(target->Text(), "user");
    EXPECT_EQ(target->Hint(), "Active user");
    EXPECT_EQ(target->ImageIndex(), 33);
    EXPECT_EQ(target->Color(), QColor(Qt::red));
    // Setting a colour on the source turned its ParentColor off, and the copy must carry that too,
    // not just the colour.
    EXPECT_FALSE(target->ParentColor());
    EXPECT_EQ(target->Indent(), 0);
    EXPECT_EQ(target->Control(), nullptr);
    EXPECT_FALSE(bool(target->OnContextPopup));
    // OnClick is copied, so calling the target's handler raises the counter that the source's
    // lambda captured.
    target->OnClick(target);
    EXPECT_EQ(clicks, 1);

    TStatusPanelPro::PlainPanel plain;
    plain.text = "plain";
    plain.width = 77;
    plain.alignment = TStatusPanelPro::TAlignment::Right;
    target->Assign(plain);
    EXPECT_EQ(target->Text(), "plain");
    EXPECT_EQ(target->Width(), 77);
    EXPECT_EQ(target->Alignment(), TStatusPanelPro::TAlignment::Right);
    // A PlainPanel carries no hint, so the one taken from the earlier Assign has to survive.
    EXPECT_EQ(target->Hint(), "Active user");
}

TEST(StatusBarPro, PanelsUnderThePointerAnswerHintsAndClicks)
{
    TStatusBarPro bar;
    bar.resize(300, 19);
    TStatusPanelPro* first = addPanel(bar, 100);
    TStatusPanelPro* second = addPanel(bar, 100);
    bar.layoutParts();
    EXPECT_EQ(bar.panelAt(QPoint(50, 5)), first);
    EXPECT_EQ(bar.panelAt(QPoint(150, 5)), second);
    bar.setLayoutDirection(Qt::RightToLeft);
    // Right to left, the first panel occupies x 200 to 300 of the 300 pixels, so x 250 now hits
    // it.
    EXPECT_EQ(bar.panelAt(QPoint(250, 5)), first);
    EXPECT_EQ(second->BiDiMode(), Qt::RightToLeft);
}
