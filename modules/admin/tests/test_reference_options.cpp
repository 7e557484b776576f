#include "modules/admin/UAM011A.h"

#include "FormTestSupport.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UStandInMainWindow.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "modules/contacts/UfrmModules.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/statement.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDir>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Tests built on this fixture know exactly which parameters exist: the constructor empties
// APP_PARAM and puts back four keys. Anything else the window reads, such as the modules, stays as
// the test database supplies it.
class ReferenceOptionsTest : public ::testing::Test {
protected:
    ReferenceOptionsTest()
    {
        formtest::ensureApplication();
        // The members are already built when the constructor body runs, so the database can be
        // used here. Without this deletion the delivered parameters would remain beside the four
        // below.
        database.exec(QStringLiteral("DELETE FROM APP_PARAM"));
        // The lower-case "oui" lets a test tell the stored text from the upper-cased one on
        // screen. FTP_BASE is absent from the list, which makes it the missing key of another
        // test.
        for (const auto& [key, value] : {std::pair{"ETH_ALERT_MAIL", "oui"}, std::pair{"FTP_PASS", "old"},
                                         std::pair{"ETH_SMTP_PASS", "smtp"}, std::pair{"FTP_HOST", "ftp.local"}})
            frameworktest::execute(database.path,
                                   QStringLiteral("INSERT INTO APP_PARAM (ID_PARAM, VALUE_PARAM) VALUES (?, ?)"),
                                   {QLatin1String(key), QLatin1String(value)});
    }

    std::unique_ptr<TFAM011A> shownWindow()
    {
        // The caller owns the window and drops it at the end of the test body, before the
        // fixture's database and environment go. It is shown at once because isVisible() is false
        // for any child of a window that is not.
        auto window = std::make_unique<TFAM011A>();
        window->show();
        return window;
    }

    // Declaration order is construction order: the environment takes the connection of this
    // database, the functions take its path, and data takes the functions. Moving a member up
    // would hand it something not yet built; destruction runs the other way round.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions = frameworktest::connectedFunctions(database.path);
    TGlobalData data{functions.get()};
};

TEST_F(ReferenceOptionsTest, ShowsItsPagesAndButtons)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("AM011-A : Gestion des référentiels du logiciel"));
    // The count is asserted, not just expected, since the loop below reads a tab for each of the
    // four names. The trailing space in "Options " is part of the expected text.
    ASSERT_EQ(window->pgRef->count(), 4);
    const QStringList pages{QStringLiteral("Modules"), QStringLiteral("Référentiels"), QStringLiteral("Options "),
                            QStringLiteral("Planning")};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(window->pgRef->tabText(i), pages[i]);
    EXPECT_EQ(window->pgRef->currentIndex(), 0);
    EXPECT_EQ(window->btFermer->text(), QStringLiteral("&Annuler"));
    EXPECT_EQ(window->btOK->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(window->btEnregForm->text(), QStringLiteral("&Enregistrer"));
}

TEST_F(ReferenceOptionsTest, AKeyMissingFromTheParametersIsNeitherShownNorWritten)
{
    auto window = shownWindow();
    // isVisible() needs the whole chain of parents visible, so the options page is made current
    // and the panels are opened first. Otherwise a closed panel would be enough to make the
    // missing key's control look hidden.
    window->pgRef->setCurrentWidget(window->tsOptions);
    for (QToolButton* panel : window->optionPanels())
        panel->setChecked(true);
    // The control exists even though its key has no row; only its visibility differs. FTP_HOST,
    // which has a row, is the counter-check that the page and its panels really are open.
    auto* missing = qobject_cast<QLineEdit*>(window->optionControl(QStringLiteral("FTP_BASE")));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isVisible());
    EXPECT_TRUE(window->optionControl(QStringLiteral("FTP_HOST"))->isVisible());
    // Text is put into the hidden editor so that a save going through all the controls would
    // insert an FTP_BASE row. A count of 0 afterwards shows that the key was skipped.
    missing->setText(QStringLiteral("/srv"));
    window->btOK->click();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_PARAM WHERE ID_PARAM = 'FTP_BASE'")), 0);
}

