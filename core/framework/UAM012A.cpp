/*
 * Runs the login from the first showing of the dialog to the filled session. FormShow prepares the
 * stored passwords and server accounts, then either switches to directory mode or fills the
 * database and user lists, restores the remembered user and looks for an automatic login. A click
 * on Ok and the automatic login's timer both go through Button1Click, which has the password
 * compared on the server and copies the matching row into the session. Button1Click and done()
 * communicate through mCloseAction: a refusal sets it to None, and done() then keeps the dialog
 * open.
 */
#include "core/framework/UAM012A.h"

#include "core/framework/ProductIdentity.h"
#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/USessionJournal.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/trace.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/os/processes.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// QuserBeforeOpen: the users that may log in (the view leaves the supervisor
// out). Their passwords stay on the server: the pre-login account reads
// names and numbers only.
const char* const UsersSql = "select NUM_CONS, NOM_CONS, PNOM_CONS from V_APP_LOGIN_USERS order by NOM_CONS, PNOM_CONS";

// The password check: the pair compared on the server, in the stored form;
// a matching pair gets the user's session values.
const char* const PasswordCheckSql =
    "select O_MATCH, O_NOM_CONS, O_PNOM_CONS, O_NICKNAME_CONS, O_USER_EXTRANET_CONS, O_PASS_EXTRANET_CONS, "
    "O_USER_INTERNET_CONS, O_PASS_INTERNET_CONS, O_TOKEN from P_APP_LOGIN_CHECK(:NUM_CONS, :PASS)";

// The automatic login's outside pair, compared likewise.
const char* const OutsideLoginSql = "select O_NUM_CONS, O_PASS_CONS from P_APP_LOGIN_OUTSIDE(:USER_RODUV, :PASS_RODUV)";

// Turns a null column into an empty string, so callers can test isEmpty() without handling null
// separately.
QString text(const db::Statement& statement, int column)
{
    return statement.isNull(column) ? QString() : statement.value(column).toString();
}

// Keys in the user settings store. The code that writes them and the code that reads them back
// must use the same ones, or remembered values are no longer found.
const QString UserValue = QStringLiteral("user");
const QString PassValue = QStringLiteral("pass");
const QString DatabaseValue = QStringLiteral("DB");

} // namespace

// The arguments start with the program itself at index 0, which is why the readers below begin at
// index 1.
TFAM012A::TFAM012A(QWidget* parent) : TRUOForm(parent), mArguments(QCoreApplication::arguments())
{
    setObjectName(QStringLiteral("FAM012A"));
    setWindowTitle(QStringLiteral("Connexion"));
    lbConnect = own(new QLabel(WelcomeText, this));
    lbConnect->setObjectName(QStringLiteral("lbConnect"));
    lbDemo =
        own(new QLabel(QStringLiteral("Pour la base de démonstration utilisez le mot de passe suivant : mosu"), this));
    lbDemo->setObjectName(QStringLiteral("lbDemo"));
    lbDemo->setVisible(false);
    cbBase = own(new QComboBox(this));
    cbBase->setObjectName(QStringLiteral("cbBase"));
    JvDBLookupCombo1 = own(new QComboBox(this));
    JvDBLookupCombo1->setObjectName(QStringLiteral("JvDBLookupCombo1"));
    EdUser = own(new QLineEdit(this));
    EdUser->setObjectName(QStringLiteral("EdUser"));
    // EdUser shares its row with the user list; FormShow swaps the two in directory mode, so only
    // one of them is on show.
    EdUser->setVisible(false);
    edPass = own(new QLineEdit(this));
    edPass->setObjectName(QStringLiteral("edPass"));
    edPass->setEchoMode(QLineEdit::Password);
    cbMemo = own(new QCheckBox(QStringLiteral("Mémoriser mes informations"), this));
    cbMemo->setObjectName(QStringLiteral("cbMemo"));
    Button1 = own(new QPushButton(QStringLiteral("&Ok"), this));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    btFermer = own(new QPushButton(QStringLiteral("&Annuler"), this));
    btFermer->setObjectName(QStringLiteral("btFermer"));
    tmClick = own(new QTimer(this));
    tmClick->setObjectName(QStringLiteral("tmClick"));
    tmClick->setInterval(250);
    // The timer repeats by itself, so tmClickTimer has to stop it.
    tmClick->setSingleShot(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Base de données :"), cbBase);
    auto* userBox = new QHBoxLayout;
    userBox->addWidget(JvDBLookupCombo1);
    userBox->addWidget(EdUser);
    form->addRow(QStringLiteral("Utilisateur :"), userBox);
    form->addRow(QStringLiteral("Mot de passe :"), edPass);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(btFermer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbConnect);
    layout->addWidget(lbDemo);
    layout->addLayout(form);
    layout->addWidget(cbMemo);
    layout->addLayout(buttons);
    // Ties the dialog's size to its layout, so it adapts when FormShow shows or hides widgets or
    // changes the welcome text.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Button1Click must run before done(), because it sets the mCloseAction that done() reads. The
    // result is passed as Accepted even after a refusal; done() then drops it.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Button1Click();
        done(QDialog::Accepted);
    });
    connect(btFermer, &QPushButton::clicked, this, [this] {
        btFermerClick();
        done(QDialog::Rejected);
    });
    // The activated signal comes from the user's choice only, so filling the chooser or setting
    // its index in code never asks for a restart.
    connect(cbBase, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cbBaseCloseUp(); });
    // Unlike activated, this signal also follows index changes made in code. Anything that selects
    // a user must therefore fill in the password and tick the box afterwards.
    connect(JvDBLookupCombo1, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        // QuserAfterScroll: another user never inherits the remembered password.
        cbMemo->setChecked(false);
        edPass->clear();
    });
    connect(JvDBLookupCombo1, QOverload<int>::of(&QComboBox::activated), this, [this](int) { edPass->setFocus(); });
    connect(tmClick, &QTimer::timeout, this, &TFAM012A::tmClickTimer);
}

