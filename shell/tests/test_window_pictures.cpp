// The connection journal as a user sees it in the main window: every label
// and caption whole at the default font, its header following the window when
// restored, and no button that can be clicked for nothing. The pictures are
// written beside the test program so that a reviewer can look at them.
#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/admin/UAM012D.h"
#include "platform/db/query.h"
#include "platform/ui/menu_images.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

namespace {

using shelltest::ShellEnvironment;

class WindowPicturesTest : public ::testing::Test {
protected:
    WindowPicturesTest()
    {
        // As the application object does at start-up.
        ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
        shelltest::prepareMainWindow(env, splash, window, [](int) {});
    }
    ~WindowPicturesTest() override
    {
        window.reset();
        splash.reset();
    }

    // The start-up runs once the main window is on screen, as in the application.
    TFAM012D* openJournal()
    {
        window->resize(1024, 720);
        window->show();
        QCoreApplication::processEvents();
        if (!env.recorder.lastText().isEmpty())
            return nullptr;
        // The start-up opened the home page: closed, the journal is the one window.
        if (TFMainMDI* home = window->homePage())
            if (!home->closeWindow())
                return nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window->acJournalCons->trigger();
        const QList<QMdiSubWindow*> windows = window->MDIArea->subWindowList();
        if (windows.size() != 1)
            return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<TFAM012D*>(windows.first()->widget());
    }

    static QString artefact(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
};

TEST_F(WindowPicturesTest, JournalTextsFitAndItsHeaderFollowsTheWindow)
{
    TFAM012D* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("journal-window.png"))));
    EXPECT_TRUE(journal->ToolBar1->grab().save(artefact(QStringLiteral("button-bar.png"))));

    QComboBox* activity = journal->cbActivite;
    activity->setCurrentIndex(0);
    EXPECT_GE(activity->width(), activity->fontMetrics().horizontalAdvance(activity->currentText()) + 20)
        << "the follow-up type box shows \"" << activity->currentText().toStdString() << "\" whole";

    const TDBGColumn* action = nullptr;
    for (int i = 0; i < journal->gridData->Columns().Count(); ++i)
        if (journal->gridData->Columns()[i]->FieldName() == QStringLiteral("TYPE_SES"))
            action = journal->gridData->Columns()[i];
    ASSERT_NE(action, nullptr);
    EXPECT_GT(action->Width(), journal->gridData->fontMetrics().horizontalAdvance(QStringLiteral("Action")));

    // The window's tab is as wide as its text, maximised or restored.
    QTabBar* tabs = window->MDITabSet();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_LT(tabs->tabRect(0).width(), tabs->width() / 2);
    QMdiSubWindow* sub = journal->subWindow();
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    sub->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("journal-restored.png"))));
    EXPECT_LT(tabs->tabRect(0).width(), tabs->width() / 2);
}

TEST_F(WindowPicturesTest, JournalWindowShowsItsOwnPicture)
{
    TFAM012D* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    QMdiSubWindow* sub = journal->subWindow();
    ASSERT_NE(sub, nullptr);
    // The picture of its tab (image 15), drawn from the icon theme.
    const QImage expected = ui::MenuImages::instance().icon(15).pixmap(16, 16).toImage();
    EXPECT_FALSE(ui::MenuImages::instance().themeIconName(15).isEmpty());
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), expected);
}

} // namespace
