// The users list and the user record: what every save sets, the server
// account's name, passwords enciphered once from what was typed, the rules
// for users without the administration right, the linked person and the
// favourite contacts.

#include "modules/admin/UAM012B.h"
#include "modules/admin/UAM012C.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UStandInMainWindow.h"
#include "core/framework/UListExportTable.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the users list and the user record through their own controls and handlers on a test
// database, then mostly reads the result back with SQL. The forms come from the form factory under
// their registered class names, so registration has to come before opening. Rights, message
// answers and replaceable callbacks are set from the test: a test that needs the administration
// right grants it before it opens the form concerned, and answers are queued before the click that
// asks. The session is shared beyond one test, so the fixture puts its numbers back.
class UsersTest : public ::testing::Test {
protected:
    UsersTest()
    {
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM012B>(QStringLiteral("TFAM012B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM012C>(QStringLiteral("TFAM012C"));
        environment.main->setLockDatabase(database.connection.get(), 1);
        // Gives the seeded users an account name in advance, TAM_0_1 and TAM_0_2, so that opening
        // and saving them does not start from an empty one.
        database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET NICKNAME_CONS = 'TAM_0_' || NUM_CONS"));
        // Keeps the numbers drawn for new users above those the tests write by hand, such as 1, 2,
        // 7 and 8.
        database.exec(QStringLiteral("ALTER SEQUENCE INC_NUM_CONS RESTART WITH 20"));
    }
    ~UsersTest() override
    {
        // One test sets the database number to 3 and it becomes part of new account names, so it
        // must not carry over to the next test.
        Session::current().databaseNumber = 0;
        Session::current().userNumber = 0;
    }

    // Opens the record whose NUM_CONS is the given number; -1 opens a new one. The result is null
    // when the factory does not return a TFAM012C, which is why callers check it before use.
    TFAM012C* openUser(int number)
    {
        return qobject_cast<TFAM012C*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM012C"), number, QStringLiteral("NUM_CONS"), nullptr, QStringLiteral("AM012C"),
            QStringLiteral("AM012-C:Agent"), TFAM012B::kRecordImage, true, true, 0, QString()));
    }

    // Fills in the two names but saves nothing: the caller decides which action writes the row
    // first.
    TFAM012C* newUser(const QString& name)
    {
        TFAM012C* user = openUser(-1);
        user->QDetail->fieldByName(QStringLiteral("NOM_CONS"))->setValue(name);
        user->QDetail->fieldByName(QStringLiteral("PNOM_CONS"))->setValue(QStringLiteral("Test"));
        return user;
    }

    // Shows the main window and runs the pending events, so that the list has its real size before
    // a test reads widths or clicks. Tests that call this hide the window again at their end.
    TFAM012B* openList()
    {
        auto* list = qobject_cast<TFAM012B*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFAM012B"), QStringLiteral("FAM012B"),
                                                   QStringLiteral("AM012-B:Agents"), 15, true, true, false));
        environment.main->resize(1024, 700);
        environment.main->show();
        QCoreApplication::processEvents();
        return list;
    }

    // Reads the first column of the first row in a transaction of its own, apart from those the
    // forms use. No row gives an empty string. The transaction is declared before the query that
    // uses it, so the query is destroyed first.
    QString text(const QString& sql) const
    {
        db::Transaction transaction(database.connection.get());
        transaction.start();
        db::Query query(database.connection.get(), &transaction);
        query.setSql(sql);
        query.open();
        return query.fields().empty() || query.isEmpty() ? QString() : query.fields().front()->asString();
    }

    // The kind goes into EST_SOC_INDIV: the tests pass 0 for a person and 1 for a company. The
    // name fills both NOM_INDIV and RAISON_INDIV, and the first name is fixed, so KERBRAT later
    // shows as "KERBRAT Yvonne".
    void insertPerson(int number, int kind, const QString& name)
    {
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, "
                                              "EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV, RAISON_INDIV, NUM_TEL_INDIV) "
                                              "VALUES (?, 0, 'A029', ?, ?, 'Yvonne', ?, '0298000004')"),
                               {number, kind, name, name});
    }

    // Members are built in this order and destroyed in reverse. The environment takes its
    // connection from the database, so the database must come first.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions = frameworktest::connectedFunctions(database.path);
};

