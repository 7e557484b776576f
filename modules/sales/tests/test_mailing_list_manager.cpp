// The mailing lists manager on the demo database, offscreen: its tree, the
// states of its elements, loading a static and a dynamic list, adding by
// number, removing, the tree menu's creations and the mailing actions.

#include "modules/sales/UAM018B.h"
#include "modules/sales/UAM018D.h"
#include "modules/dossiers/UConditionGrid.h"
#include "platform/ui/code_editor.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "modules/contacts/UContactListColumns.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/job_progress_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sales::mailing;

namespace {

// Gives each test its own fresh copy of the demo database, a session as user 1 and an environment
// that allows all rights. Tests act through the window from openManager() and check the outcome
// twice: through the window's own data set with loadedMembers(), and on disk with stored(), which
// reads over a separate connection. Mail lines the window would open land in opened.
class MailingListManagerTest : public ::testing::Test {
protected:
    MailingListManagerTest()
    {
        formtest::ensureApplication();
        // The session's user number outlives the fixture, so the destructor puts it back to 0;
        // otherwise user 1 would leak into the tests that run next in the same process.
        Session::current().userNumber = 1;
        CurrentUser::attach(*database, 1);
        environment.services.allowAll = true;
    }
    ~MailingListManagerTest() override { Session::current().userNumber = 0; }

    // Returns a shown window whose pending events have been processed, so tests can read its tree
    // and buttons at once. The two mail hooks are replaced only after that: openLine records the
    // line in opened, and mailHandler reports Thunderbird, which makes the expected address
    // separator a comma.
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
    // Sorts the numbers, so comparisons with a literal list don't depend on the order in which the
    // grid holds its rows.
    QList<int> loadedMembers(TFAM018B& manager)
    {
        QList<int> found;
        for (const QString& number : manager.memberValues(QStringLiteral("NUM_ADR")))
            found << number.toInt();
        std::sort(found.begin(), found.end());
        return found;
    }
    // Opens a new connection to the same file for each call, so it sees only what the window has
    // committed. A check made with it fails if a write is still pending in the window's own
    // transaction.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*testdb::EmbeddedTestDatabase::connect(path), sql, params);
    }

    // Declaration order matters here: the connection needs the path, and the environment takes a
    // raw pointer to the connection. Destruction runs the other way, so the environment goes
    // before the database it points to.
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

