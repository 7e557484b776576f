// The mailing lists manager on the demo database, offscreen: its tree, the
// states of its elements, loading a static and a dynamic list, adding by
// number, removing, the tree menu's creations and the mailing actions.

#include "modules/sales/UAM018B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/data_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sales::mailing;

namespace {

class MailingListManagerTest : public ::testing::Test {
protected:
    MailingListManagerTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        CurrentUser::attach(*database, 1);
        environment.services.allowAll = true;
    }
    ~MailingListManagerTest() override { Session::current().userNumber = 0; }

    std::unique_ptr<TFAM018B> openManager()
    {
        auto manager = std::make_unique<TFAM018B>();
        manager->SetParam(QStringLiteral("FAM018B"), TFAM018B::CaptionText, 150, false, true);
        manager->show();
        QApplication::processEvents();
        manager->openLine = [this](const QString& line) { opened << line; };
        manager->mailHandler = [] { return QStringLiteral("thunderbird.desktop"); };
        return manager;
    }
    QList<int> loadedMembers(TFAM018B& manager)
    {
        QList<int> found;
        for (const QString& number : manager.memberValues(QStringLiteral("NUM_ADR")))
            found << number.toInt();
        std::sort(found.begin(), found.end());
        return found;
    }
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*testdb::EmbeddedTestDatabase::connect(path), sql, params);
    }

    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
    QStringList opened;
};

TEST_F(MailingListManagerTest, TheDemoTreeOpensAndSelectingAListShowsItClosedUntilItIsLoaded)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->findNode(1));
    ASSERT_TRUE(manager->TreePub->findNode(3));
    EXPECT_TRUE(manager->lbInfo->text().contains(TFAM018B::WelcomeTitle));
    EXPECT_FALSE(manager->btLoad->isEnabled());

    ASSERT_TRUE(manager->TreePub->locate(3));
    EXPECT_TRUE(manager->lbInfo->text().contains(QStringLiteral("statique")));
    EXPECT_FALSE(manager->QData->active());
    manager->btLoad->click();
    ASSERT_TRUE(manager->isLoaded());
    EXPECT_EQ(loadedMembers(*manager), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(manager->QData->fieldByName(QStringLiteral("ADRESSE4_ADR"))->displayLabel(), QStringLiteral("N° et rue"));

    // Another list: closed again, its own members once loaded.
    ASSERT_TRUE(manager->TreePub->locate(4));
    EXPECT_FALSE(manager->QData->active());
    EXPECT_TRUE(manager->lbInfo->text().contains(QStringLiteral("dynamique")));
    EXPECT_FALSE(manager->edAddNum->isEnabled());
    manager->btLoad->click();
    ASSERT_TRUE(manager->isLoaded());
    EXPECT_EQ(loadedMembers(*manager).size(),
              stored(QStringLiteral("select count(*) from P_V_GEN_ADRESSE(-1)")).toInt());
}

TEST_F(MailingListManagerTest, AddingByNumberNeedsALoadedListAndRemovingAsksFirst)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(3));
    manager->edAddNum->setText(QStringLiteral("7"));
    manager->addByNumber();
    EXPECT_EQ(environment.messages.lastText(), NotLoadedMessage);
    manager->LoadList();
    manager->edAddNum->setText(QStringLiteral("7"));
    manager->addByNumber();
    EXPECT_TRUE(loadedMembers(*manager).contains(7));
    EXPECT_TRUE(manager->edAddNum->text().isEmpty());

    manager->QData->locate(QStringLiteral("NUM_ADR"), QVariantList{7});
    const QString name = manager->QData->fieldByName(QStringLiteral("ADRESSE1_ADR"))->asString();
    environment.messages.answers << ui::MessageAnswer::No << ui::MessageAnswer::Yes;
    manager->removeMember();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Retirer ") + name + QStringLiteral(" de la liste ?"));
    EXPECT_TRUE(loadedMembers(*manager).contains(7));
    manager->QData->locate(QStringLiteral("NUM_ADR"), QVariantList{7});
    manager->removeMember();
    EXPECT_FALSE(loadedMembers(*manager).contains(7));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = 3")).toInt(), 6);
}

TEST_F(MailingListManagerTest, ANewListIsCreatedUnderTheFolderAndShownLoaded)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(2));
    environment.messages.inputAnswers << QStringLiteral("Journée portes ouvertes");
    manager->NewList(StaticList);
    const int created =
        stored(QStringLiteral("select NUM_PUB from GEN_PUB_CAT where LIBELLE_PUB = 'Journée portes ouvertes'")).toInt();
    ASSERT_GT(created, 4);
    EXPECT_EQ(manager->currentNumber(), created);
    EXPECT_TRUE(manager->isLoaded());
    EXPECT_EQ(
        stored(QStringLiteral("select MASTER_PUB || '/' || ICON_PUB from GEN_PUB_CAT where NUM_PUB = ?"), {created})
            .toString(),
        QStringLiteral("2/2"));
}

TEST_F(MailingListManagerTest, TheMailLineUsesTheClientsSeparatorAndTheCopiesSkipEmptyNumbers)
{
    testdb::execute(*database,
                    QStringLiteral("update GEN_INDIV set MAIL_INDIV = 'n' || NUM_INDIV || '@ferme.fr', "
                                   "NUM_PORT_INDIV = null where NUM_INDIV in (1, 2) and SEQ_INDIV = 0"));
    testdb::execute(*database, QStringLiteral("update GEN_INDIV set NUM_PORT_INDIV = '0611' where NUM_INDIV = 1"));
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(3));
    manager->SendMailToList(QString());
    EXPECT_TRUE(opened.isEmpty()); // not loaded
    manager->LoadList();
    manager->SendMailToList(QString());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(opened.first().contains(QStringLiteral("n1@ferme.fr")));
    EXPECT_TRUE(opened.first().contains(QStringLiteral(",")));
    EXPECT_FALSE(opened.first().contains(QStringLiteral(";")));
    EXPECT_TRUE(
        opened.first().endsWith(QStringLiteral("?subject=Invit%C3%A9s%20r%C3%A9union%20c%C3%A9r%C3%A9ales&body=")));

    manager->CopyColumnToClipboard(QStringLiteral("NUM_PORT_ADR"));
    EXPECT_EQ(environment.messages.lastText(), TFAM018B::CopiedColumnMessage);
    const QStringList mobiles = manager->memberValues(QStringLiteral("NUM_PORT_ADR"));
    EXPECT_EQ(QApplication::clipboard()->text(), clipboardColumn(mobiles));
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("\r\n\r\n")));
}

} // namespace
