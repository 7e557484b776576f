// The codebase window over a snippet file of the test's own, with the boxes recorded.

#include "admintool/common/codebase.h"
#include "admintool/editors/tests/editors_fixture.h"
#include "admintool/editors/wnd_wyn_cb.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wyn;

namespace {

// Stands in for the SQL editor and keeps each statement it is handed, so a test can compare the
// exact text sent.
class TRecordingEditor : public ISqlTextSink {
public:
    void addStatement(const QString& text) override { received << text; }
    QStringList received;
};

class CodebaseWindowTest : public ::testing::Test {
protected:
    // Writes the file before a window is opened: two items, the second padded with blanks and line
    // breaks so that the Use test can see them trimmed.
    void SetUp() override
    {
        fileName = folder.filePath(QStringLiteral("WYN.cb"));
        TCodebase initial;
        initial.Add(0, QStringLiteral("First"), QStringLiteral("select 1 from rdb$database"));
        initial.Add(1, QStringLiteral("Second"), QStringLiteral("\r\n  select 2 from rdb$database \r\n"));
        initial.Save(fileName);
    }
    // Each window gets the same store and file, so a second call shows what is left after the
    // first window was dismissed.
    std::unique_ptr<Twnd_wyn_CB> open()
    {
        return std::make_unique<Twnd_wyn_CB>(store, fileName, [this] { return &sqlEditor; });
    }
    // A missing or unreadable file gives an empty array, the same as an empty file.
    QByteArray fileContent() const
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Panel 0 holds the item count, panel 1 the Modified mark.
    static QString panel(Twnd_wyn_CB& window, int index) { return window.statusBar()->Panels().Items(index)->Text(); }

    QTemporaryDir folder;
    QString fileName;
    TCodebase store;
    TRecordingEditor sqlEditor;
    // Installs itself when the fixture is built, before SetUp, so the questions of a window are
    // already answered here when it opens.
    test::MessageRecorder boxes;
};

} // namespace

TEST_F(CodebaseWindowTest, ListsTheFileAndCountsItsItems)
{
    auto window = open();
    ASSERT_EQ(window->box()->count(), 2);
    EXPECT_EQ(window->box()->item(1)->text(), QStringLiteral("Second"));
    EXPECT_EQ(panel(*window, 0), QStringLiteral("2 items"));
    EXPECT_TRUE(window->editor()->isReadOnly());
    // Until a row is selected there is no snippet to edit, hence the read-only editor above;
    // selecting one fills and unlocks it.
    window->box()->setCurrentRow(0);
    EXPECT_FALSE(window->editor()->isReadOnly());
    EXPECT_EQ(window->editor()->text(), QStringLiteral("select 1 from rdb$database"));
}

TEST_F(CodebaseWindowTest, AnAddedSnippetWithoutTextIsLostOnReopening)
{
    auto window = open();
    boxes.typed = {QStringLiteral("Third")};
    window->bAddClick();
    EXPECT_EQ(boxes.inputCaptions, QStringList{QStringLiteral("New code")});
    ASSERT_EQ(window->box()->count(), 3);
    EXPECT_EQ(window->box()->currentRow(), 2);
    EXPECT_EQ(panel(*window, 0), QStringLiteral("3 items"));
    // Dismissed while Third still has no text; the reopened list is back at the two items of
    // SetUp.
    window->reject();

    auto again = open();
    EXPECT_EQ(again->box()->count(), 2);
}

TEST_F(CodebaseWindowTest, ADuplicateTitleIsRefused)
{
    auto window = open();
    // Differs from the stored Second in case alone, so the refusal shows that titles are compared
    // without regard to case.
    boxes.typed = {QStringLiteral("second")};
    window->bAddClick();
    EXPECT_EQ(window->box()->count(), 2);
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("This name is already used.")});
}