TFAM012A::~TFAM012A() = default;

void TFAM012A::setClickDelay(int milliseconds)
{
    tmClick->setInterval(milliseconds);
}

// Uses the store handed in by setSettingsStore, or creates the user's own store on first need. A
// store handed in is not owned here and must outlive its use by the dialog.
os::SettingsStore& TFAM012A::store()
{
    if (!mStore) {
        mOwnStore = ProductIdentity::userSettingsStore();
        mStore = mOwnStore.get();
    }
    return *mStore;
}

os::IniFile& TFAM012A::serverIni()
{
    if (!mServerIni) {
        // The path is read from the session once, at the first call, so start-up must have set
        // serverIniFile before the dialog is shown.
        mOwnIni = std::make_unique<os::IniFile>(Session::current().serverIniFile);
        mServerIni = mOwnIni.get();
    }
    return *mServerIni;
}

QString TFAM012A::ldapUserFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("%1/%2/ldapuser").arg(ProductIdentity::Organisation, ProductIdentity::Application));
}

// Has to be called before the dialog is shown, because FormShow is where the widgets are switched
// over.
void TFAM012A::SetModeLDAP()
{
    ModeLDAP = true;
}

void TFAM012A::FormShow()
{
    mCloseAction = CloseAction::Free;
    const Session& session = Session::current();
    lbDemo->setVisible(
        serverIni().readInteger(QStringLiteral("SERVER"), QStringLiteral("Demo%1").arg(session.databaseNumber), 0)
        == 1);
    if (GlobalFunction) {
        // Like the synchronisation below, a conversion that fails must not
        // keep every user out: the list is filled all the same.
        try {
            GlobalFunction->ReencodeUsersPass();
        } catch (const std::exception& error) {
            qWarning("Mots de passe non convertis : %s", error.what());
        }
        try {
            GlobalFunction->AlterUsersFB(false, -1);
        } catch (const db::DatabaseError& error) {
            // A database without server accounts of its own (the embedded
            // demonstration) still lets its users in under the shared account.
            qWarning("Comptes du serveur non synchronisés : %s", error.what());
        }
    }
    // mid(1) skips the program's own path, so only a real argument can turn the trace on.
    if (mArguments.mid(1).contains(QStringLiteral("/monitor")))
        db::Trace::setCategories(db::Trace::Prepare | db::Trace::Execute | db::Trace::Error | db::Trace::Connect
                                 | db::Trace::Service | db::Trace::Misc);
    // Directory mode returns before any database list is read. The remember-me box is unticked as
    // well as hidden, because Button1Click still looks at its state.
    if (ModeLDAP) {
        cbMemo->setChecked(false);
        cbMemo->setVisible(false);
        QFile file(ldapUserFile());
        // A file that cannot be opened just leaves the name empty. Only the first line counts, and
        // trimming removes its line end.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            EdUser->setText(QString::fromUtf8(file.readLine()).trimmed());
        EdUser->setVisible(true);
        JvDBLookupCombo1->setVisible(false);
        lbConnect->setText(DirectoryWelcomeText);
        if (!EdUser->text().isEmpty())
            edPass->setFocus();
        return;
    }
    // The order matters: users must be listed before one can be selected, and the automatic login
    // comes last so that its user replaces the remembered one.
    fillDatabaseChooser();
    openUsers();
    restoreRememberedUser();
    automaticLogin();
    // With a user already chosen, what the user types first is his password.
    if (currentRow())
        edPass->setFocus();
}

