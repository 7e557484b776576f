// The articles list on the demo database, offscreen: the category path and
// descendants, the search over a category, the tabs, the category commands
// and the article's moves, copies and duplicates.

#include "modules/sales/UAM002F.h"
#include "modules/sales/UArticleCatalogue.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/data_tree.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// Exercises the articles list and the category functions beneath it on a fresh copy of the demo
// database. The list works from two pieces of state, the current category and the current row of
// QData: the tests select a category, let the events run, place the row with locate, then call a
// command. Commands that ask something take their answer from the queue in environment.messages,
// which has to be filled beforehand. Results are read from the list itself and, for what was
// stored, through a separate connection.
class SalesArticlesTest : public ::testing::Test {
protected:
    SalesArticlesTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
        CurrentUser::attach(*database, 1);
        // Grants every right, so a command found disabled is disabled by the category and not by
        // the user.
        environment.services.allowAll = true;
    }
    // The session outlives the test, so the user number is cleared for whatever runs next.
    ~SalesArticlesTest() override { Session::current().userNumber = 0; }

    std::unique_ptr<TFAM002F> openList()
    {
        auto list = std::make_unique<TFAM002F>();
        list->SetParam(QStringLiteral("FAM002F"), QStringLiteral("AM002-F : Articles"), 150, false, true);
        list->show();
        QApplication::processEvents();
        return list;
    }
    // Walks the list's own query, so it sees the rows in the order displayed. It leaves the cursor
    // past the last row; a test that then acts on an article has to locate it first.
    QStringList references(TFAM002F& list)
    {
        QStringList found;
        db::Query* rows = list.QData;
        rows->fetchAll();
        for (rows->first(); !rows->eof(); rows->next())
            found << rows->fieldByName(QStringLiteral("REF_ART"))->asString();
        return found;
    }
    // A second connection sees only committed rows, which proves that the command really saved.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql, params);
    }

    // The connection needs the path and the environment needs the connection, hence this order.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

TEST_F(SalesArticlesTest, TheCategoryPathAndDescendants)
{
    db::Transaction transaction(database.get());
    // Demo: 2 Publications and 3 Matériel below the root, 4 Fiches techniques below 2.
    EXPECT_EQ(sales::categoryPath(*database, transaction, 1), QStringLiteral("Articles et prestations"));
    // Below the root, a path leaves the root's name out and ends with a backslash; the root alone
    // is shown by its bare name.
    EXPECT_EQ(sales::categoryPath(*database, transaction, 2), QStringLiteral("Publications\\"));
    EXPECT_EQ(sales::categoryPath(*database, transaction, 4), QStringLiteral("Publications\\Fiches techniques\\"));
    // Descendants are taken at every depth and exclude the category itself: 4 is listed under 1
    // although its parent is 2.
    EXPECT_EQ(sales::descendants(*database, transaction, 1), (QList<int>{2, 3, 4}));
    EXPECT_EQ(sales::descendants(*database, transaction, 2), (QList<int>{4}));
    EXPECT_TRUE(sales::descendants(*database, transaction, 4).isEmpty());
    // The category itself is added after its descendants, so its own articles are searched too.
    EXPECT_EQ(sales::searchCondition(*database, transaction, 2), QStringLiteral("NUM_CAT_ART in (4,2)"));
    // The root gives no condition at all, which makes a search from there cover all the articles.
    EXPECT_TRUE(sales::searchCondition(*database, transaction, 1).isEmpty());
    transaction.rollback();
}

TEST_F(SalesArticlesTest, TheListShowsTheCategoryAndSearchesItsDescendants)
{
    auto list = openList();
    EXPECT_EQ(list->currentCategory(), 1);
    EXPECT_EQ(list->lbPath->text(), QStringLiteral("Articles et prestations"));
    // In use, in the root itself.
    EXPECT_EQ(references(*list), (QStringList{"ANALYSE-SOL", "CONSEIL-H", "FORMATION-J", "GUIDE-CULT", "PLAN-FUMURE"}));
    list->selectCategory(2);
    QApplication::processEvents();
    EXPECT_EQ(list->lbPath->text(), QStringLiteral("Publications\\"));
    // Without a search text only the category's own articles are listed: the two sheets of
    // category 4 do not appear.
    EXPECT_EQ(references(*list), QStringList{"REVUE-AGRI"});
    // A text searches the category and its descendants.
    list->edSearch->setText(QStringLiteral("fiche"));
    // The same category now gives articles of its sub-category, since a search goes down the tree.
    list->btSearchClick();
    EXPECT_EQ(references(*list), (QStringList{"FICHE-BLE", "FICHE-MAIS"}));
    // In the root, everything.
    list->selectCategory(1);
    list->edSearch->setText(QStringLiteral("a"));
    list->btSearchClick();
    const QStringList everywhere = references(*list);
    for (const char* reference : {"ANALYSE-SOL", "REVUE-AGRI", "TARIERE", "FICHE-MAIS"})
        EXPECT_TRUE(everywhere.contains(QLatin1String(reference))) << reference;
    // Cleared first, as a remaining text would keep the list searching the descendants instead of
    // showing the category.
    list->edSearch->clear();
    list->selectCategory(2);
    list->tabArticles->setCurrentIndex(1);
    QApplication::processEvents();
    // Changing tab keeps the category; only the set of articles listed changes.
    EXPECT_EQ(list->currentCategory(), 2);
    EXPECT_EQ(references(*list), QStringList{"GUIDE-2019"});
    list->resize(1000, 600);
    EXPECT_TRUE(list->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("sales-articles.png")));
}

