// The menus of the ribbon on the demonstration installation as it is
// delivered: each adviser finds the demonstration's follow-up types under
// "Données" and "Suivis", in their order, instead of the empty-menu notice,
// and the Documentation menu lists the demonstration's own guide.

#include "shell_test_support.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

namespace {

QString enabledItemsOf(const QMenu* menu)
{
    QStringList items;
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled())
            items << item->text();
    return items.join(u'|');
}

TEST(DemoMenus, EveryAdviserFindsTheDemonstrationFollowUpTypesInTheDossierMenus)
{
    shelltest::ShellEnvironment env;
    // The supervisor, an adviser of the advisers' group, and one of the secretariat.
    for (int user : {1, 3, 4}) {
        Session::current().userNumber = user;
        env.functions->setConsOptUser(user);
        auto window = std::make_unique<TFMainRUO>();
        window->setTerminator([](int) {});
        for (const char* name : {"popSuiviV3", "popAttribV3"}) {
            QMenu* popup = window->ribbonParts().menu(QString::fromLatin1(name));
            ASSERT_NE(popup, nullptr) << name;
            QMetaObject::invokeMethod(popup, "aboutToShow");
            EXPECT_EQ(enabledItemsOf(popup), QStringLiteral("Installation|Conseil en élevage"))
                << name << " user " << user;
        }
        TFormFactory::instance().CloseAllMDIForm();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(DemoMenus, TheDocumentationMenuListsTheDemonstrationGuide)
{
    shelltest::ShellEnvironment env;
    Session::current().userNumber = 2;
    env.functions->setConsOptUser(2);
    auto window = std::make_unique<TFMainRUO>();
    window->setTerminator([](int) {});
    // The resources the demonstration layout copies into its Ressources-0 folder.
    TReportDispatch::instance().setResourcesFolder(QStringLiteral(TAMRO_DEMO_RESOURCES));
    QMenu* popup = window->ribbonParts().menu(QStringLiteral("popDocuments"));
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "aboutToShow");
    QAction* guide = nullptr;
    for (QAction* item : popup->actions())
        if (item->text() == QStringLiteral("Guide de la démonstration"))
            guide = item;
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isEnabled());
    const QFileInfo file(TReportMenu::hintOf(guide));
    EXPECT_TRUE(file.isFile()) << qPrintable(file.filePath());
    EXPECT_EQ(file.suffix(), QStringLiteral("pdf"));
    TReportDispatch::instance().setResourcesFolder(QString());
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