void TFAM012A::fillDatabaseChooser()
{
    cbBase->clear();
    // Lists the numbers 0 to 10 that have a non-empty Pathperso entry. The number travels as item
    // data because gaps shift the positions: with only 0 and 3 configured, database 3 sits at
    // index 1.
    for (int number = 0; number <= 10; ++number) {
        if (!serverIni().readString(QStringLiteral("SERVER"), QStringLiteral("Pathperso%1").arg(number)).isEmpty())
            cbBase->addItem(
                serverIni().readString(QStringLiteral("SERVER"), QStringLiteral("Aliasperso%1").arg(number)), number);
    }
    selectRegistryDatabase();
}

void TFAM012A::selectRegistryDatabase()
{
    // A missing or non-numeric setting counts as database 0.
    mDB = store().contains(DatabaseValue) ? store().readString(DatabaseValue).toInt() : 0;
    const int index = cbBase->findData(mDB);
    // When the stored number is not listed, the first entry is shown, or none if the chooser is
    // empty. mDB keeps the stored number either way.
    cbBase->setCurrentIndex(index < 0 ? (cbBase->count() ? 0 : -1) : index);
}

void TFAM012A::openUsers()
{
    mUsers.clear();
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction trUser(database);
    trUser.start();
    {
        // The inner block destroys the statement before its transaction is committed.
        db::Statement Quser(database, &trUser);
        Quser.prepare(QLatin1String(UsersSql));
        Quser.execute();
        while (Quser.fetch()) {
            UserRow row;
            row.NUM_CONS = Quser.value(0).toInt();
            row.NOM_CONS = text(Quser, 1);
            row.PNOM_CONS = text(Quser, 2);
            mUsers << row;
        }
    }
    trUser.commit();
    // Blocks the index-change handler during the refill, so the box and the password field are not
    // reset by rows coming and going.
    const QSignalBlocker blocker(JvDBLookupCombo1);
    JvDBLookupCombo1->clear();
    // Items are added in the order of mUsers, and currentRow depends on that: index n of the list
    // box must be row n of mUsers. Sorting or filtering one without the other would log in the
    // wrong person.
    for (const UserRow& row : mUsers)
        JvDBLookupCombo1->addItem(row.CALC_FULL_NOM_CONS().left(50), row.NUM_CONS);
    JvDBLookupCombo1->setCurrentIndex(mUsers.isEmpty() ? -1 : 0);
}

bool TFAM012A::selectUser(int numCons)
{
    const int index = JvDBLookupCombo1->findData(numCons);
    if (index < 0)
        return false;
    JvDBLookupCombo1->setCurrentIndex(index);
    // Selecting the row already current still clears the password and the box.
    cbMemo->setChecked(false);
    edPass->clear();
    return true;
}

int TFAM012A::selectedUser() const
{
    // With nothing selected the item data is invalid and converts to 0.
    return JvDBLookupCombo1->currentData().toInt();
}

const TFAM012A::UserRow* TFAM012A::currentRow() const
{
    const int index = JvDBLookupCombo1->currentIndex();
    // The pointer refers into mUsers and is valid only until openUsers fills the list again.
    return index >= 0 && index < mUsers.size() ? &mUsers.at(index) : nullptr;
}

void TFAM012A::restoreRememberedUser()
{
    if (store().names().isEmpty())
        return;
    // A remembered user who is no longer listed is passed over, and the default selection stays.
    if (!store().contains(UserValue) || !selectUser(store().readString(UserValue).toInt()))
        return;
    // Password and tick are set after selectUser, which clears both.
    edPass->setText(GlobalFunction->DecodedPassText(store().readString(PassValue)));
    cbMemo->setChecked(true);
}