TEST_F(UsersTest, EverySaveSetsTheStyleAndTheEncipheringAndFillsOnlyEmptyDefaults)
{
    // User 2 starts with both defaults empty and with a style and an enciphering mark that differ
    // from the expected ones. The save must fill the first pair with 1 and 8, and overwrite the
    // second, 3 becoming 14 and 1 becoming 2.
    database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET VISU_PLAN_CONS = NULL, OPT_STYLE_CONS = 3, ENCODED_CONS = "
                                 "1, HEURE_DAY_CONS = NULL WHERE NUM_CONS = 2"));
    // User 1 holds zeros in the same two columns, which tells a test for null apart from a test
    // for zero.
    database.exec(
        QStringLiteral("UPDATE GEN_CONSEILLER SET VISU_PLAN_CONS = 0, HEURE_DAY_CONS = 0 WHERE NUM_CONS = 1"));
    for (int number : {1, 2}) {
        TFAM012C* user = openUser(number);
        ASSERT_NE(user, nullptr);
        user->QDetail->fieldByName(QStringLiteral("FONCTION_CONS"))->setValue(QStringLiteral("Conseiller"));
        user->btOkClick();
    }
    // The cast drops the decimals of the hours so that the text compares as 1/8. In SQL a null on
    // either side makes the whole concatenation null, so a default left empty cannot pass.
    EXPECT_EQ(
        text(QStringLiteral(
            "SELECT VISU_PLAN_CONS || '/' || CAST(HEURE_DAY_CONS AS INTEGER) FROM GEN_CONSEILLER WHERE NUM_CONS = "
            "2")),
        QStringLiteral("1/8"));
    EXPECT_EQ(
        text(QStringLiteral(
            "SELECT VISU_PLAN_CONS || '/' || CAST(HEURE_DAY_CONS AS INTEGER) FROM GEN_CONSEILLER WHERE NUM_CONS = "
            "1")),
        QStringLiteral("0/0"))
        << "0 is not empty";
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE OPT_STYLE_CONS = 14 AND "
                                             "ENCODED_CONS = 2 AND NUM_CONS IN (1, 2)")),
              2);
}

TEST_F(UsersTest, ASaveOverWhatAnotherSessionSavedMeanwhileIsRefused)
{
    TFAM012C* user = openUser(2);
    ASSERT_NE(user, nullptr);
    // The same account on another workstation: the record lock lets its own holder in.
    frameworktest::execute(database.path,
                           QStringLiteral("UPDATE GEN_CONSEILLER SET FONCTION_CONS = 'Directrice' WHERE NUM_CONS = 2"));
    // The record was read before the other session's update. The test changes the telephone while
    // the other session changed the function, so the refusal does not depend on both touching the
    // same column.
    user->QDetail->fieldByName(QStringLiteral("NUM_TEL_CONS"))->setValue(QStringLiteral("0298000001"));
    EXPECT_ANY_THROW(user->btOkClick());
    // COALESCE turns the missing telephone into a dash. "Directrice/-" therefore shows two things
    // at once: the other session's value is kept and nothing of the refused save was written.
    EXPECT_EQ(text(QStringLiteral("SELECT FONCTION_CONS || '/' || COALESCE(NUM_TEL_CONS, '-') FROM GEN_CONSEILLER "
                                  "WHERE NUM_CONS = 2")),
              QStringLiteral("Directrice/-"));
}

TEST_F(UsersTest, ARecordAnotherUserHoldsOffersNoButtonThatWrites)
{
    // With the right granted, a disabled button can only be put down to the lock, as the free
    // record opened below confirms.
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    std::unique_ptr<db::Database> other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);
    // Lock returns an empty text when the lock is obtained. The key is the form's code AM012C
    // followed by the record number, so it must be AM012C2 to collide with user 2. The fixture's
    // window locks as user 1, this one as user 2.
    ASSERT_TRUE(otherWorkstation.Lock(QStringLiteral("AM012C2"), QString(), false).isEmpty());
    TFAM012C* held = openUser(2);
    ASSERT_NE(held, nullptr);
    // A held record is opened without an update object. This is checked first, so that the buttons
    // are compared on a record that really is locked out.
    ASSERT_EQ(held->QDetail->updateObject(), nullptr);
    TFAM012C* free = openUser(1);
    ASSERT_NE(free, nullptr);
    for (const char* name : {"btAjouterIndiv", "btRetirerIndiv", "btPhotoOpen", "btPhotoClear", "btLeverException"}) {
        EXPECT_FALSE(held->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
        EXPECT_TRUE(free->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    }
    // Both records are closed while the other workstation still holds its lock, which is given
    // back last.
    held->closeWindow();
    free->closeWindow();
    otherWorkstation.UnLock(QStringLiteral("AM012C2"), QString());
}

TEST_F(UsersTest, ThePhotoButtonsStaySmallUnderThePhoto)
{
    TFAM012C* user = openUser(2);
    ASSERT_NE(user, nullptr);
    user->resize(1200, 800);
    user->show();
    // The layout must have run before widths are read. The window is 1200 pixels wide, so buttons
    // that stretched with it would go well past the limit of 60.
    QCoreApplication::processEvents();
    for (QPushButton* button : {user->btPhotoOpen, user->btPhotoClear}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_LT(button->width(), 60) << button->objectName().toStdString();
    }
    EXPECT_EQ(user->btPhotoClear->text(), QStringLiteral("X"));
}

TEST_F(UsersTest, OkIsShownBesideEnregistrerAndSavesAndCloses)
{
    TFAM012C* user = openUser(2);
    ASSERT_NE(user, nullptr);
    user->show();
    EXPECT_TRUE(user->btOk->isVisible());
    EXPECT_EQ(user->btOk->text(), QStringLiteral("&Ok"));
    EXPECT_TRUE(user->btEnregDet->isVisible());
    user->QDetail->edit();
    user->QDetail->fieldByName(QStringLiteral("FONCTION_CONS"))->setValue(QStringLiteral("Technicien"));
    // A QPointer becomes null when its object is destroyed, so the window can still be examined
    // after the click, where the plain pointer might dangle.
    QPointer<TFAM012C> window(user);
    user->btOk->click();
    // Delivers deletions queued with deleteLater at once, since no event loop runs here to do it.
    // The last check accepts either outcome, a destroyed window or a hidden one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(text(QStringLiteral("SELECT FONCTION_CONS FROM GEN_CONSEILLER WHERE NUM_CONS = 2")),
              QStringLiteral("Technicien"));
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the record closes";
}

