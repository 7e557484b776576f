/*
 * Checks a login against a directory in a fixed order: look up the user, test his group, bind with
 * his password, and only then write anything. The bind stands before the mirror write, so the
 * application's users table receives only a password the directory has accepted. After that write
 * come the server accounts and the session values, which are read from the mirrored row. A refusal
 * puts its reason on the progress line and gives false; a database error not handled on the way
 * ends as the "unreachable" message.
 */
#include "shell/UDirectoryLogin.h"

#include "core/framework/Session.h"
#include "core/framework/UAM012A.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "shell/UDirectoryBind.h"
#include "shell/UDirectoryGroups.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

const char* const DirectorySettingsSql = "SELECT TYPE_LDAP, HOST_LDAP FROM APP_LDAP";
// Both sides are put in upper case, so "jdoe" typed finds "JDoe" stored. From there on the code
// uses the stored UID_CONS, not what was typed.
const char* const DirectoryUserSql = "select NOM_CONS, PNOM_CONS, UID_CONS, GROUPS_CONS, DN_CONS from V_GEN_CONSEILLER "
                                     "where upper(UID_CONS) = upper(:UID_CONS)";
// The user the directory accepted, found or added and given his password
// (stored form) by a procedure: the pre-login account writes no user row.
const char* const MirrorUserSql =
    "select O_NUM_CONS from P_APP_DIRECTORY_USER(:UID_CONS, :NOM_CONS, :PNOM_CONS, :PASS_CONS)";

// Turns a NULL column into an empty string. A user with NULL groups therefore has no entries to
// match and fails the group test.
QString text(const db::Statement& statement, int column)
{
    return statement.isNull(column) ? QString() : statement.value(column).toString();
}

} // namespace

// The directory is kept by reference and must outlive this object. The progress function is called
// without a test, so it must hold a target.
TDirectoryLogin::TDirectoryLogin(TDirectoryBind& directory, Progress progress)
    : mDirectory(directory),
      mProgress(std::move(progress))
{}

// Recognises the procedure's two refusals by the exception name inside the message text; renaming
// an exception in the database means changing it here too. An empty result means some other error,
// which check() throws on.
QString TDirectoryLogin::refusalText(const db::DatabaseError& error)
{
    if (error.message().contains(QLatin1String("E_APP_DIRECTORY_TAKEN")))
        return TakenRowText;
    if (error.message().contains(QLatin1String("E_APP_DIRECTORY_PRIVILEGED")))
        return PrivilegedUserText;
    return {};
}

QString TDirectoryLogin::unreachableText(const QString& userName)
{
    return QStringLiteral("La base de l'annuaire est injoignable, l'utilisateur ") + userName
        + QStringLiteral(" ne peut pas être vérifié");
}

// Runs the whole login and gives true only when every step has passed. Only db::DatabaseError is
// turned into false; an exception of another type goes on to the caller.
bool TDirectoryLogin::check(const QString& userName, const QString& password)
{
    mProgress(QStringLiteral("Recherche de l'utilisateur ") + userName);
    DirectoryUser user;
    try {
        const QString slv = GlobalData->GetParam(QStringLiteral("SLV_LDAP"));
        const QString group = GlobalData->GetParam(QStringLiteral("GROUP_LDAP"));
        if (!findDirectoryUser(slv, userName, user)) {
            mProgress(QStringLiteral("Utilisateur ") + userName + QStringLiteral(" inéxistant"));
            return false;
        }
        // With GROUP_LDAP empty no entry can match, so every user is refused here.
        if (!TDirectoryGroups::contains(user.groups, group)) {
            mProgress(QStringLiteral("L'utilisateur ") + userName + QStringLiteral(" n'est pas dans le groupe ")
                      + group);
            return false;
        }
        // An empty password is refused without asking the directory.
        const QString directoryPath =
            (user.type != 0 ? QStringLiteral("WinNT://") : QStringLiteral("LDAP://")) + user.host;
        const QString userPath = user.type != 0 ? user.uid : user.dn;
        // The empty test must stay first: an LDAP simple bind with a name but no password can
        // succeed without proving who the user is.
        if (password.isEmpty() || !mDirectory.bind(directoryPath, userPath, password)) {
            mProgress(QStringLiteral("Mot de passe incorrect"));
            return false;
        }
        int numCons = 0;
        try {
            numCons = mirrorUser(user, password);
        } catch (const db::DatabaseError& error) {
            // The users table refuses what the directory's word alone may not do.
            const QString refusal = refusalText(error);
            // Thrown from the inner handler, the error reaches the outer one and is shown as an
            // unreachable database.
            if (refusal.isEmpty())
                throw;
            mProgress(refusal);
            return false;
        }
        try {
            // The mirrored row is already committed at this point, so a failure here is only
            // logged and the login goes on.
            GlobalFunction->AlterUsersFB(true, -1);
        } catch (const db::DatabaseError& error) {
            qWarning("Comptes du serveur non synchronisés : %s", error.what());
        }
        if (!loadSessionValues(numCons, password)) {
            mProgress(QStringLiteral("Mot de passe incorrect"));
            return false;
        }
        return true;
    } catch (const db::DatabaseError&) {
        mProgress(unreachableText(userName));
        return false;
    }
}