void TFAM012A::automaticLogin()
{
    // Needs at least four entries: program, LOGIN, user, password. With only "LOGIN" and a user
    // the size is 3 and nothing happens.
    if (mArguments.size() <= 3 || mArguments.at(1) != QLatin1String("LOGIN"))
        return;
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    int numCons = 0;
    QString storedPassword;
    {
        db::Statement outside(database, &transaction);
        outside.prepare(QLatin1String(OutsideLoginSql));
        outside.setParam(QStringLiteral("USER_RODUV"), mArguments.at(2));
        // The password is encoded first, because the server procedure receives it in that form, as
        // it does in the ordinary password check.
        outside.setParam(QStringLiteral("PASS_RODUV"),
                         QString::fromLatin1(GlobalFunction->EncodedPass(mArguments.at(3))));
        outside.execute();
        if (outside.fetch()) {
            numCons = outside.value(0).toInt();
            storedPassword = text(outside, 1);
        }
    }
    transaction.commit();
    // numCons is still 0 when the server returned no row. A user who matched but is not in the
    // list is not logged in either.
    if (!numCons || !selectUser(numCons))
        return;
    edPass->setText(GlobalFunction->DecodedPassText(storedPassword));
    // The login itself waits for the timer, which then takes the same path as a click, including
    // the password check in Button1Click.
    tmClick->start();
}

void TFAM012A::tmClickTimer()
{
    // Stopped first, so the repeating timer cannot fire again if Button1Click runs an event loop
    // of its own, for example for a message.
    tmClick->stop();
    Button1Click();
    done(QDialog::Accepted);
}

void TFAM012A::Button1Click()
{
    // Runs before the password is checked, so an attempt with the box unticked forgets the
    // remembered user even if it is then refused. Directory mode always comes through here, since
    // FormShow unticked the box.
    if (!cbMemo->isChecked()) {
        store().remove(UserValue);
        store().remove(PassValue);
    }
    if (ModeLDAP) {
        // Only hands the typed values over through the public fields; neither the session nor the
        // journal is touched in this mode.
        UserName = EdUser->text();
        UserPass = edPass->text();
        mCloseAction = CloseAction::Free;
        return;
    }
    const UserRow* user = currentRow();
    // Without a selected user there is nothing to check, and None makes the following done() leave
    // the dialog open.
    if (!user) {
        mCloseAction = CloseAction::None;
        return;
    }
    Session& session = Session::current();
    TSessionJournal journal(GlobalFunction->DBBrelac);
    UserRow checked;
    if (!checkPassword(*user, edPass->text(), checked)) {
        session.userNumber = user->NUM_CONS;
        session.userFullName = user->PNOM_CONS + QLatin1Char(' ') + user->NOM_CONS;
        session.sessionNumber = journal.writeFailedPassword(session.userNumber, session.userFullName);
        ui::messages().warning(WrongPasswordText);
        mCloseAction = CloseAction::None;
        return;
    }
    // Reached only with a matching password. PASS_CONS holds the encoded form of what was typed,
    // as filled in by checkStoredPassword.
    journal.takeOverOpenSessions(checked.NUM_CONS, checked.PASS_CONS);
    mCloseAction = CloseAction::Free;
    SetSessionValues(checked);
    // Written only after a successful check, so a mistyped password is never remembered. The
    // encoded form is stored, which restoreRememberedUser decodes again.
    if (cbMemo->isChecked()) {
        store().writeString(UserValue, QString::number(checked.NUM_CONS));
        store().writeString(PassValue, checked.PASS_CONS);
    }
}

bool TFAM012A::checkPassword(const UserRow& user, const QString& typed, UserRow& checked)
{
    return checkStoredPassword(user.NUM_CONS, QString::fromLatin1(GlobalFunction->EncodedPass(typed)), checked);
}