TEST_F(UsersTest, ANewUserWithoutAccountIsNamedAfterTheDatabaseAndHisNumber)
{
    // The database number is the middle part of the account name and the user's number the last: 3
    // and 45 give TAM_3_45.
    Session::current().databaseNumber = 3;
    // Restarted with 44, the sequence hands out 45 to the next user, as both expected values below
    // show.
    database.exec(QStringLiteral("ALTER SEQUENCE INC_NUM_CONS RESTART WITH 44"));
    TFAM012C* user = newUser(QStringLiteral("NOUVEAU"));
    user->btOkClick();
    EXPECT_EQ(text(QStringLiteral("SELECT NICKNAME_CONS FROM GEN_CONSEILLER WHERE NOM_CONS = 'NOUVEAU'")),
              QStringLiteral("TAM_3_45"));
    EXPECT_EQ(text(QStringLiteral("SELECT NUM_CONS FROM GEN_CONSEILLER WHERE NOM_CONS = 'NOUVEAU'")),
              QStringLiteral("45"));
}

TEST_F(UsersTest, APasswordSavedTwiceBeforeAReopenIsEncipheredOnce)
{
    TFAM012C* user = newUser(QStringLiteral("DEUXFOIS"));
    user->show();
    user->passwordBox(QStringLiteral("PASS_CONS"))->setText(QStringLiteral("s3cret"));
    user->pgCons->setCurrentWidget(user->TsPlan); // a new user is saved on leaving the first page
    // The first save has to have happened here, otherwise the btOkClick below would be the only
    // one and the test would prove nothing about saving twice.
    ASSERT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE NOM_CONS = 'DEUXFOIS'")), 1);
    user->QDetail->edit();
    user->QDetail->fieldByName(QStringLiteral("FONCTION_CONS"))->setValue(QStringLiteral("Stagiaire"));
    user->btOkClick();
    const QString stored = text(QStringLiteral("SELECT PASS_CONS FROM GEN_CONSEILLER WHERE NOM_CONS = 'DEUXFOIS'"));
    // Enciphering the same text again must give the same result for this comparison to hold. Had
    // the second save enciphered the stored value once more, the column would differ and decoding
    // it would give enciphered text instead of what was typed.
    EXPECT_EQ(stored, QString::fromLatin1(GlobalFunction->EncodedPass(QStringLiteral("s3cret"))));
    EXPECT_EQ(GlobalFunction->DecodedPassText(stored), QStringLiteral("s3cret"));
}

TEST_F(UsersTest, AnExistingUsersPasswordShowsInClearInItsMaskedBox)
{
    // The column is filled with the enciphered form, as a save would leave it, so the box can only
    // show the typed text if opening the record deciphers it.
    frameworktest::execute(database.path, QStringLiteral("UPDATE GEN_CONSEILLER SET PASS_CONS = ? WHERE NUM_CONS = 2"),
                           {QString::fromLatin1(GlobalFunction->EncodedPass(QStringLiteral("mosu")))});
    TFAM012C* user = openUser(2);
    QLineEdit* box = user->passwordBox(QStringLiteral("PASS_CONS"));
    EXPECT_EQ(box->text(), QStringLiteral("mosu"));
    // The text is in clear only inside the widget; the echo mode keeps it masked on screen.
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
}

TEST_F(UsersTest, AStoredPasswordThisInstallationCannotReadIsKeptAsItIs)
{
    database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET PASS_CONS = 'QUJDRA==' WHERE NUM_CONS = 2"));
    // The pass phrase is removed before the record opens, because that is when the stored password
    // is deciphered for its box.
    Session::current().installation.passwordPassPhrase.clear();
    TFAM012C* user = openUser(2);
    ASSERT_NE(user, nullptr) << "the record opens all the same";
    // Changing another field makes the save write the row, so an unchanged password is a choice of
    // the save and not the effect of having nothing to post.
    user->QDetail->fieldByName(QStringLiteral("FONCTION_CONS"))->setValue(QStringLiteral("Gardé"));
    user->btOkClick();
    // The installation settings belong to the shared session and are put back before the results
    // are read.
    frameworktest::useTestInstallation();
    EXPECT_EQ(text(QStringLiteral("SELECT PASS_CONS FROM GEN_CONSEILLER WHERE NUM_CONS = 2")),
              QStringLiteral("QUJDRA=="));
    EXPECT_EQ(text(QStringLiteral("SELECT FONCTION_CONS FROM GEN_CONSEILLER WHERE NUM_CONS = 2")),
              QStringLiteral("Gardé"));
}