    // Selecting a list only describes it in lbInfo; QData stays closed until the load button is
    // clicked.
    ASSERT_TRUE(manager->TreePub->locate(3));
    EXPECT_TRUE(manager->lbInfo->text().contains(QStringLiteral("statique")));
    EXPECT_FALSE(manager->QData->active());
    manager->btLoad->click();
    ASSERT_TRUE(manager->isLoaded());
    EXPECT_EQ(loadedMembers(*manager), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(manager->QData->fieldByName(QStringLiteral("ADRESSE4_ADR"))->displayLabel(), QStringLiteral("N° et rue"));

    // Another list: closed again, its own members once loaded.
    ASSERT_TRUE(manager->TreePub->locate(4));
    // List 3 was loaded just before, so a closed data set here shows that changing the element
    // drops the previous list's members instead of leaving them under the new title.
    EXPECT_FALSE(manager->QData->active());
    EXPECT_TRUE(manager->lbInfo->text().contains(QStringLiteral("dynamique")));
    EXPECT_FALSE(manager->edAddNum->isEnabled());
    manager->btLoad->click();
    ASSERT_TRUE(manager->isLoaded());
    // The expected size is counted from the address procedure rather than written as a number, so
    // the check still holds if the demo data gains contacts.
    EXPECT_EQ(loadedMembers(*manager).size(),
              stored(QStringLiteral("select count(*) from P_V_GEN_ADRESSE(-1)")).toInt());
}

// The "Type" cells show the shared images of a company and of a person,
// never the kind's number: each drawn cell is compared with the image
// painted alone on the column's colour.
TEST_F(MailingListManagerTest, TheTypeCellsShowTheCompanyOrThePersonImage)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(3));
    manager->LoadList();
    // Member 21 brings in a row of kind 1. The final check on kinds wants both 0 and 1 drawn, so
    // without a company in the list the test would fail.
    manager->edAddNum->setText(QStringLiteral("21")); // a company of the demonstration
    manager->addByNumber();
    ASSERT_TRUE(loadedMembers(*manager).contains(21));
    // A large window lets whole rows fit in the viewport; cells cut by its edge are left out of
    // the comparison further down.
    manager->resize(1200, 800);
    QApplication::processEvents();

    struct Drawn {
        QRect rect;
        int kind;
    };
    QList<Drawn> drawn;
    // Keeps a copy of the grid's own handler. The replacement calls it first, so cells are painted
    // as usual, and then only notes where each SOCIETE_ADR cell went and which kind it held.
    const auto draw = manager->gridData->OnDrawColumnCell;
    TDBGColumn* typeColumn = nullptr;
    manager->gridData->OnDrawColumnCell = [&](TCustomMDBGrid* grid, QPainter& canvas, const QRect& rect, int col,
                                              TDBGColumn* column, TCustomMDBGrid::DrawState state) {
        draw(grid, canvas, rect, col, column, state);
        if (column->FieldName() == QLatin1String("SOCIETE_ADR")) {
            typeColumn = column;
            // The rectangle is mapped through the painter's transform, because the cell is later
            // cut out of the grabbed picture, whose coordinates need not be those the handler is
            // given.
            drawn << Drawn{canvas.transform().mapRect(rect),
                           manager->QData->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger()};
        }
    };
    manager->gridData->viewport()->update();
    // grab() paints the viewport before it returns, which runs the handler above; drawn and
    // typeColumn are filled only from that painting on.
    const QImage picture = manager->gridData->viewport()->grab().toImage();
    ASSERT_NE(typeColumn, nullptr);
    QSet<int> kinds;
    for (const Drawn& cell : drawn) {
        // A cell that is partly outside the picture would be copied with blank parts and could
        // never equal the complete expected image.
        if (!picture.rect().contains(cell.rect))
            continue;
        kinds << cell.kind;
        QImage expected(cell.rect.size(), picture.format());
        expected.fill(typeColumn->Color());
        {
            // The inner block ends the painter before the image is compared, since an image should
            // not be read while a painter is still active on it.
            QPainter painter(&expected);
            // Image 7 stands for kind 1 and image 3 for the other kinds. The top margin centres a
            // 16-pixel image: a 20-pixel cell gives (20 - 16) / 2 = 2, while a 12-pixel one would
            // give -2 and is held at 0.
            TContactListColumns::paintKindIcon(painter, QRect(QPoint(0, 0), cell.rect.size()), cell.kind == 1 ? 7 : 3,
                                               qMax(0, (cell.rect.height() - 16) / 2));
        }
        EXPECT_EQ(picture.copy(cell.rect), expected) << "kind " << cell.kind;
        // Guards the comparison above: if paintKindIcon drew nothing, a blank cell would equal a
        // blank expected image, so the cell must also differ from the bare column colour.
        QImage plain(cell.rect.size(), picture.format());
        plain.fill(typeColumn->Color());
        EXPECT_NE(picture.copy(cell.rect), plain) << "kind " << cell.kind << " shows no image";
    }
    // Fails when the loop compared nothing or met one kind only, which the checks inside it could
    // not notice.
    EXPECT_EQ(kinds, (QSet<int>{0, 1}));
    EXPECT_EQ(TFAM018B::kindImage(1), 7);
    EXPECT_EQ(TFAM018B::kindImage(0), 3);
    // Kind 2 has no image of its own: anything other than 1 falls to the person's image.
    EXPECT_EQ(TFAM018B::kindImage(2), 3);
}

// The window's reports get the current element's number, a list's as a
// folder's, whether or not its members are loaded.
TEST_F(MailingListManagerTest, ReportsGetTheCurrentElementNumberAsVNumPub)
{
    auto manager = openManager();
    const TMainWindowInterface::EtatPath settings = manager->reportSettings();
    EXPECT_EQ(settings.ParamName, QStringLiteral("V_NUM_PUB"));
    EXPECT_EQ(settings.ParamFieldName, QStringLiteral("NUM_PUB"));
    // Asks for the data set again at each call, so the value read follows the tree's current
    // element and not the one selected when the lambda was made.
    const auto reported = [&] { return manager->reportDataSet()->fieldByName(settings.ParamFieldName)->asString(); };
    for (const int element : {4, 3, 1}) {
        ASSERT_TRUE(manager->TreePub->locate(element));
        EXPECT_EQ(reported(), QString::number(element));
    }
    // Repeated with the members loaded, because loading opens a second data set, QData; the
    // report's number must still come from the tree element and not from a member row.
    ASSERT_TRUE(manager->TreePub->locate(3));
    manager->LoadList();
    ASSERT_TRUE(manager->isLoaded());
    EXPECT_EQ(reported(), QStringLiteral("3"));
}

