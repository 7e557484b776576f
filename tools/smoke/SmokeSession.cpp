/*
 * Sets up what the forms expect around them and takes it down again. The constructor connects,
 * takes the first user allowed to log in, journals the connection, publishes the main window and
 * services, then reads the alerts. SmokeMainWindow forwards record openings to TModuleOpeners and
 * keeps the alert lists. The steps share Session::current() and TFormEnvironment::current(), so
 * order counts: the user comes before journal and alerts, and on the way out forms close before
 * the main window and data objects go. Without a connection the main window is still installed,
 * but user, journal and alerts are skipped.
 */
#include "tools/smoke/SmokeSession.h"

#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/USessionJournal.h"
#include "core/framework/UStandInMainWindow.h"
#include "shell/UMainRUO.h"
#include "shell/UModuleOpeners.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

// takeFirstUser reads these columns by position, 0 to 4, so a change of order here must be made
// there too. The order by makes the choice the same on each run.
const char* const FirstUserSql = "select first 1 NUM_CONS, PNOM_CONS, NOM_CONS, NICKNAME_CONS, PASS_CONS "
                                 "from GEN_CONSEILLER where VISU_LOGGIN_CONS = 1 order by NUM_CONS";

// The user's own password check, which gives the token his journal rows need.
const char* const LoginTokenSql = "select O_TOKEN from P_APP_LOGIN_CHECK(:NUM_CONS, :PASS)";

// Lists open their records through the main window's openers, as in Tamro_Core;
// the alert windows show the user's alerts as the main window's pass reads them.
class SmokeMainWindow : public TStandInMainWindow {
public:
    explicit SmokeMainWindow(TGlobalFunction* functions) : mFunctions(functions) {}
    const TAlertLists* alertLists() const override { return &mAlerts; }
    void LoadAlertesEx(bool) override
    {
        db::Database* database = mFunctions->DBBrelac;
        const int user = Session::current().userNumber;
        // Without a connection or a user the lists stay as they were.
        if (!database->connected() || user <= 0)
            return;
        // Filled locally and moved into mAlerts after the commit, so a read that throws leaves the
        // previous lists whole.
        TMainAlertLists alerts;
        db::Transaction transaction(database);
        // Read-only and read-committed, and nowait makes a lock conflict fail at once instead of
        // blocking the run.
        transaction.setParams({"read_committed", "rec_version", "nowait", "read"});
        transaction.start();
        alerts.setNbAlertes(alerts.read(*database, transaction, user));
        transaction.commit();
        mAlerts = std::move(alerts);
    }
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV) override
    {
        return mOpeners.CreateUAM009C(mNumIndiv, mTypIndiv, mParentForm, mCaption, mSEQ_INDIV);
    }
    TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                             const QString& mTypeCourrier, int mNumCarnet) override
    {
        return mOpeners.CreateUAM006B(mNumCou, mParentForm, mCaption, mTypeCourrier, mNumCarnet);
    }
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite) override
    {
        return mOpeners.CreateUAM024F(mNumSuivi, mParentForm, mCaption, mActivite);
    }
    TFMainMDI* CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet) override
    {
        return mOpeners.CreateUAM038B(mNumRes, mParentForm, mCaption, mCarnet);
    }

private:
    TModuleOpeners mOpeners{*this};
    // Not owned. SmokeSession destroys this window before the functions object.
    TGlobalFunction* mFunctions;
    TMainAlertLists mAlerts;
};

// A null column gives an empty string, and the blanks that pad fixed-length columns are trimmed.
QString text(const db::Statement& statement, int column)
{
    return statement.isNull(column) ? QString() : statement.value(column).toString().trimmed();
}

} // namespace