TEST_F(UsersTest, APasswordTooLongForItsColumnIsRefusedBeforeThePost)
{
    // The limit counts typed characters. It is asked from the form and not written as a number
    // here, so the test follows a change of the column or of the enciphering.
    const int longest = TFAM012C::longestPassword(QStringLiteral("PASS_CONS"));
    ASSERT_GT(longest, 0);
    ASSERT_LT(longest, 30);
    TFAM012C* user = openUser(2);
    QLineEdit* box = user->passwordBox(QStringLiteral("PASS_CONS"));
    // QLineEdit cuts text to its maximum length. Without raising it, the text one character too
    // long would be shortened in the box and the save would never see it.
    box->setMaxLength(100);
    box->setText(QString(longest + 1, QLatin1Char('a')));
    user->QDetail->edit();
    user->QDetail->fieldByName(QStringLiteral("FONCTION_CONS"))->setValue(QStringLiteral("Refusé"));
    // The exception is caught by hand so that its message can be compared as well as its type; a
    // save that returns normally is reported as a failure.
    try {
        user->btOkClick();
        ADD_FAILURE() << "posted";
    } catch (const std::length_error& refused) {
        EXPECT_EQ(QString::fromUtf8(refused.what()),
                  QStringLiteral("Le mot de passe est trop long (%1 caractères au plus).").arg(longest));
    }
    // The function was changed in the same edit, so its absence shows that the refusal stopped the
    // whole row and not just the password.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE FONCTION_CONS = 'Refusé'")), 0);
    // The same record is saved again after the refusal, now exactly at the limit, which checks the
    // boundary from both sides.
    box->setText(QString(longest, QLatin1Char('a')));
    EXPECT_NO_THROW(user->btOkClick()) << "the longest that fits is taken";
}

TEST_F(UsersTest, WithoutTheAdministrationRightTheSensitivePartsAreReadOnly)
{
    TFAM012C* user = openUser(2);
    user->show();
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents or of
    // the page it lies on, where isVisible would also depend on those.
    EXPECT_TRUE(user->btCreateFromIndiv->isHidden());
    EXPECT_TRUE(user->dbgFrais->ReadOnly());
    EXPECT_TRUE(user->edNumIndiv->isReadOnly());
    EXPECT_FALSE(user->edDateLockCons->isEnabled());

    // The right is added after the first record was opened, so a second record is opened to see
    // its effect. Number -1 gives it an empty name, the case in which creating from a person is
    // offered.
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    TFAM012C* fresh = openUser(-1);
    fresh->show();
    EXPECT_FALSE(fresh->btCreateFromIndiv->isHidden()) << "an administrator on a record without a name";
    EXPECT_FALSE(fresh->dbgFrais->ReadOnly());
}

TEST_F(UsersTest, TheListDeletesOnlyWithTheAdministrationRight)
{
    TFAM012B* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->btDel->isEnabled());
    EXPECT_EQ(list->lbNotice->text(), TFAM012B::NoticeText);
    // The button is disabled, so a click would do nothing. Calling the handler directly shows that
    // it checks the right by itself and reports it.
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM012B::NoRightText);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER")), 2);
    environment.main->hide();
}

TEST_F(UsersTest, TheListShowsEveryColumnTitleWhole)
{
    TFAM012B* list = openList();
    ASSERT_NE(list, nullptr);
    TDBGGridColumns& columns = list->gridData->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const QString title = columns[i]->Title()->Caption();
        // The title is measured in the grid's own font and the column must be strictly wider, so a
        // width that only just equals the text fails.
        EXPECT_GT(columns[i]->Width(), list->gridData->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    environment.main->hide();
}

TEST_F(UsersTest, TheListsExportLeavesTheStoredPasswordsOut)
{
    const QString stored = QString::fromLatin1(GlobalFunction->EncodedPass(QStringLiteral("mosu")));
    // The same enciphered text goes into four password columns, so one value is enough to search
    // for in the exported cells.
    frameworktest::execute(database.path,
                           QStringLiteral("UPDATE GEN_CONSEILLER SET PASS_CONS = ?, PASS_RODUV_CONS = ?, "
                                          "PASS_EXTRANET_CONS = ?, PASS_INTERNET_CONS = ? WHERE NUM_CONS = 2"),
                           {stored, stored, stored, stored});
    TFAM012B* list = openList();
    ASSERT_NE(list, nullptr);
    const TListExportTable table = TListExportTable::read(*list->QData, list->windowTitle(), nullptr);
    QStringList titles;
    for (const TListExportColumn& column : table.columns)
        titles << column.title;
    // Without this check an empty table would pass the tests below, since it holds no password
    // either.
    ASSERT_TRUE(titles.contains(QStringLiteral("Nom"))) << titles.join(u',').toStdString();
    for (const QString& password : TFAM012C::PasswordColumns)
        EXPECT_FALSE(titles.contains(password)) << password.toStdString();
    // Looks at the contents as well as the titles: a password exported under some other heading
    // would still be found.
    for (const auto& row : table.rows)
        for (const TListExportCell& cell : row)
            EXPECT_NE(cell.text, stored);
    environment.main->hide();
}

// The export writes what the list shows, under the list's titles: never a
// password, whatever column of the row holds one.
TEST_F(UsersTest, TheListsExportWritesItsVisibleColumnsUnderTheirTitles)
{
    const QString stored = QString::fromLatin1(GlobalFunction->EncodedPass(QStringLiteral("mosu")));
    // Fills a password column that the previous test leaves alone, to check that the choice of
    // columns rests on what is shown.
    frameworktest::execute(
        database.path, QStringLiteral("UPDATE GEN_CONSEILLER SET SYNCML_MDP_CONS = ? WHERE NUM_CONS = 2"), {stored});
    TFAM012B* list = openList();
    ASSERT_NE(list, nullptr);
    const TListExportTable table = TListExportTable::read(*list->QData, list->windowTitle(), nullptr);
    QStringList titles;
    for (const TListExportColumn& column : table.columns)
        titles << column.title;
    // The captions are gathered in grid order and compared as a list, so the export must match the
    // order as well as the names.
    QStringList shown;
    for (int i = 0; i < list->gridData->Columns().Count(); ++i)
        shown << list->gridData->Columns()[i]->Title()->Caption();
    EXPECT_EQ(titles, shown);
    // The fixed list catches what the comparison with the grid cannot: a column added to the grid
    // would appear in both lists and they would still agree.
    EXPECT_EQ(
        titles,
        QStringList({QStringLiteral("N°RUO Cons."), QStringLiteral("Nom"), QStringLiteral("Prénom"),
                     QStringLiteral("Connecté"), QStringLiteral("Date état"), QStringLiteral("Site de rattachement")}));
    for (const auto& row : table.rows)
        for (const TListExportCell& cell : row)
            EXPECT_NE(cell.text, stored);
    environment.main->hide();
}

TEST_F(UsersTest, DeletingAUserRemovesHisServerAccountByItsUpperCaseName)
{
    // The account name is stored in lower case on purpose, so that TAM_0_7 below can only come
    // from a conversion.
    database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, NICKNAME_CONS) VALUES (7, "
                                 "'PARTANT', 'Paul', 'tam_0_7')"));
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    TFAM012B* list = openList();
    QStringList removed;
    // Replaces the removal of the server account by a note of the name asked for. The lambda holds
    // the local list by reference, so it must not be called once the test has returned.
    list->deleteServerAccount = [&](const QString& account) { removed << account; };
    // The deletion acts on the list's current row, so the row has to be found before the click.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CONS"), 7));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(removed, QStringList{QStringLiteral("TAM_0_7")});
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE NUM_CONS = 7")), 0);
    environment.main->hide();
}