TEST_F(SalesArticlesTest, CategoriesAreAddedAndDeletedAndArticlesMovedAndCopied)
{
    auto list = openList();
    list->selectCategory(3);
    // Answers the prompt for the new category's name, and so must be set before the call.
    environment.messages.inputAnswers = {QStringLiteral("Outils")};
    list->addCategory();
    // The new category becomes the current one, which is how its number is known here.
    const int added = list->currentCategory();
    EXPECT_GE(added, 10);
    // The parent is 3, the category that was selected when the command ran.
    EXPECT_EQ(stored(QStringLiteral("select NUM_MASTER_CAT || ' ' || LIBELLE_CAT || ' ' || ICON_CAT from "
                                    "REF_FAC_ARTICLE_CAT where NUM_CAT = ?"),
                     {added})
                  .toString(),
              QStringLiteral("3 Outils 18"));
    EXPECT_EQ(list->lbPath->text(), QStringLiteral("Matériel\\Outils\\"));

    // The category menus: a category with sub-categories is a submenu led by its choice.
    QMenu menu;
    QList<int> chosen;
    // Starting from 0, above the root, gives a single entry for the root with the rest of the tree
    // under it.
    list->fillCategoryMenu(&menu, 0, [&](int category) { chosen << category; });
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* root = menu.actions().at(0)->menu();
    ASSERT_TRUE(root);
    // An entry that opens a submenu cannot be chosen by a click, so the submenu's first action
    // stands for the category itself.
    EXPECT_EQ(root->actions().at(0)->text(), QStringLiteral("Choisir Articles et prestations"));
    root->actions().at(0)->trigger();
    EXPECT_EQ(chosen, QList<int>{1});

    list->selectCategory(3);
    QApplication::processEvents();
    // moveArticle acts on the current row, so the row must be found first; going on without it
    // would move another article.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("REF_ART"), QVariantList{QStringLiteral("TARIERE")}));
    list->moveArticle(added);
    EXPECT_EQ(stored(QStringLiteral("select NUM_CAT_ART from REF_FAC_ARTICLE where REF_ART = 'TARIERE'")).toInt(),
              added);
    // Moves whatever is left in the selected category, 3, and not only the current row.
    list->moveCategoryArticles(added); // the rest of Matériel
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ARTICLE where NUM_CAT_ART = 3")).toInt(), 0);

    // A duplicate keeps the sale columns and dates, empty ones included, not the stock.
    list->selectCategory(2);
    QApplication::processEvents();
    // This tab lists both GUIDE-2019 and REVUE-AGRI, which the other two tabs show separately;
    // both are copied below.
    list->tabArticles->setCurrentIndex(2);
    QApplication::processEvents();
    ASSERT_TRUE(list->QData->locate(QStringLiteral("REF_ART"), QVariantList{QStringLiteral("GUIDE-2019")}));
    environment.messages.inputAnswers = {QStringLiteral("GUIDE-2020")};
    // With 0 the copy stays in the category of its model, here 2; a category number, as in the
    // later call, sends it there instead.
    list->copyArticle(0);
    // The purchase price goes through coalesce because a null in a concatenation makes the whole
    // text null; -1 therefore means it was left empty. The stock starts at 0.
    EXPECT_EQ(stored(QStringLiteral("select NUM_CAT_ART || ' ' || LIBELLE_ART || ' ' || DATE_DEB_ART || ' ' || "
                                    "DATE_FIN_ART || ' ' || STOCK_ART || ' ' || NB_STOCK_ART || ' ' || "
                                    "coalesce(MONTANT_ACHAT_HT_ART, -1) from REF_FAC_ARTICLE where REF_ART = "
                                    "'GUIDE-2020'"))
                  .toString(),
              QStringLiteral("2 Guide des cultures 2019 2019-01-01 2020-12-31 0 0.000000000000000 -1.000000000000000"));
    ASSERT_TRUE(list->QData->locate(QStringLiteral("REF_ART"), QVariantList{QStringLiteral("REVUE-AGRI")}));
    environment.messages.inputAnswers = {QStringLiteral("REVUE-2")};
    list->copyArticle(added);
    EXPECT_EQ(stored(QStringLiteral("select NUM_CAT_ART from REF_FAC_ARTICLE where REF_ART = 'REVUE-2'")).toInt(),
              added);
    // A date that was empty in the model stays empty in the copy and is not replaced by a default.
    EXPECT_TRUE(stored(QStringLiteral("select DATE_DEB_ART from REF_FAC_ARTICLE where REF_ART = 'REVUE-2'")).isNull());
    // An empty answer does nothing.
    environment.messages.inputAnswers = {QString()};
    // Counted before the command, so the check holds whatever number of articles the steps above
    // created.
    const int count = stored(QStringLiteral("select count(*) from REF_FAC_ARTICLE")).toInt();
    list->copyArticle(0);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ARTICLE")).toInt(), count);

    // Deleting a category leaves its articles.
    list->selectCategory(added);
    // The deletion asks for confirmation, and this answer is used for it.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->deleteCategory();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Supprimer Outils ?"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ARTICLE_CAT where NUM_CAT = ?"), {added}).toInt(), 0);
    // The articles still carry the number of the deleted category: TARIERE, the two others moved
    // from category 3, and REVUE-2.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ARTICLE where NUM_CAT_ART = ?"), {added}).toInt(), 4);
    // The list falls back to the root, not to category 3, which was the parent.
    EXPECT_EQ(list->currentCategory(), 1);
    // Emits the signal that opening the menu would send, so its actions are updated without
    // showing it. The current category is now the root, which cannot be deleted.
    list->popTree->aboutToShow();
    EXPECT_FALSE(list->acDelCat->isEnabled());
}

} // namespace