TEST_F(ReferenceOptionsTest, YesNoValuesShowUpperCasedAndPanelsOpenCollapsed)
{
    auto window = shownWindow();
    auto* alerts = qobject_cast<QComboBox*>(window->optionControl(QStringLiteral("ETH_ALERT_MAIL")));
    ASSERT_NE(alerts, nullptr);
    // The fixture stored "oui"; the combo box must show "OUI".
    EXPECT_EQ(alerts->currentText(), QStringLiteral("OUI"));
    ASSERT_EQ(window->optionPanels().size(), 6);
    for (QToolButton* panel : window->optionPanels())
        EXPECT_FALSE(panel->isChecked()) << panel->text().toStdString();
}

TEST_F(ReferenceOptionsTest, PasswordsAreMaskedAndSavedAsTyped)
{
    auto window = shownWindow();
    for (const char* key : {"FTP_PASS", "ETH_SMTP_PASS"}) {
        auto* edit = qobject_cast<QLineEdit*>(window->optionControl(QLatin1String(key)));
        ASSERT_NE(edit, nullptr) << key;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << key;
    }
    // The apostrophe would end a string literal if the password were pasted into an SQL text, and
    // the space would reveal trimming. The value must come back character for character.
    qobject_cast<QLineEdit*>(window->optionControl(QStringLiteral("FTP_PASS")))->setText(QStringLiteral("n3w 'pw"));
    window->btOK->click();
    // Read through the fixture's own data object, which was built before the window changed the
    // parameter, so the new value must be reachable outside the window too.
    EXPECT_EQ(data.GetParam(QStringLiteral("FTP_PASS")), QStringLiteral("n3w 'pw"));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(ReferenceOptionsTest, SavingRefiltersTheMenusThenRebuildsTheAttributes)
{
    auto window = shownWindow();
    window->btEnregForm->click();
    EXPECT_EQ(environment.main->hideMenusCalls, 1);
    EXPECT_EQ(environment.main->alterAttribCalls, 1);
    EXPECT_TRUE(window->isVisible()) << "saving keeps the window open";
}

TEST_F(ReferenceOptionsTest, AModuleSwitchedOffIsSavedBeforeTheMenusAreFiltered)
{
    auto window = shownWindow();
    db::Query* modules = window->FrameModules->QModules;
    ASSERT_TRUE(modules->locate(QStringLiteral("ID_MOD"), QStringLiteral("ID_VENTE")));
    // The row is left in edit state without a post: btOK itself has to post it before saving, or
    // the table would keep the old value.
    modules->edit();
    modules->fieldByName(QStringLiteral("ACTIVE_MOD"))->setValue(0);
    window->btOK->click();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT ACTIVE_MOD FROM APP_MODULE WHERE ID_MOD = 'ID_VENTE'")), 0);
    EXPECT_EQ(environment.main->hideMenusCalls, 1);
}

TEST_F(ReferenceOptionsTest, CancellingLeavesTheModuleSwitchesAsTheyWere)
{
    auto window = shownWindow();
    db::Query* modules = window->FrameModules->QModules;
    ASSERT_TRUE(modules->locate(QStringLiteral("ID_MOD"), QStringLiteral("ID_VENTE")));
    modules->edit();
    modules->fieldByName(QStringLiteral("ACTIVE_MOD"))->setValue(0);
    // Unlike in the test above, the change is posted here, and cancelling must still undo it. The
    // table then reads 1 again, and no call to filter the menus has been made.
    modules->post();
    window->btFermer->click();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT ACTIVE_MOD FROM APP_MODULE WHERE ID_MOD = 'ID_VENTE'")), 1);
    EXPECT_EQ(environment.main->hideMenusCalls, 0);
}

// The window on the parameters exactly as the schema delivers them: every
// option and planning control is there, with the delivered value, and a
// change is saved.
class DeliveredOptionsTest : public ::testing::Test {
protected:
    // APP_PARAM is left untouched here, in contrast to ReferenceOptionsTest, because the delivered
    // rows are the very thing under test.
    DeliveredOptionsTest() { formtest::ensureApplication(); }

    // The same construction order as in ReferenceOptionsTest applies: connection, environment,
    // functions, data.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions = frameworktest::connectedFunctions(database.path);
    TGlobalData data{functions.get()};
};

TEST_F(DeliveredOptionsTest, EveryOptionIsShownWithItsDeliveredValueAndSaved)
{
    struct Case {
        const char* key;
        const char* shown;
    };
    // The second value is the text on screen, not always the stored form: PLAN_DATE_LOCK shows as
    // 01/01/2000 but is read back as 01.01.2000 after saving. An empty string means that the
    // control shows nothing, not that the key is missing.
    const Case cases[] = {
        {"FONT_NAME", "Arial"},
        {"FONT_SIZE", "10"},
        {"ETH_PROXY_HOST", ""},
        {"ETH_ALERT_MAIL", "NON"},
        {"ETH_SMTP_HOST", ""},
        {"ETH_SMTP_PORT", "25"},
        {"ETH_SMTP_USER", ""},
        {"ETH_SMTP_PASS", ""},
        {"ENV_CITRIX", "NON"},
        {"OPT_ENREG_REG", "NON"},
        {"OPT_RECH_FRAPPE", "NON"},
        {"OPT_TIME_FRAPPE", "600"},
        {"OPT_REFRESH_LISTE", "NON"},
        {"VALIDATION_INDIV", "NON"},
        {"FTP_ACTIF", "NON"},
        {"FTP_HOST", ""},
        {"FTP_BASE", ""},
        {"FTP_USER", ""},
        {"FTP_PASS", ""},
        {"OPT_MAJ_AUTO", "NON"},
        {"PLAN_AM_DEBUT", "08:30"},
        {"PLAN_AM_FIN", "12:00"},
        {"PLAN_PM_DEBUT", "13:30"},
        {"PLAN_PM_FIN", "17:30"},
        {"PLAN_DATE_LOCK", "01/01/2000"},
        {"BLOQUE_FRAIS", "NON"},
        {"PLAN_ACT_DEFAULT", "920001"},
        {"PLAN_LABEL_PRGI", "PRG I"},
        {"PLAN_LABEL_PRGII", "PRG II"},
    };
    auto window = std::make_unique<TFAM011A>();
    window->show();
    window->pgRef->setCurrentWidget(window->tsOptions);
    for (QToolButton* panel : window->optionPanels())
        panel->setChecked(true);
    for (const Case& c : cases) {
        QWidget* control = window->optionControl(QLatin1String(c.key));
        ASSERT_NE(control, nullptr) << c.key;
        // isHidden() looks at the control's own state, so one lying on a page that is not current
        // still passes; isVisible() would fail for it.
        EXPECT_FALSE(control->isHidden()) << c.key << " is delivered, so it is shown";
        QString shown;
        // The text is taken according to the kind of control. A date is formatted here with a
        // fixed pattern, so the comparison does not depend on the display format of the date
        // editor.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            shown = combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            shown = edit->text();
        else if (auto* date = qobject_cast<QDateEdit*>(control))
            shown = date->date().toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(shown, QLatin1String(c.shown)) << c.key;
        EXPECT_FALSE(control->toolTip().isEmpty()) << c.key << " has its comment as hint";
    }
    qobject_cast<QLineEdit*>(window->optionControl(QStringLiteral("FTP_HOST")))->setText(QStringLiteral("ftp.org"));
    // Index 0 is the "OUI" entry, as the check after saving confirms, so this turns the delivered
    // "NON" round.
    qobject_cast<QComboBox*>(window->optionControl(QStringLiteral("OPT_RECH_FRAPPE")))->setCurrentIndex(0);
    window->btOK->click();
    EXPECT_EQ(data.GetParam(QStringLiteral("FTP_HOST")), QStringLiteral("ftp.org"));
    EXPECT_EQ(data.GetParam(QStringLiteral("OPT_RECH_FRAPPE")), QStringLiteral("OUI"));
    // This date was not touched, so saving must keep the day while writing it with dots, whatever
    // form the screen uses.
    EXPECT_EQ(data.GetParam(QStringLiteral("PLAN_DATE_LOCK")), QStringLiteral("01.01.2000"));
}

TEST_F(ReferenceOptionsTest, LiftingTheExceptionsClearsEveryUsersLockDate)
{
    // A lock date is given to all users, and the count is asserted above zero. With an empty table
    // the final count of 0 would hold even if the button did nothing.
    database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET DATE_PLAN_LOCK_CONS = '2026-03-05'"));
    ASSERT_GT(
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE DATE_PLAN_LOCK_CONS IS NOT NULL")),
        0);
    auto window = shownWindow();
    window->btSuppDateLock->click();
    EXPECT_EQ(
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE DATE_PLAN_LOCK_CONS IS NOT NULL")),
        0);
    EXPECT_TRUE(environment.messages.shown.isEmpty()) << "no confirmation";
}

// Adds two ways to create a list row: addRow goes through the window, which numbers the row and
// keeps it pending until it is applied, while insertRef writes straight to the table under a
// number chosen by the test.
class ReferenceListTest : public ReferenceOptionsTest {
protected:
    // Only the label is set. NUM_REF_SP is left to the window, and the tests check which number it
    // gave. Needs an open category, as the row goes into the list currently loaded.
    void addRow(TFAM011A& window, const QString& label)
    {
        window.IBRef->append();
        window.IBRef->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->setValue(label);
        window.IBRef->post();
    }

    // The arguments are easily swapped: number, then category, then 1 for a locked row or 0. The
    // label follows from the number, so 101003 becomes "Ligne 101003".
    void insertRef(int number, int category, int locked)
    {
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, "
                                              "LOCK_REF_SP, ORDER_REF_SP, VUE_REF_SP) VALUES (?, ?, ?, ?, 0, 1)"),
                               {number, category, QStringLiteral("Ligne %1").arg(number), locked});
    }

    // The condition is appended to the statement as it stands, so it must be complete SQL with its
    // own quotes.
    int refCount(const QString& where) const
    {
        return database.scalar(QStringLiteral("SELECT COUNT(*) FROM REF_SP WHERE ") + where);
    }
};

