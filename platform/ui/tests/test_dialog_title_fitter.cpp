/*
 * Installs the title fitter in the application, then checks that a small dialog is shown at least
 * as wide as its title needs, while a maximum width set on the dialog still wins.
 */
#include "platform/ui/dialog_title_fitter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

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

TEST(DialogTitleFitter, ASmallDialogIsShownWideEnoughForItsWholeTitle)
{
    ensureApplication();
    ui::DialogTitleFitter::install();
    ui::DialogTitleFitter::install(); // once only
    QDialog small;
    small.setWindowTitle(QStringLiteral("Export des données - Tamro"));
    (new QVBoxLayout(&small))->addWidget(new QLabel(QStringLiteral("Ok"), &small));
    // Sized to its one short label first, so the title's width has to come from showing the
    // dialog.
    small.adjustSize();
    small.show();
    EXPECT_GE(small.width(), ui::DialogTitleFitter::titleWidth(small));

    QDialog fixed;
    fixed.setWindowTitle(small.windowTitle());
    fixed.setMaximumWidth(120);
    fixed.show();
    EXPECT_LE(fixed.width(), 120) << "a dialog's own maximum holds";
}

} // namespace