TEST_F(MailingListManagerTest, AddingByNumberNeedsALoadedListAndRemovingAsksFirst)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(3));
    // The list is selected but not loaded, so the add must stop at a message. The same number is
    // typed again after loading, and a successful add empties the box.
    manager->edAddNum->setText(QStringLiteral("7"));
    manager->addByNumber();
    EXPECT_EQ(environment.messages.lastText(), NotLoadedMessage);
    manager->LoadList();
    manager->edAddNum->setText(QStringLiteral("7"));
    manager->addByNumber();
    EXPECT_TRUE(loadedMembers(*manager).contains(7));
    EXPECT_TRUE(manager->edAddNum->text().isEmpty());

    // Removal acts on the current row of QData, so the test places it on member 7 before each
    // call; the name read here is the one the question must quote.
    manager->QData->locate(QStringLiteral("NUM_ADR"), QVariantList{7});
    const QString name = manager->QData->fieldByName(QStringLiteral("ADRESSE1_ADR"))->asString();
    // One answer is used up by each removeMember() call: the first question gets No and member 7
    // stays, the second gets Yes and it goes.
    environment.messages.answers << ui::MessageAnswer::No << ui::MessageAnswer::Yes;
    manager->removeMember();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Retirer ") + name + QStringLiteral(" de la liste ?"));
    EXPECT_TRUE(loadedMembers(*manager).contains(7));
    manager->QData->locate(QStringLiteral("NUM_ADR"), QVariantList{7});
    manager->removeMember();
    EXPECT_FALSE(loadedMembers(*manager).contains(7));
    // Six is the number of members list 3 had at the start, so the stored rows are back to their
    // first state after one add and one removal.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = 3")).toInt(), 6);
}

TEST_F(MailingListManagerTest, ANewListIsCreatedUnderTheFolderAndShownLoaded)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(2));
    // The answer has to be queued before NewList, which asks for the name while it runs.
    environment.messages.inputAnswers << QStringLiteral("Journée portes ouvertes");
    manager->NewList(StaticList);
    const int created =
        stored(QStringLiteral("select NUM_PUB from GEN_PUB_CAT where LIBELLE_PUB = 'Journée portes ouvertes'")).toInt();
    // The demo elements these tests use are numbered up to 4, so a new record must come after
    // them.
    ASSERT_GT(created, 4);
    EXPECT_EQ(manager->currentNumber(), created);
    EXPECT_TRUE(manager->isLoaded());
    // Reads parent and icon in one value: "2/2" is folder 2 followed by the static list's icon 2.
    // A dynamic list made in the same folder gives "2/4" in the wizard tests.
    EXPECT_EQ(
        stored(QStringLiteral("select MASTER_PUB || '/' || ICON_PUB from GEN_PUB_CAT where NUM_PUB = ?"), {created})
            .toString(),
        QStringLiteral("2/2"));
}

TEST_F(MailingListManagerTest, TheMailLineUsesTheClientsSeparatorAndTheCopiesSkipEmptyNumbers)
{
    // Contacts 1 and 2, both members of list 3, get a mail address, so the line must contain a
    // separator. Their mobiles are cleared, then only contact 1 gets one back, which leaves an
    // empty number for the copy to skip.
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
    // The subject is the list's name percent-encoded in UTF-8: each "é" becomes %C3%A9 and each
    // space %20. The body parameter is present but empty.
    EXPECT_TRUE(
        opened.first().endsWith(QStringLiteral("?subject=Invit%C3%A9s%20r%C3%A9union%20c%C3%A9r%C3%A9ales&body=")));

    manager->CopyColumnToClipboard(QStringLiteral("NUM_PORT_ADR"));
    EXPECT_EQ(environment.messages.lastText(), TFAM018B::CopiedColumnMessage);
    const QStringList mobiles = manager->memberValues(QStringLiteral("NUM_PORT_ADR"));
    EXPECT_EQ(QApplication::clipboard()->text(), clipboardColumn(mobiles));
    // Numbers are separated by one line break, so two in a row would mean that an empty number had
    // kept its place.
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("\r\n\r\n")));
}

} // namespace

