// The main window's ribbon as users see it, page by page: for the supervisor
// every page, for a user without administration and invoicing rights only
// the pages left to them. The pictures are written beside the test program
// for a reviewer to look at.

#include "shell_test_support.h"

#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/ui/menu_images.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

namespace {

using shelltest::ShellEnvironment;

class MainWindowPicturesTest : public ::testing::Test {
protected:
    MainWindowPicturesTest() { ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme); }

    // Every page whose tab the user sees, one picture each.
    QStringList photograph(const QString& who)
    {
        TFMainRUO window;
        // Shown, the window begins the start-up, which stops without a
        // launcher's arguments; it must not end the test program's event loops.
        window.setTerminator([](int) {});
        window.resize(1280, 760);
        window.HideMenus();
        window.show();
        QStringList shot;
        for (ui::RibbonPage* page : window.MainPager->pages()) {
            if (!window.MainPager->isPageTabVisible(page))
                continue;
            window.MainPager->setCurrentPage(page);
            QCoreApplication::processEvents();
            const QString file = QDir(QCoreApplication::applicationDirPath())
                                     .filePath(QStringLiteral("main-window-%1-%2.png").arg(who, page->objectName()));
            EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
            shot << page->objectName();
        }
        return shot;
    }

    ShellEnvironment env;
};

TEST_F(MainWindowPicturesTest, SupervisorSeesEveryPage)
{
    Session::current().userNumber = 1;
    EXPECT_EQ(photograph(QStringLiteral("supervisor")),
              QStringList({"pgIndiv", "pgAgenda", "pgVentes", "pgOutils", "pgPerso", "pgAdmin"}));
}

TEST_F(MainWindowPicturesTest, UserWithoutAdministrationNorInvoicing)
{
    Session::current().userNumber = 3;
    env.execute("delete from LIA_CONS_GRP where NUM_CONS_LIA = 3");
    env.execute("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (902, 'Sans administration')");
    env.execute("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (3, 902)");
    env.execute("delete from GEN_CONS_GRP_DROITS where NUM_GROUP_DR = 902");
    for (const char* right : {"FIC_INDIV", "FIC_COURRIER", "FIC_APPEL", "FIC_RESSOURCE", "ADMIN_FR"})
        env.execute("insert into GEN_CONS_GRP_DROITS (NUM_GROUP_DR, ID_GROUP_DR, VOIR_GROUP_DR) values (902, ?, 1)",
                    {QString::fromLatin1(right)});
    EXPECT_EQ(photograph(QStringLiteral("agent")), QStringList({"pgIndiv", "pgAgenda", "pgOutils", "pgPerso"}));
}

} // namespace
