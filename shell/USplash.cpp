/*
 * Runs the work of start-up and shut-down from one single-shot timer, outside the show event
 * itself. TmoTimer picks the path by the closing flag. On the start path each step relies on the
 * one before it, and a refusal leaves through endApplication, so the steps after it do not run.
 * All steps share the current Session and the one connection in GlobalFunction->DBBrelac; the code
 * that showed the dialog reads the result from outcome().
 */
#include "shell/USplash.h"

#include "core/framework/Session.h"
#include "core/framework/UAM012A.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/USessionJournal.h"
#include "shell/ShellArguments.h"
#include "shell/UDatabaseErrorMessage.h"
#include "core/framework/UGlobalData.h"
#include "shell/UDirectoryLogin.h"
#include "shell/UExceptionHandler.h"
#include "shell/ULdapDirectoryBind.h"
#include "shell/UMainRUO.h"
#include "shell/UMaintenanceWatch.h"
#include "shell/UShellTimings.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TFSplash* FSplash = nullptr;

namespace {

const char* const DatabaseVersionSql = "select LOG_VERSION from APP_VERSION where LOG_NOM='DBBRELAC'";
// Matching on LOG_NOM keeps one row per program name: the first run inserts it and later runs
// overwrite it.
const char* const ProgramVersionSql =
    "update or insert into APP_VERSION (LOG_NOM, LOG_VERSION, LOG_PELMOR) values (:LOG_NOM, :LOG_VERSION, :LOG_PELMOR) "
    "matching (LOG_NOM)";
constexpr int DatabaseVersion = 420;

} // namespace