TEST_F(UsersTest, TheSupervisorAndTheUserLoggedInAreNeverDeleted)
{
    database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, NICKNAME_CONS) VALUES (7, "
                                 "'CONNECTE', 'Paul', 'TAM_0_7')"));
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    // User 1 is refused whoever is logged in. The second case meets both rules, being the
    // supervisor and the user logged in, and expects the supervisor's text, which fixes which rule
    // is applied first. The third meets only the rule on one's own record.
    const struct {
        int user;
        int loggedIn;
        QString warning;
    } cases[] = {{1, 7, TFAM012B::SupervisorKeptText},
                 {1, 1, TFAM012B::SupervisorKeptText},
                 {7, 7, TFAM012B::OwnRecordKeptText}};
    TFAM012B* list = openList();
    QStringList removed;
    list->deleteServerAccount = [&](const QString& account) { removed << account; };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.user);
        Session::current().userNumber = refused.loggedIn;
        ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CONS"), refused.user));
        // A Yes is queued again for each case, so that a row that stays is kept by the rule and
        // not for want of an answer.
        environment.messages.answers = {ui::MessageAnswer::Yes};
        list->btDelClick();
        EXPECT_EQ(environment.messages.lastText(), refused.warning);
        EXPECT_EQ(database.scalar(
                      QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE NUM_CONS = %1").arg(refused.user)),
                  1);
    }
    // Checked once after the loop, as the list gathers the names over the three cases.
    EXPECT_TRUE(removed.isEmpty());
    environment.main->hide();
}

TEST_F(UsersTest, ADeletionRefusedByTheDatabaseLeavesTheAccount)
{
    database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, NICKNAME_CONS) VALUES (8, "
                                 "'RESTANT', 'Paul', 'TAM_0_8')"));
    // The exception must exist before the trigger that raises it can be created.
    database.exec(QStringLiteral("CREATE EXCEPTION E_TEST_KEEP 'agent référencé'"));
    // The trigger refuses the deletion of user 8 alone, standing for a row that other data still
    // refers to.
    database.exec(QStringLiteral("CREATE TRIGGER TBD_TEST_KEEP FOR GEN_CONSEILLER ACTIVE BEFORE DELETE AS BEGIN IF "
                                 "(OLD.NUM_CONS = 8) THEN EXCEPTION E_TEST_KEEP; END"));
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    TFAM012B* list = openList();
    QStringList removed;
    list->deleteServerAccount = [&](const QString& account) { removed << account; };
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CONS"), 8));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    EXPECT_ANY_THROW(list->btDelClick());
    // The account must be removed only after the row has gone. In the other order, a refused
    // deletion would leave a user without his server account.
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE NUM_CONS = 8")), 1);
    environment.main->hide();
}

TEST_F(UsersTest, ACompanyDroppedOnTheLinkedPersonWarnsAndChangesNothing)
{
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    TFAM012C* user = openUser(2);
    // The drop is judged by the object name of its source, so plain objects bearing the grids'
    // names are enough.
    QObject search;
    search.setObjectName(QStringLiteral("dbgSearch"));
    QObject other;
    other.setObjectName(QStringLiteral("gridData"));
    EXPECT_FALSE(user->LinkedPersonDrop(&other, 500, 0)) << "only the side panel's search";
    // The last argument tells a person, 0, from a company, 1. The first call passed 0 from the
    // wrong grid, so each refusal has a single cause.
    EXPECT_FALSE(user->LinkedPersonDrop(&search, 501, 1));
    EXPECT_EQ(environment.messages.lastText(), TFAM012C::CompanyDropText);
    EXPECT_TRUE(user->QDetail->fieldByName(QStringLiteral("NUM_INDIV_CONS"))->isNull());
}