// Opens a connection of its own to the database named by slv and reads the directory's settings
// and the user in one transaction. The result tells only whether the user row exists; type and
// host may be filled even when it is false.
bool TDirectoryLogin::findDirectoryUser(const QString& slv, const QString& userName, DirectoryUser& user)
{
    const InstallationSettings& installation = Session::current().installation;
    db::Database directory;
    directory.setDatabaseName(slv);
    // The administrator's password is readable by the administrators' group
    // only: elsewhere the directory database is read as the pre-login
    // account, which it lets read its settings and its users' identities.
    const bool asAdministrator = installation.hasServerAdminAccount();
    directory.setParams(
        {QStringLiteral("user_name=") + (asAdministrator ? installation.serverAdminUser : installation.preLoginUser),
         QStringLiteral("password=")
             + (asAdministrator ? installation.serverAdminPassword : installation.preLoginPassword),
         QStringLiteral("lc_ctype=ISO8859_1")});
    directory.connect();
    bool found = false;
    {
        // This block ends the statements and the transaction before the connection they use is
        // closed below.
        db::Transaction transaction(&directory);
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        db::Statement settings(&directory, &transaction);
        settings.prepare(QLatin1String(DirectorySettingsSql));
        settings.execute();
        if (settings.fetch()) {
            user.type = settings.value(0).toInt();
            user.host = text(settings, 1);
        }
        settings.close();
        db::Statement users(&directory, &transaction);
        users.prepare(QLatin1String(DirectoryUserSql));
        users.setParam(QStringLiteral("UID_CONS"), userName);
        users.execute();
        if (users.fetch()) {
            // Columns are read by position, so these indexes must follow the order of the select
            // list in DirectoryUserSql.
            found = true;
            user.surname = text(users, 0);
            user.firstName = text(users, 1);
            user.uid = text(users, 2);
            user.groups = text(users, 3);
            user.dn = text(users, 4);
        }
        users.close();
        transaction.rollback();
    }
    directory.disconnect();
    return found;
}

// Writes the user through the procedure in the application's database, not the directory's, and
// returns his number, or 0 when the procedure gives no row. An error leaves before the commit and
// is sorted out by check().
int TDirectoryLogin::mirrorUser(const DirectoryUser& user, const QString& password)
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction trUser(database);
    trUser.setDefaultAction(db::EndAction::Rollback);
    trUser.start();
    int numCons = 0;
    {
        db::Statement mirror(database, &trUser);
        mirror.prepare(QLatin1String(MirrorUserSql));
        mirror.setParam(QStringLiteral("UID_CONS"), user.uid);
        mirror.setParam(QStringLiteral("NOM_CONS"), user.surname);
        mirror.setParam(QStringLiteral("PNOM_CONS"), user.firstName);
        // One clear text gives one stored text: a password that did not change
        // is written back as it was.
        mirror.setParam(QStringLiteral("PASS_CONS"), QString::fromLatin1(GlobalFunction->EncodedPass(password)));
        mirror.execute();
        if (mirror.fetch())
            numCons = mirror.value(0).toInt();
    }
    // Committed before check() goes on, because another transaction would not see the row until
    // then.
    trUser.commit();
    return numCons;
}

// Enciphers the password again and compares it with the row just mirrored. The session values are
// set only when they agree, so a failed login leaves them as they were.
bool TDirectoryLogin::loadSessionValues(int numCons, const QString& password)
{
    TFAM012A::UserRow row;
    if (!TFAM012A::checkStoredPassword(numCons, QString::fromLatin1(GlobalFunction->EncodedPass(password)), row))
        return false;
    TFAM012A::SetSessionValues(row);
    return true;
}