TFSplash::TFSplash(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FSplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(600, 300);
    setStyleSheet(QStringLiteral("TFSplash { background: white; }"));
    setAttribute(Qt::WA_StyledBackground);
    lbVersion = own(new QLabel(this));
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbEnt = own(new QLabel(this));
    lbEnt->setObjectName(QStringLiteral("lbEnt"));
    lbInfo = own(new QLabel(QStringLiteral("Initialisation..."), this));
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    labelBrelac = own(new QLabel(this));
    labelBrelac->setObjectName(QStringLiteral("labelBrelac"));
    Tmo = own(new QTimer(this));
    Tmo->setObjectName(QStringLiteral("Tmo"));
    // With the waits switched off the interval is 0, yet the steps still run from the event loop
    // and not inside showEvent.
    Tmo->setInterval(UShellTimings::delay(StartDelay));
    Tmo->setSingleShot(true);
    connect(Tmo, &QTimer::timeout, this, &TFSplash::TmoTimer);

    QFont title = font();
    title.setPointSize(title.pointSize() * 2);
    title.setBold(true);
    auto* name = new QLabel(QStringLiteral("Tamro"), this);
    name->setFont(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(lbVersion);
    layout->addStretch();
    layout->addWidget(lbEnt);
    layout->addWidget(lbInfo);
    layout->addWidget(labelBrelac);
    mArguments = QCoreApplication::arguments();
    // The first splash built becomes the global one; a later instance leaves it as it is.
    if (!FSplash)
        FSplash = this;
}

void TFSplash::showEvent(QShowEvent* event)
{
    TRUOForm::showEvent(event);
    // Each showing runs one path, so the timer starts at every showing.
    lbVersion->setText(QStringLiteral("Version 4.2"));
    labelBrelac->setText(QStringLiteral("© Brelac %1").arg(QDate::currentDate().year()));
    Tmo->start();
}

void TFSplash::FormShow() {}

// The start-up steps hold up the event loop, so the label is repainted at once and waiting events
// are handled here. User input stays queued, so a click or key cannot start something in the
// middle of a step.
void TFSplash::AfficheInfos(const QString& infos)
{
    lbInfo->setText(infos);
    lbInfo->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFSplash::CloseNow()
{
    accept();
}

// The outcome is set before done(), because done() ends the modal showing and the outcome is what
// the caller looks at next.
void TFSplash::endApplication()
{
    mOutcome = Outcome::ApplicationEnds;
    done(QDialog::Rejected);
}

void TFSplash::TmoTimer()
{
    Tmo->stop();
    try {
        if (mClosing)
            closingPath();
        else
            startPath();
    } catch (...) {
        // The start-up stops at the failing step; the error is told once and
        // never crosses the modal showing's event loop.
        TExceptionHandler::handle(std::current_exception());
        mOutcome = Outcome::ApplicationEnds;
        done(QDialog::Rejected);
    }
}

// Drops the current connection, points the database at the session's path and connects with the
// installation's pre-login account. On false, startPath takes the reason from LastConnectError().
bool TFSplash::connectPreLogin()
{
    const Session& session = Session::current();
    GlobalFunction->DBBrelac->disconnect();
    GlobalFunction->DBBrelac->setDatabaseName(session.databasePath);
    return GlobalFunction->ConnectDataBase(session.installation.preLoginUser, session.installation.preLoginPassword);
}

// The flag found tells a missing row from a row whose version is null: both give an empty text,
// but only the missing row leaves found false. startPath refuses either one, since an empty text
// is not a number.
QString TFSplash::storedDatabaseVersion(bool& found)
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    QString version;
    found = false;
    {
        // The inner block ends the statement before the transaction it runs in is committed.
        db::Statement query(database, &transaction);
        query.prepare(QLatin1String(DatabaseVersionSql));
        query.execute();
        if (query.fetch()) {
            found = true;
            version = query.isNull(0) ? QString() : query.value(0).toString();
        }
    }
    transaction.commit();
    return version;
}

QString TFSplash::versionMismatchText(const QString& storedVersion)
{
    return QStringLiteral("Les versions de Tamro (420) et de sa base de données (") + storedVersion
        + QStringLiteral(")  ne correspondent pas !\r\rIl est possible qu'un patch ne soit pas passé correctement\r"
                         "Tentez de repasser votre dernier patch pour Tamro ou contactez votre support technique.");
}

bool TFSplash::runLoginDialog()
{
    TFAM012A dialog(this);
    dialog.setArguments(mArguments);
    dialog.setClickDelay(UShellTimings::delay(250));
    // The preparer comes after the arguments and the delay, so what it sets on the dialog wins.
    if (mPrepareLogin)
        mPrepareLogin(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// The parameter must be exactly OUI and the command line must not carry the noLdap switch. The
// switch therefore gives one run the ordinary login without touching the stored parameter.
bool TFSplash::directoryLoginChosen() const
{
    return GlobalData->GetParam(QStringLiteral("USE_LDAP")) == QLatin1String("OUI")
        && !ShellArguments::parse(mArguments).noLdap;
}

// Asks again, with a new dialog each time, until the directory accepts the name and password or
// the user cancels. Cancelling returns false, and startPath then ends the application.
bool TFSplash::runDirectoryLogin()
{
    // Filled only when setDirectoryBind gave no directory. It is declared before login so that it
    // outlives the object working with it.
    std::unique_ptr<TLdapDirectoryBind> ldap;
    TDirectoryBind* directory = mDirectory;
    if (!directory) {
        ldap = std::make_unique<TLdapDirectoryBind>(
            TLdapDirectoryBind::plainBindAllowed(Session::current().serverIniFile));
        directory = ldap.get();
    }
    TDirectoryLogin login(*directory, [this](const QString& line) { AfficheInfos(line); });
    QString userName;
    while (true) {
        TFAM012A dialog(this);
        dialog.setArguments(mArguments);
        dialog.SetModeLDAP();
        if (mPrepareLogin)
            mPrepareLogin(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (login.check(dialog.UserName, dialog.UserPass)) {
            userName = dialog.UserName;
            break;
        }
        ui::messages().error(DirectoryRefusedText);
    }
    // Keeps the accepted name, without the password, in the user's file. A file that cannot be
    // opened is passed over, as the login itself has already succeeded.
    const QString file = TFAM012A::ldapUserFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile saved(file);
    if (saved.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        saved.write(userName.toUtf8() + '\n');
    return true;
}

void TFSplash::startPath()
{
    Session& session = Session::current();
    AfficheInfos(QStringLiteral("Connexion à la base ") + session.databaseAlias + QStringLiteral("..."));
    if (!connectPreLogin()) {
        const QString text = TDatabaseErrorMessage::startupFailureText(ConnectionFailedText, session.databasePath,
                                                                       GlobalFunction->LastConnectError());
        TDatabaseErrorMessage::writeToStandardError(text);
        ui::messages().warning(text);
        endApplication();
        return;
    }
    if (mShowEntrepriseName)
        mShowEntrepriseName();
    // Lets waiting paint events through before the database reads below hold up the loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Tested before the login, so during maintenance the user does not get as far as the login
    // dialog.
    if (TMaintenanceWatch::readFlag(GlobalFunction->DBBrelac)) {
        if (mImmediateMaintenance)
            mImmediateMaintenance();
        endApplication();
        return;
    }
    // Started before the login dialog opens, so the watch is already on while the user is typing.
    if (mMaintenance)
        mMaintenance->StartWatchMaintenance();

    bool found = false;
    const QString stored = storedDatabaseVersion(found);
    bool isNumber = false;
    // Surrounding blanks are allowed but the rest must be a whole number: "420 " passes, while
    // "4.20", "421" and an empty text are all refused below.
    const int version = stored.trimmed().toInt(&isNumber);
    if (!found || !isNumber || version != DatabaseVersion) {
        ui::messages().error(versionMismatchText(stored));
        endApplication();
        return;
    }

    AfficheInfos(QStringLiteral("Connexion..."));
    if (!(directoryLoginChosen() ? runDirectoryLogin() : runLoginDialog())) {
        endApplication();
        return;
    }

    TSessionJournal journal(GlobalFunction->DBBrelac);
    // Written before the reconnection, so the connection is journalled even if the server then
    // refuses the user's account. The number is kept in the session because closingPath passes it
    // on for the disconnection row.
    session.sessionNumber = journal.writeConnection(session.userNumber, session.userFullName, session.loginToken);

    // From here on the shared connection runs under the user's own server account, and so do the
    // plug-ins and the version row below.
    if (!GlobalFunction->ConnectDataBase(session.serverAccount, session.userPassword)) {
        const QString text = TDatabaseErrorMessage::startupFailureText(
            userAccountRefusedText(session.installation.hasServerAdminAccount()), session.databasePath,
            GlobalFunction->LastConnectError());
        TDatabaseErrorMessage::writeToStandardError(text);
        ui::messages().error(text);
        endApplication();
        return;
    }
    // No stored style means style 7. A stored text that is not a number becomes 0 through toInt.
    const QString style = GlobalData->GetOptionSTR(QStringLiteral("OPT_STYLE_CONS"));
    if (FMainRUO)
        FMainRUO->SetRUOStyle(style.isEmpty() ? 7 : style.toInt(), false);
    LoadPlugins();
    writeProgramVersion();
    AfficheInfos(QStringLiteral("Fermeture..."));
    mOutcome = Outcome::LoggedIn;
    CloseNow();
}

QString TFSplash::userAccountRefusedText(bool administratorKnown)
{
    return administratorKnown ? UserAccountRefusedText
                              : UserAccountRefusedText + QStringLiteral("\r\n\r\n") + AskAdministratorText;
}

void TFSplash::writeProgramVersion()
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction trVersion(database);
    trVersion.start();
    {
        db::Statement update(database, &trVersion);
        update.prepare(QLatin1String(ProgramVersionSql));
        update.setParam(QStringLiteral("LOG_NOM"), QStringLiteral("Tamro"));
        update.setParam(QStringLiteral("LOG_VERSION"), QStringLiteral("4.2"));
        // A 0 followed by at most the first two characters of the department code: "75" gives
        // "075", and an empty code gives "0".
        update.setParam(QStringLiteral("LOG_PELMOR"), QStringLiteral("0") + Session::current().departmentCode.left(2));
        update.execute();
    }
    trVersion.commit();
}

// The journal row comes first because it needs the connection that is closed right after it. The
// session number and login token are those of the connection row, which lets the two rows be
// matched.
void TFSplash::closingPath()
{
    const Session& session = Session::current();
    TSessionJournal journal(GlobalFunction->DBBrelac);
    journal.writeDisconnection(session.userNumber, session.userFullName, session.sessionNumber, session.loginToken);
    AfficheInfos(QStringLiteral("Déconnexion en cours, patientez svp..."));
    GlobalFunction->DBBrelac->disconnect();
    mOutcome = Outcome::Disconnected;
    done(QDialog::Rejected);
}