TEST_F(UsersTest, APersonDroppedOnTheLinkedPersonIsSavedAtOnce)
{
    insertPerson(500, 0, QStringLiteral("KERBRAT"));
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    TFAM012C* user = openUser(2);
    int synchronised = 0;
    // Counts the calls in place of the real synchronisation; the drop must ask for it exactly
    // once.
    user->synchroniseAccount = [&](int) { ++synchronised; };
    QObject search;
    search.setObjectName(QStringLiteral("dbgSearch"));
    EXPECT_TRUE(user->LinkedPersonDrop(&search, 500, 0));
    // The link is already in the database although the test has not pressed Ok: the drop itself
    // saves.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT NUM_INDIV_CONS FROM GEN_CONSEILLER WHERE NUM_CONS = 2")), 500);
    EXPECT_EQ(synchronised, 1);
}

TEST_F(UsersTest, CreatingFromAPersonRefusesACompanyAndMakesAUserOfAPerson)
{
    insertPerson(500, 0, QStringLiteral("KERBRAT"));
    insertPerson(501, 1, QStringLiteral("Coopérative"));
    environment.services.rights.insert(QStringLiteral("ADMIN/2"));
    TFAM012C* user = openUser(-1);
    environment.messages.inputAnswers = {QStringLiteral("501")};
    user->btCreateFromIndivClick();
    // A company's number is answered as if it did not exist, with the number typed added to the
    // text.
    EXPECT_EQ(environment.messages.lastText(), TFAM012C::NotFoundText + QStringLiteral("501"));
    // The same form is used again, which shows that the refused attempt leaves it able to create
    // the user.
    environment.messages.inputAnswers = {QStringLiteral("500")};
    user->btCreateFromIndivClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM012C::CreatedText);
    EXPECT_EQ(user->QDetail->fieldByName(QStringLiteral("NOM_CONS"))->asString(), QStringLiteral("KERBRAT"));
    EXPECT_EQ(user->QDetail->fieldByName(QStringLiteral("NUM_INDIV_CONS"))->asInteger(), 500);
    // Read from the database without a save by the test, so the creation has written the row
    // itself, and only once.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE NUM_INDIV_CONS = 500")), 1);
}

TEST_F(UsersTest, RemovingAFavouriteContactAsksOnlyWhenTheButtonCalls)
{
    insertPerson(500, 0, QStringLiteral("KERBRAT"));
    TFAM012C* user = openUser(2);
    user->btAjouterIndivClick(500);
    ASSERT_EQ(user->QIndivFav->recordCount(), 1);
    environment.messages.answers = {ui::MessageAnswer::No};
    // The real click takes the path that asks first; the No queued above leaves the contact in
    // place.
    user->btRetirerIndiv->click();
    EXPECT_EQ(environment.messages.lastText(), TFAM012C::RemoveQuestion);
    EXPECT_EQ(user->QIndivFav->recordCount(), 1);
    const int asked = environment.messages.shown.size();
    // Called with false, the handler removes the current contact without asking. The count of
    // messages taken just before shows that none was added.
    user->btRetirerIndivClick(false);
    EXPECT_EQ(environment.messages.shown.size(), asked) << "no question";
    EXPECT_EQ(user->QIndivFav->recordCount(), 0);
}

TEST_F(UsersTest, ThePickedPersonIsAddedToTheFavouriteContacts)
{
    insertPerson(500, 0, QStringLiteral("KERBRAT"));
    TFAM012C* user = openUser(2);
    user->lkIndivFav->setFocus();
    // The typed letter fills the pick list. At least one row is asked for, and not exactly one,
    // since other people in the database may match it too.
    user->ListIndivKeyPress(user->lkIndivFav, u'k');
    ASSERT_GE(user->QPickIndiv->recordCount(), 1);
    // The button's click takes no number, unlike the direct call with 500 in the previous test, so
    // the person must be selected in the box first.
    user->lkIndivFav->setKeyValue(500);
    user->btAjouterIndiv->click();
    ASSERT_EQ(user->QIndivFav->recordCount(), 1);
    EXPECT_EQ(user->QIndivFav->fieldByName(QStringLiteral("FULL_NOM_INDIV_FAV"))->asString(),
              QStringLiteral("KERBRAT Yvonne"));
}

TEST_F(UsersTest, TheNameIsKeptInUpperCaseAndTheCommunesFollowThePostalCode)
{
    TFAM012C* user = openUser(2);
    QStringList postalCodes;
    // Replaces the loading of the communes by a note of the postal code, so the test sees when it
    // is triggered without needing reference data.
    user->loadCommunes = [&](db::Query&, const QString& postalCode) { postalCodes << postalCode; };
    // Goes in as typed text, the way an edit box would send it, and the field turns it into upper
    // case at once, before any save.
    user->QDetail->fieldByName(QStringLiteral("NOM_CONS"))->setEditText(QStringLiteral("le goff"));
    EXPECT_EQ(user->QDetail->fieldByName(QStringLiteral("NOM_CONS"))->asString(), QStringLiteral("LE GOFF"));
    user->QDetail->fieldByName(QStringLiteral("COD_POST_CONS"))->setValue(QStringLiteral("29000"));
    EXPECT_EQ(postalCodes, QStringList{QStringLiteral("29000")});
}