namespace {

// Adds a way to drive the wizard from a test. OpenListWizard returns only once the wizard is over,
// so the test's steps are passed in as a function and run from the manager's wizardShown hook.
class MailingListWizardTest : public MailingListManagerTest {
protected:
    // Opens the wizard from the manager in mode, lets act drive it, returns whether a list was saved.
    bool runWizard(TFAM018B& manager, int mode, const std::function<void(TFAM018D&)>& act)
    {
        manager.wizardShown = [&](TFAM018D& wizard) {
            // An exception from the steps would leave the wizard open, so it is cancelled first
            // and the exception is then passed on.
            try {
                act(wizard);
            } catch (...) {
                wizard.cancel();
                throw;
            }
            // Closes a wizard the steps left open, for example when a failed ASSERT returned early
            // from the lambda. The steps may have cancelled already with a result of 0, so
            // cancel() can be called twice and has to bear it.
            if (wizard.isVisible() || wizard.result() == 0)
                wizard.cancel();
        };
        // The modes used below are 0 for a new dynamic list in the selected folder, 2 for adding a
        // query's result to the selected static list, and 4 for editing the selected dynamic
        // list's query.
        return manager.OpenListWizard(mode);
    }
    QString definitionOf(int list)
    {
        return stored(QStringLiteral("select CODE_SQL_PUB from GEN_PUB_CAT where NUM_PUB = ?"), {list}).toString();
    }
    int lists() { return stored(QStringLiteral("select count(*) from GEN_PUB_CAT")).toInt(); }
};

TEST_F(MailingListWizardTest, ANewDynamicListWithoutConditionsStoresTheDefaultLinesAndCancelLeavesNoRecord)
{
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(2));
    // Counted on a separate connection, so the comparison after the cancel shows that no list
    // record was committed, even though the wizard had already moved to another page.
    const int before = lists();
    EXPECT_FALSE(runWizard(*manager, 0, [](TFAM018D& wizard) {
        wizard.showPage(1);
        wizard.cancel();
    }));
    EXPECT_EQ(lists(), before);

    ASSERT_TRUE(manager->TreePub->locate(2));
    EXPECT_TRUE(runWizard(*manager, 0, [](TFAM018D& wizard) {
        wizard.edName->setText(QStringLiteral("Adhérents"));
        wizard.showPage(1);
        wizard.showPage(2);
        EXPECT_TRUE(wizard.lbResult->text().startsWith(QStringLiteral("La liste contient ")));
        wizard.finish();
    }));
    // The manager's current element is read without any locate(), so the checks below also require
    // it to have moved to the list the wizard made.
    const int created = manager->currentNumber();
    EXPECT_EQ(lists(), before + 1);
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PUB || '/' || MASTER_PUB || '/' || ICON_PUB from GEN_PUB_CAT "
                                    "where NUM_PUB = ?"),
                     {created})
                  .toString(),
              QStringLiteral("Adhérents/2/4"));
    EXPECT_EQ(definitionOf(created), defaultListSql());
    // The manager shows it loaded with every main address.
    EXPECT_TRUE(manager->isLoaded());
}

TEST_F(MailingListWizardTest, EditingTheQueryRestoresTheRowsOfTheBlockAndAHandTypedTextStaysAsTyped)
{
    // The second row is deliberately incomplete: it names "Zone" and nothing else, and must still
    // come back as a row when the wizard reads the block.
    const QString withBlock =
        writeDefinition(defaultListSql() + QStringLiteral("\r\nWHERE PVGA.NUM_ADR > 0"),
                        {{"Quand", "Individu", "Nom", "=", "MARTIN"}, {"et", "Zone", "", "", ""}});
    const QString typed = defaultListSql() + QStringLiteral("\r\nWHERE PVGA.NUM_ADR < 3");
    testdb::execute(*database, QStringLiteral("update GEN_PUB_CAT set CODE_SQL_PUB = ? where NUM_PUB = 4"),
                    {withBlock});
    auto manager = openManager();
    ASSERT_TRUE(manager->TreePub->locate(4));
    // The steps never call finish(), so runWizard cancels the wizard and the definition is left
    // alone; that is why the return value is not checked.
    runWizard(*manager, 4, [&](TFAM018D& wizard) {
        const QList<TConditionSql::WizardRow> rows = wizard.conditions->wizardRows();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(0).valeur, QStringLiteral("MARTIN"));
        EXPECT_EQ(rows.at(1).suivi, QStringLiteral("Zone"));
        EXPECT_EQ(wizard.memoSQL->text(), withBlock);
    });
    testdb::execute(*database, QStringLiteral("update GEN_PUB_CAT set CODE_SQL_PUB = ? where NUM_PUB = 4"), {typed});
    // The definition was changed behind the open window, so its data must be reread and the
    // element selected again before the wizard can start from the new text.
    manager->RefreshData();
    ASSERT_TRUE(manager->TreePub->locate(4));
    EXPECT_TRUE(runWizard(*manager, 4, [&](TFAM018D& wizard) {
        const QList<TConditionSql::WizardRow> rows = wizard.conditions->wizardRows();
        // A text without a block gives the wizard one starting row, "Quand" with nothing chosen.
        // Finishing from there must not rebuild the query from that empty row, as the final check
        // on the stored text shows.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).condition, TConditionSql::Quand);
        EXPECT_TRUE(rows.at(0).suivi.isEmpty());
        wizard.finish();
    }));
    EXPECT_EQ(definitionOf(4), typed);
}