SmokeSession::SmokeSession(const QString& database, const QString& user, const QString& password)
    : mFunctions(std::make_unique<TGlobalFunction>()),
      mData(std::make_unique<TGlobalData>(mFunctions.get())),
      mMainWindow(std::make_unique<SmokeMainWindow>(mFunctions.get()))
{
    Session::current().databasePath = database;
    mFunctions->DBBrelac->setDatabaseName(database);
    mConnected = mFunctions->ConnectDataBase(user, password);
    if (mConnected) {
        // Must come before the journal row, which is written with the number, name and token
        // stored here.
        takeFirstUser();
        Session& session = Session::current();
        try {
            // Assigned when writeConnection returns normally. The destructor tests this number
            // before it journals a disconnection, so a connection that was not written gets no
            // closing row.
            session.sessionNumber = TSessionJournal(mFunctions->DBBrelac)
                                        .writeConnection(session.userNumber, session.userFullName, session.loginToken);
        } catch (const db::DatabaseError& error) {
            // A user without a password has no checked login, hence no journal row: the windows open all the same.
            qWarning("Ligne de connexion non écrite : %s", error.what());
        }
    }
    mMainWindow->setObjectName(QStringLiteral("FMainRUO"));
    // A null database tells the window that there is no connection to use.
    mMainWindow->setLockDatabase(mConnected ? mFunctions->DBBrelac : nullptr, Session::current().userNumber);
    mMainWindow->resize(1280, 800);
    mMainWindow->show();
    TFormEnvironment::current().mainWindow = mMainWindow.get();
    TFormEnvironment::current().services = &mServices;
    // The first alert pass of a login, which the alert manager and its button show.
    if (mConnected) {
        try {
            mMainWindow->LoadAlertesEx(false);
        } catch (const db::DatabaseError& error) {
            // Without its alerts the alert manager opens empty; the other windows are not concerned.
            qWarning("Alertes non lues : %s", error.what());
        }
    }
}

SmokeSession::~SmokeSession()
{
    // The forms go first, while the main window, the services and the data objects they work with
    // still exist.
    TFormFactory::instance().CloseAllMDIForm();
    // The environment is cleared if it still points to this session's window. One installed since
    // by another session is left in place.
    if (TFormEnvironment::current().mainWindow == mMainWindow.get()) {
        TFormEnvironment::current().mainWindow = nullptr;
        TFormEnvironment::current().services = nullptr;
    }
    mMainWindow.reset();
    Session& session = Session::current();
    if (mConnected && session.sessionNumber) {
        // An exception leaving a destructor would end the program, so a database error stops here.
        try {
            TSessionJournal(mFunctions->DBBrelac)
                .writeDisconnection(session.userNumber, session.userFullName, session.sessionNumber,
                                    session.loginToken);
        } catch (const db::DatabaseError&) {
            // The windows have been checked; a journal row that cannot be written changes nothing to that.
        }
    }
    // Cleared after the journal row, which needs the user's number, name and token.
    session.clearUser();
    session.sessionNumber = 0;
    // Built on mFunctions, so it has to go before it.
    mData.reset();
    mFunctions.reset();
}

void SmokeSession::takeFirstUser()
{
    QString storedPassword;
    db::Database* database = mFunctions->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    {
        // The block ends this statement before the password check is prepared and the transaction
        // committed. If no user may log in, the session values are left untouched and the password
        // stays empty.
        db::Statement users(database, &transaction);
        users.prepare(QLatin1String(FirstUserSql));
        users.execute();
        if (users.fetch()) {
            Session& session = Session::current();
            session.userNumber = users.value(0).toInt();
            session.userFullName = text(users, 1) + QLatin1Char(' ') + text(users, 2);
            session.userLastName = text(users, 2);
            session.serverAccount = text(users, 3);
            mFunctions->setConsOptUser(session.userNumber);
            // Not trimmed, unlike the names: the check must receive the password exactly as it is
            // stored.
            storedPassword = users.isNull(4) ? QString() : users.value(4).toString();
        }
    }
    if (!storedPassword.isEmpty()) {
        db::Statement check(database, &transaction);
        check.prepare(QLatin1String(LoginTokenSql));
        check.setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
        check.setParam(QStringLiteral("PASS"), storedPassword);
        check.execute();
        // A check that returns no row or a null token leaves the session's token unchanged.
        if (check.fetch() && !check.isNull(0))
            Session::current().loginToken = check.value(0).toString();
    }
    transaction.commit();
    // The user is taken after connecting: the attachment learns who he is now.
    if (Session::current().userNumber > 0)
        CurrentUser::attach(*database, Session::current().userNumber);
}