TEST_F(UsersTest, TheCommuneBoxOffersTheCommunesOfThePostalCodeAsTheContactCardDoes)
{
    // UPDATE OR INSERT matches on the primary key, so the statement works whether or not the
    // reference table already holds the commune.
    database.exec(QStringLiteral("UPDATE OR INSERT INTO REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM) "
                                 "VALUES ('29232', 'QUIMPER', '29')"));
    database.exec(QStringLiteral("UPDATE OR INSERT INTO REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM) "
                                 "VALUES ('29019', 'BREST', '29')"));
    database.exec(QStringLiteral("INSERT INTO REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP, CEDEX_CP) "
                                 "VALUES ('29232', 29000, 0)"));
    // Both communes lie in department 29 but have different postal codes. A box filled by
    // department would offer two rows; by 29000 it offers only QUIMPER.
    database.exec(QStringLiteral("INSERT INTO REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP, CEDEX_CP) "
                                 "VALUES ('29019', 29200, 0)"));
    TFAM012C* user = openUser(2);
    user->QDetail->fieldByName(QStringLiteral("COD_POST_CONS"))->setValue(QStringLiteral("29000"));
    db::Query& communes = *user->QCommune;
    ASSERT_TRUE(communes.active());
    ASSERT_EQ(communes.recordCount(), 1);
    EXPECT_EQ(communes.fieldByName(QStringLiteral("NUM_INSEE"))->asString(), QStringLiteral("29232"));
    EXPECT_EQ(communes.fieldByName(QStringLiteral("LIBELLE"))->asString(), QStringLiteral("QUIMPER"));
}

TEST_F(UsersTest, AReattributedContactMovesTheFavouritesWithoutDoublingThem)
{
    insertPerson(500, 0, QStringLiteral("KERBRAT"));
    insertPerson(501, 0, QStringLiteral("KERBRAT"));
    // User 1 has only contact 500, while user 2 has both 500 and 501. The favourite mark is 1 on
    // the row for 501 and 0 on the others, so the rows can be told apart after the move.
    for (const auto& [user, contact] : {std::pair{1, 500}, std::pair{2, 500}, std::pair{2, 501}})
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV, "
                                              "SEQ_INDIV_FAV, EST_FAVORIS_FAV) VALUES (?, ?, 0, ?)"),
                               {user, contact, contact == 501 ? 1 : 0});
    database.exec(QStringLiteral("EXECUTE PROCEDURE P_REATTRIB_INDIV_FAVOURITES(500, 501)"));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_INDIV_FAV WHERE NUM_INDIV_FAV = 500")), 0);
    // User 1's row moves to 501 and user 2 keeps a single one, which makes two. Moving every row
    // blindly would have asked for three.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_INDIV_FAV WHERE NUM_INDIV_FAV = 501")), 2);
    // The mark is still 1, so the row left for user 2 is the one he had for 501, not the one
    // brought over from 500 with its 0.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT EST_FAVORIS_FAV FROM GEN_CONS_INDIV_FAV WHERE "
                                             "NUM_CONS_INDIV_FAV = 2")),
              1)
        << "the target's own row stays";
}

TEST_F(UsersTest, AUserWithoutPhotoIsGivenTheDefaultOneAtTheSave)
{
    TFAM012C* user = openUser(2);
    // Nothing is edited first: the save adds the photo by itself.
    user->btOkClick();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER WHERE NUM_CONS = 2 AND PHOTO_CONS IS "
                                             "NOT NULL")),
              1);
    // The bytes must also decode as an image, since a column that is merely not null would not
    // show that.
    EXPECT_FALSE(QImage::fromData(TFAM012C::defaultPhoto()).isNull());
}

TEST_F(UsersTest, PlanningAuthorisationsAndAlertForwardingAreSavedWithTheRecord)
{
    // Marks the users as allowed to log in, the condition for being offered in the planning list
    // searched below.
    database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET VISU_LOGGIN_CONS = 1"));
    TFAM012C* user = openUser(2);
    ASSERT_TRUE(user->QConsPlan->locate(QStringLiteral("NUM_CONS"), 1)) << "the login users are offered";
    // The test sets only the first user of the pair. The second, the owner of the record, is
    // filled in by the form, as the queries on NUM_CONS2 show at the end.
    user->QPlan->append();
    user->QPlan->fieldByName(QStringLiteral("NUM_CONS1_PLAN"))->setValue(1);
    user->QPlan->post();
    // The full name is there as soon as the row is posted, before the record is saved.
    EXPECT_EQ(user->QPlan->fieldByName(QStringLiteral("FULL_NOM"))->asString(), QStringLiteral("MARTIN Paul"));
    user->QEch->append();
    user->QEch->fieldByName(QStringLiteral("NUM_CONS1_ECH"))->setValue(1);
    user->QEch->post();
    user->btOkClick();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM LIA_CONS_PLAN WHERE NUM_CONS1_PLAN = 1 AND "
                                             "NUM_CONS2_PLAN = 2")),
              1);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM LIA_CONS_ECH WHERE NUM_CONS1_ECH = 1 AND "
                                             "NUM_CONS2_ECH = 2")),
              1);
}