TEST_F(CodebaseWindowTest, RenamingToItsOwnNameIsRefused)
{
    auto window = open();
    window->box()->setCurrentRow(0);
    boxes.typed = {QStringLiteral("First")};
    // Taken before the refused rename, to show that a refusal leaves the file byte for byte as it
    // was.
    const QByteArray before = fileContent();
    window->bEditClick();
    EXPECT_EQ(boxes.offered, QStringList{QStringLiteral("First")});
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("This name is already used.")});
    EXPECT_EQ(fileContent(), before);

    // The recorder has used up the first answer; with none left the input box would act as
    // cancelled.
    boxes.typed = {QStringLiteral("Renamed")};
    window->bEditClick();
    EXPECT_EQ(window->box()->item(0)->text(), QStringLiteral("Renamed"));
    EXPECT_TRUE(fileContent().contains("Renamed"));
}

TEST_F(CodebaseWindowTest, MovingPastTheEndsDoesNothingAndSavesNothing)
{
    auto window = open();
    // With the file gone, a save would create it again, so its absence after both moves shows that
    // nothing was written.
    QFile::remove(fileName);
    window->box()->setCurrentRow(0);
    // 0 moves up and 1 moves down, so row 0 here and row 1 below are the two ends.
    window->cmMove(0);
    window->box()->setCurrentRow(1);
    window->cmMove(1);
    EXPECT_FALSE(QFile::exists(fileName));
    EXPECT_EQ(window->box()->item(0)->text(), QStringLiteral("First"));

    // Row 1 is still current, so this move up is possible: Second goes to row 0, the selection
    // goes with it and the file is written.
    window->cmMove(0);
    EXPECT_EQ(window->box()->item(0)->text(), QStringLiteral("Second"));
    EXPECT_EQ(window->box()->currentRow(), 0);
    TCodebase saved;
    saved.Load(fileName);
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.Items.at(0).Name, QStringLiteral("Second"));
}

TEST_F(CodebaseWindowTest, SaveChangesAnsweredNoDiscardsTheEdit)
{
    auto window = open();
    window->box()->setCurrentRow(0);
    window->editor()->setText(QStringLiteral("select 3 from rdb$database"));
    EXPECT_EQ(panel(*window, 1), QStringLiteral("Modified"));
    boxes.answer = false;
    // Leaving a modified row asks first. No drops the edit and clears the mark, so coming back
    // finds the old text.
    window->box()->setCurrentRow(1);
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Save changes?")});
    EXPECT_EQ(panel(*window, 1), QString());
    window->box()->setCurrentRow(0);
    EXPECT_EQ(window->editor()->text(), QStringLiteral("select 1 from rdb$database"));

    window->editor()->setText(QStringLiteral("select 4 from rdb$database"));
    boxes.answer = true;
    window->box()->setCurrentRow(1);
    TCodebase saved;
    saved.Load(fileName);
    EXPECT_EQ(saved.Items.at(0).Text, QStringLiteral("select 4 from rdb$database"));
}

TEST_F(CodebaseWindowTest, DeleteAsksAndEmptiesTheEditor)
{
    auto window = open();
    window->box()->setCurrentRow(0);
    boxes.answer = false;
    window->bDelClick();
    EXPECT_EQ(window->box()->count(), 2);
    boxes.answer = true;
    window->bDelClick();
    EXPECT_EQ(boxes.messages().last(), QStringLiteral("Delete selected item?"));
    ASSERT_EQ(window->box()->count(), 1);
    EXPECT_TRUE(window->editor()->text().isEmpty());
    EXPECT_EQ(panel(*window, 0), QStringLiteral("1 items"));
    TCodebase saved;
    saved.Load(fileName);
    EXPECT_EQ(saved.Count(), 1);
}

TEST_F(CodebaseWindowTest, UseAppendsTheTrimmedTextAndCloses)
{
    auto window = open();
    window->box()->setCurrentRow(1);
    // Shown first, so that being hidden at the end is the work of Use and not the starting state.
    window->show();
    // Return in the list acts as Use; the blanks and line breaks around the stored text are gone
    // when it arrives.
    QTest::keyClick(window->box(), Qt::Key_Return);
    EXPECT_EQ(sqlEditor.received, QStringList{QStringLiteral("select 2 from rdb$database")});
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CodebaseWindowTest, UseWithoutASelectionDoesNothing)
{
    auto window = open();
    window->bUseClick();
    EXPECT_TRUE(sqlEditor.received.isEmpty());
}