TEST_F(ReferenceListTest, NewRowsOfAnEmptyCategoryOpenItsThousand)
{
    // Numbers start at the category times 1000: with no row left in 233 the first becomes 233000
    // and the second 233001, although neither is saved when the second is numbered.
    database.exec(QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 233"));
    auto window = shownWindow();
    window->openCategory(233);
    addRow(*window, QStringLiteral("Premier"));
    addRow(*window, QStringLiteral("Second"));
    window->btOK->click();
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 233000 AND LIBELLE_REF_SP = 'Premier' AND NUM_CAT_REF_SP = 233")),
              1);
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 233001 AND LIBELLE_REF_SP = 'Second'")), 1);
}

TEST_F(ReferenceListTest, ANewRowFollowsTheHighestNumberLoadedEvenAfterADeletion)
{
    // Clearing by number as well as by category removes a row of another category that sits in
    // this thousand and would clash with the numbers inserted below.
    database.exec(
        QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 101 OR NUM_REF_SP BETWEEN 101000 AND 101999"));
    for (int number : {101003, 101007, 101008})
        insertRef(number, 101, 0);
    // The highest number the window can load is now 101007, so the new row gets 101008. The
    // deleted number is used again, while the gap from 101004 to 101006 is not filled.
    database.exec(QStringLiteral("DELETE FROM REF_SP WHERE NUM_REF_SP = 101008"));
    auto window = shownWindow();
    window->openCategory(101);
    addRow(*window, QStringLiteral("Nouveau"));
    window->btOK->click();
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 101008 AND LIBELLE_REF_SP = 'Nouveau'")), 1);
}

// Another administrator adds rows while the list is open: a new row here
// takes the number after theirs, and "Enregistrer les modifications" shows
// them beside it.
TEST_F(ReferenceListTest, RowsAnotherAdministratorAddedShowAfterSavingAndAreNumberedAfter)
{
    database.exec(QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 233"));
    insertRef(233001, 233, 0);
    auto window = shownWindow();
    window->pgRef->setCurrentWidget(window->tsRef);
    // The search is recursive because a category may sit below another one in the tree. Selecting
    // the item by code emits no click, hence the direct call of TreeRefClick.
    const QList<QTreeWidgetItem*> found = window->TreeRef->findItems(QStringLiteral("Types de mouvements de stock"),
                                                                     Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    window->TreeRef->setCurrentItem(found.first());
    window->TreeRefClick();
    ASSERT_EQ(window->IBRef->recordCount(), 1);

    insertRef(233002, 233, 0); // the other administrator's, committed
    addRow(*window, QStringLiteral("Ici"));
    // The window has loaded only 233001, yet the new row gets 233003: the number also takes
    // account of 233002, added since. Going by the loaded rows alone would give 233002 twice.
    EXPECT_EQ(window->IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger(), 233003);
    insertRef(233004, 233, 0);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btEnreg->click();
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 233003 AND LIBELLE_REF_SP = 'Ici'")), 1);
    // Fetching everything first makes the count cover the whole list: 233001 to 233004.
    window->IBRef->fetchAll();
    EXPECT_EQ(window->IBRef->recordCount(), 4) << "the other administrator's rows show";

    // A number another administrator was handed, his row not yet saved, is not handed again.
    {
        auto other = database.connect();
        db::Transaction transaction(other.get());
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        transaction.start();
        db::Statement reserve(other.get(), &transaction);
        // The second connection runs the window's own numbering statement. P_LOADED is 0 because
        // this client has loaded no rows, so 233005 comes from what the database knows.
        reserve.prepare(QLatin1String(TFAM011A::NewNumberSql));
        reserve.setParam(QStringLiteral("P_NUM_CAT"), 233);
        reserve.setParam(QStringLiteral("P_LOADED"), 0);
        reserve.execute();
        ASSERT_TRUE(reserve.fetch());
        EXPECT_EQ(reserve.value(0).toInt(), 233005);
        reserve.close();
        // The commit keeps the reservation although no row was inserted. The window must therefore
        // go on to 233006, not 233005.
        transaction.commit();
    }
    addRow(*window, QStringLiteral("Ensuite"));
    EXPECT_EQ(window->IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger(), 233006);
    // Drops the pending row 233006, so that the next click finds nothing to apply. The list then
    // holds 233001 to 233005, five rows.
    window->IBRef->cancelUpdates();

    // Without changes to apply the list is read again all the same.
    insertRef(233005, 233, 0);
    window->btEnreg->click();
    window->IBRef->fetchAll();
    EXPECT_EQ(window->IBRef->recordCount(), 5);
}

TEST_F(ReferenceListTest, ALockedRowKeepsItsLabelAndStaysWhileAnUnlockedOneIsDeleted)
{
    database.exec(
        QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 150 OR NUM_REF_SP BETWEEN 150000 AND 150999"));
    insertRef(150001, 150, 1);
    insertRef(150002, 150, 0);
    auto window = shownWindow();
    window->openCategory(150);
    // Both rows have order 0, so this makes sure that the locked one is current before the
    // refusals are tried.
    ASSERT_EQ(window->IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger(), 150001);

    // The grid's selected column decides whether a locked row may be edited: the label is refused,
    // the order is allowed. The field must be selected before edit() is called.
    window->DBGridRef->SetSelectedField(window->IBRef->fieldByName(QStringLiteral("LIBELLE_REF_SP")));
    // Refused silently: the application's handler ignores an abort.
    EXPECT_THROW(window->IBRef->edit(), db::Abort);
    EXPECT_FALSE(window->IBRef->isEditing()) << "the label of a locked row cannot be edited";
    window->DBGridRef->SetSelectedField(window->IBRef->fieldByName(QStringLiteral("ORDER_REF_SP")));
    window->IBRef->edit();
    ASSERT_TRUE(window->IBRef->isEditing()) << "the order of a locked row can be changed";
    window->IBRef->fieldByName(QStringLiteral("ORDER_REF_SP"))->setValue(5);
    window->IBRef->post();

    EXPECT_THROW(window->IBRef->remove(), db::Abort);
    EXPECT_EQ(window->IBRef->recordCount(), 2) << "a locked row cannot be deleted";
    // Moves to 150002, the unlocked row, whose deletion must go through; it leaves the table only
    // when btOK saves.
    window->IBRef->last();
    window->IBRef->remove();
    window->btOK->click();
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 150001 AND ORDER_REF_SP = 5")), 1);
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 150002")), 0);
}

// Puts the pictures beside the test executable, whatever the working directory is.
QString artefact(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

TEST_F(ReferenceListTest, PicturesOfTheReferencePageAndOfAnOpenOptionsPanel)
{
    database.exec(
        QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 150 OR NUM_REF_SP BETWEEN 150000 AND 150999"));
    // Works whether or not category 150 already exists, and gives it a label that can be found in
    // the tree.
    frameworktest::execute(database.path,
                           QStringLiteral("UPDATE OR INSERT INTO REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT, "
                                          "OBS_CAT, ICON_CAT) VALUES (150, 0, ?, ?, 2) MATCHING (NUM_CAT)"),
                           {QStringLiteral("Catégorie d'essai"), QStringLiteral("Liste montrée en image")});
    insertRef(150001, 150, 1);
    insertRef(150002, 150, 0);
    auto window = shownWindow();
    window->resize(900, 600);
    window->pgRef->setCurrentWidget(window->tsRef);
    const QList<QTreeWidgetItem*> found =
        window->TreeRef->findItems(QStringLiteral("Catégorie d'essai"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    window->TreeRef->setCurrentItem(found.first());
    window->TreeRefClick();
    EXPECT_TRUE(window->DBGridRef->isVisible());
    EXPECT_EQ(window->IBRef->recordCount(), 2);
    EXPECT_TRUE(window->pnlRefBottom->isVisible());
    window->IBRef->last();
    window->Supprimer1Click();
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btEnreg->click();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Appliquer les modifications ?"));
    EXPECT_EQ(refCount(QStringLiteral("NUM_REF_SP = 150002")), 0) << "the unlocked row deleted by the menu";
    // The deleted row is put back and the category clicked again, so that the picture shows a
    // locked and an unlocked row together.
    insertRef(150002, 150, 0);
    window->TreeRefClick();
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("reference-page.png"))));

    window->pgRef->setCurrentWidget(window->tsOptions);
    window->optionPanels().at(4)->setChecked(true);
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("options-page.png"))));
}

// Keeps the list helpers and adds the answer to the message box as the test parameter.
class LeavingReferencesTest : public ReferenceListTest, public ::testing::WithParamInterface<ui::MessageAnswer> {};

TEST_P(LeavingReferencesTest, AsksToApplyPendingChangesAndWritesThemOnlyOnYes)
{
    database.exec(
        QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 233 OR NUM_REF_SP BETWEEN 233000 AND 233999"));
    auto window = shownWindow();
    window->pgRef->setCurrentWidget(window->tsRef);
    window->openCategory(233);
    addRow(*window, QStringLiteral("En attente"));
    // The answer is queued before the page changes, because the question is asked while
    // setCurrentWidget runs.
    environment.messages.answers = {GetParam()};
    window->pgRef->setCurrentWidget(window->tsOptions);
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Appliquer les modifications ?"));
    // Yes must give one row in the table; No and Cancel must both give none.
    const int written = GetParam() == ui::MessageAnswer::Yes ? 1 : 0;
    EXPECT_EQ(refCount(QStringLiteral("LIBELLE_REF_SP = 'En attente'")), written);
}

INSTANTIATE_TEST_SUITE_P(Answers, LeavingReferencesTest,
                         ::testing::Values(ui::MessageAnswer::Yes, ui::MessageAnswer::No, ui::MessageAnswer::Cancel));

} // namespace