TEST_F(UsersTest, FavouriteItemsAreChosenPerLevelAndWrittenWithTheRecord)
{
    // The sixth value is the level: 1, 2, or 0 for an item common to both. Items 11 and 13 are
    // children of 10 and 12. The closing bracket of each text is cut off so that the last column
    // can be added.
    for (const char* row : {"(10, 1, 'Élevage', 2, 'PRG', 1, 'EL')", "(11, 10, 'Conseil', 4, 'ACT', 1, 'EL-C')",
                            "(12, 1, 'Région', 2, 'PRG', 2, 'RB')", "(13, 12, 'Plan', 4, 'ACT', 2, 'RB-P')",
                            "(14, 1, 'Commun', 2, 'PRG', 0, 'CO')"})
        database.exec(QStringLiteral("INSERT INTO REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, "
                                     "ICON_PRG, TYPE_PRG, NIVEAU_PRG, ID_PRG, NUM_FISCAL_PRG) VALUES ")
                      + QString::fromUtf8(row).chopped(1) + QStringLiteral(", 926003)"));
    database.exec(QStringLiteral("INSERT INTO REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, MASTER_ACTION_TPS, LIBELLE_TPS, "
                                 "ICON_TPS, TYPE_TPS, ID_TPS, NUM_FISCAL_TPS) VALUES (20, 0, 'Diagnostic', 4, 'ACT', "
                                 "'D', 926003)"));
    // The two favourites are one common item, 14, and one of level 2, 13, so the two lists must
    // differ.
    database.exec(QStringLiteral("INSERT INTO GEN_CONS_PRG_FAV (NUM_CONS_PRG_FAV, NUM_TAC_PRG_FAV) VALUES (2, 14)"));
    database.exec(QStringLiteral("INSERT INTO GEN_CONS_PRG_FAV (NUM_CONS_PRG_FAV, NUM_TAC_PRG_FAV) VALUES (2, 13)"));
    TFAM012C* user = openUser(2);
    // Each level lists its own favourites and those of both levels, and offers its items.
    struct Case {
        db::Query* favourites;
        db::Query* offered;
        int favouriteCount;
        int offeredCount;
    } cases[] = {{user->QPrgFav1, user->QRefPrg1, 1, 3}, {user->QPrgFav2, user->QRefPrg2, 2, 3}};
    // Level 1 shows favourite 14 alone and offers 10, 11 and 14. Level 2 shows 13 and 14 and
    // offers 12, 13 and 14.
    for (const Case& c : cases) {
        EXPECT_EQ(c.favourites->recordCount(), c.favouriteCount);
        EXPECT_EQ(c.offered->recordCount(), c.offeredCount);
    }
    EXPECT_EQ(user->QPrgFav1->fieldByName(QStringLiteral("LIB_FAV"))->asString(), QStringLiteral("CO - Commun"));

    user->QPrgFav1->append();
    user->QPrgFav1->fieldByName(QStringLiteral("NUM_TAC_PRG_FAV"))->setValue(11);
    user->QPrgFav1->post();
    // The label is the item's code, then its path: item 11 lies under 10, which gives
    // Élevage/Conseil. Item 14 above has only its own label, as its master 1 is not shown.
    EXPECT_EQ(user->QPrgFav1->fieldByName(QStringLiteral("LIB_FAV"))->asString(),
              QStringLiteral("EL-C - Élevage/Conseil"));
    user->QSuivFav->append();
    user->QSuivFav->fieldByName(QStringLiteral("NUM_TAC_SUIV_FAV"))->setValue(20);
    user->QSuivFav->post();
    // remove acts on the current row, so 13 must be found first or the common item could go
    // instead.
    ASSERT_TRUE(user->QPrgFav2->locate(QStringLiteral("NUM_TAC_PRG_FAV"), 13));
    user->QPrgFav2->remove();
    user->btOkClick();
    // After the save the kept 14 and the added 11 remain, and 13 is gone: additions and removals
    // are written together with the record.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_PRG_FAV WHERE NUM_CONS_PRG_FAV = 2 AND "
                                             "NUM_TAC_PRG_FAV IN (11, 14)")),
              2);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_PRG_FAV WHERE NUM_TAC_PRG_FAV = 13")), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_SUIV_FAV WHERE NUM_CONS_SUIV_FAV = 2 AND "
                                             "NUM_TAC_SUIV_FAV = 20")),
              1);
}

TEST_F(UsersTest, TheRecordShowsItsPagesUnderTheNamesThePlanningFormUses)
{
    TFAM012C* user = openUser(2);
    // The pages are looked up by object name, letter case included, so renaming one of these
    // widgets breaks this test.
    for (const char* name : {"pgCons", "tsContact", "TsPlan", "pgPlan", "pgFavTPS"})
        EXPECT_NE(user->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // The accounts page is still part of the tab widget, only its tab is hidden, so indexOf must
    // be used to find its place.
    EXPECT_FALSE(user->pgCons->isTabVisible(user->pgCons->indexOf(user->tsComptes)));
    user->resize(900, 600);
    user->show();
    user->pgCons->setCurrentWidget(user->TsPlan);
    // Writes a picture of the planning page next to the test program, to be looked at by eye. The
    // check covers only that the file could be saved.
    EXPECT_TRUE(
        user->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("user-planning.png"))));
}

} // namespace