// Asks the server about the pair and reports a match only if a row comes back with 1 in its first
// column. Otherwise checked is left as the caller passed it. It is static and uses only the shared
// connection, so it works without a dialog.
bool TFAM012A::checkStoredPassword(int numCons, const QString& storedPassword, UserRow& checked)
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    bool match = false;
    {
        db::Statement check(database, &transaction);
        check.prepare(QLatin1String(PasswordCheckSql));
        check.setParam(QStringLiteral("NUM_CONS"), numCons);
        check.setParam(QStringLiteral("PASS"), storedPassword);
        check.execute();
        if (check.fetch() && check.value(0).toInt() == 1) {
            match = true;
            checked.NUM_CONS = numCons;
            // The column numbers follow the select list of PasswordCheckSql, from 1 for O_NOM_CONS
            // to 8 for O_TOKEN. A column inserted there shifts every index after it.
            checked.NOM_CONS = text(check, 1);
            checked.PNOM_CONS = text(check, 2);
            checked.PASS_CONS = storedPassword;
            checked.NICKNAME_CONS = text(check, 3);
            checked.USER_EXTRANET_CONS = text(check, 4);
            checked.PASS_EXTRANET_CONS = text(check, 5);
            checked.USER_INTERNET_CONS = text(check, 6);
            checked.PASS_INTERNET_CONS = text(check, 7);
            checked.LOGIN_TOKEN = text(check, 8);
        }
    }
    transaction.commit();
    return match;
}

// Expects a row filled by a matching check: PASS_CONS must be in the encoded form, since it is
// decoded here. A row from the login list has only the number and names.
void TFAM012A::SetSessionValues(const UserRow& user)
{
    Session& session = Session::current();
    session.userNumber = user.NUM_CONS;
    session.userFullName = user.PNOM_CONS + QLatin1Char(' ') + user.NOM_CONS;
    session.serverAccount = user.NICKNAME_CONS;
    GlobalFunction->setConsOptUser(user.NUM_CONS);
    session.userLastName = user.NOM_CONS;
    session.userPassword = GlobalFunction->DecodedPassText(user.PASS_CONS);
    session.extranetLogin = user.USER_EXTRANET_CONS;
    // Goes through the setter so that the digest is renewed with the password. An empty column
    // skips the decoding.
    session.setExtranetPassword(
        user.PASS_EXTRANET_CONS.isEmpty() ? QString() : GlobalFunction->DecodedPassText(user.PASS_EXTRANET_CONS));
    session.internetLogin = user.USER_INTERNET_CONS;
    session.internetPassword =
        user.PASS_INTERNET_CONS.isEmpty() ? QString() : GlobalFunction->DecodedPassText(user.PASS_INTERNET_CONS);
    session.proxyHost = GlobalFunction->GetParam(QStringLiteral("ETH_PROXY_HOST"));
    session.loginToken = user.LOGIN_TOKEN;
}

void TFAM012A::cbBaseCloseUp()
{
    const int chosen = cbBase->currentData().toInt();
    // Choosing the entry of the stored database again also raises the signal, and needs no
    // restart.
    if (chosen == mDB)
        return;
    hide();
    const QString question = QStringLiteral("Êtes vous sûr de vouloir vous connecter à la base ")
        + cbBase->currentText() + QStringLiteral(" ?\r\nSi vous confirmer, l'application sera relancée.");
    if (ui::messages().confirm(question)) {
        // Stored before the launcher starts, because the restarted application finds its database
        // through this value.
        store().writeString(DatabaseValue, QString::number(chosen));
        const QString launcher = Session::current().applicationFolder + QStringLiteral("Tamro");
        const QStringList arguments{QStringLiteral("/restart")};
        // A starter that was set replaces the real process start altogether.
        if (mStartLauncher) {
            mStartLauncher(launcher, arguments);
        } else {
            try {
                os::Processes::startDetached(launcher, arguments, Session::current().applicationFolder);
            } catch (const std::exception& error) {
                qWarning("Le lanceur ne démarre pas : %s", error.what());
            }
        }
        // The dialog closes as rejected even if the launcher failed to start; the choice then
        // remains in the store.
        mCloseAction = CloseAction::Free;
        done(QDialog::Rejected);
        return;
    }
    show();
    // After a refusal the chooser goes back to the stored database, so it does not go on showing
    // the declined one.
    selectRegistryDatabase();
}

void TFAM012A::btFermerClick()
{
    mCloseAction = CloseAction::Free;
}

// Every way of closing passes through here, so a refusal is held back in one place. None is used
// up by a single call: the first done() after a wrong password is ignored, and the next one, say
// from Annuler, closes the dialog.
void TFAM012A::done(int result)
{
    if (mCloseAction == CloseAction::None) {
        // A refused password keeps the dialog for another try.
        mCloseAction = CloseAction::Free;
        return;
    }
    TRUOForm::done(result);
}