TEST_F(MailingListWizardTest, AQueryAddedTwiceToAStaticListAddsNothingTheSecondTimeAndATooLongDefinitionIsNotSaved)
{
    auto manager = openManager();
    const QString query = defaultListSql() + QStringLiteral("\r\nWHERE PVGA.NUM_ADR BETWEEN 7 AND 9");
    const int before = stored(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = 3")).toInt();
    QStringList messages;
    // The same query goes twice through the wizard. The stored rows are counted once after both
    // rounds, so added equals found only if the second round inserted nothing.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(manager->TreePub->locate(3));
        EXPECT_TRUE(runWizard(*manager, 2, [&](TFAM018D& wizard) {
            wizard.memoSQL->setText(query);
            wizard.finish();
            messages << wizard.lastAddMessage;
        }));
    }
    const int added =
        stored(QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = 3")).toInt() - before;
    const int found =
        stored(QStringLiteral("select count(*) from P_V_GEN_ADRESSE(-1) where NUM_ADR between 7 and 9")).toInt();
    // More than one row is needed because the first message is checked in its plural form,
    // "enregistrements ajoutés".
    ASSERT_GT(found, 1);
    EXPECT_EQ(added, found);
    EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("%1 enregistrements ajoutés").arg(found)));
    // Zero added with found rows in the result makes the message say that all of them were already
    // in the list.
    EXPECT_EQ(messages.value(1), staticAddMessage(0, 0, 0, found));

    ASSERT_TRUE(manager->TreePub->locate(4));
    const QString kept = definitionOf(4);
    EXPECT_FALSE(runWizard(*manager, 4, [&](TFAM018D& wizard) {
        // The 4100 characters sit inside an SQL comment, so the query itself stays valid and only
        // its length can cause the refusal. finish() throws, the helper then cancels, and the old
        // definition must remain.
        wizard.memoSQL->setText(defaultListSql() + QStringLiteral("\r\n/*") + QString(4100, QLatin1Char('x'))
                                + QStringLiteral("*/"));
        EXPECT_THROW(wizard.finish(), EMailingList);
    }));
    EXPECT_EQ(definitionOf(4), kept);
}

// The static add shows its progress row by row; "Annuler" in its dialog
// rolls the whole add back and closes the wizard without a list saved.
TEST_F(MailingListWizardTest, CancellingAStaticAddInItsProgressDialogAddsNothing)
{
    auto manager = openManager();
    const QString query = defaultListSql() + QStringLiteral("\r\nWHERE PVGA.NUM_ADR BETWEEN 7 AND 30");
    const QString members = QStringLiteral("select count(*) from GEN_PUB_DETAIL where NUM_PUB_PDET = 3");
    const int before = stored(members).toInt();
    QList<int> steps;
    ASSERT_TRUE(manager->TreePub->locate(3));
    EXPECT_FALSE(runWizard(*manager, 2, [&](TFAM018D& wizard) {
        // Clicks the dialog's cancel button from inside the third progress call, while the add is
        // under way. The range 7 to 30 yields more than three rows, so there is still work left to
        // interrupt.
        wizard.addProgressed = [&](ui::JobProgressDialog& dialog, int done, int total) {
            steps << done;
            EXPECT_GT(total, 3);
            if (done == 3)
                dialog.btAnnuler->click();
        };
        wizard.memoSQL->setText(query);
        wizard.finish();
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_TRUE(wizard.lastAddMessage.isEmpty());
    }));
    ASSERT_FALSE(steps.isEmpty());
    // The last step seen is 3, so no further row was handled after the click. The unchanged count
    // that follows shows the rows already inserted were undone as well.
    EXPECT_EQ(steps.last(), 3);
    EXPECT_EQ(stored(members).toInt(), before);
    EXPECT_EQ(manager->NumNewPub, -1);

    // Left to run, the same add writes its rows.
    ASSERT_TRUE(manager->TreePub->locate(3));
    EXPECT_TRUE(runWizard(*manager, 2, [&](TFAM018D& wizard) {
        wizard.memoSQL->setText(query);
        wizard.finish();
    }));
    // More than three rows beyond the start shows that the complete add passes the point where the
    // cancelled one stopped.
    EXPECT_GT(stored(members).toInt(), before + 3);
}

} // namespace
