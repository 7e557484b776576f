/*
 * Checks a user name and password against a directory and, on success, leaves an up-to-date row in
 * GEN_CONSEILLER and fills the session from it. check drives the sequence: findDirectoryUser reads
 * the user from a separate database, the group list and then the password are tested, mirrorUser
 * writes the local row, and its number goes to loadSessionValues. Nothing local is written until
 * group and password have both passed. Refusals and database errors are told through the progress
 * callback and come back as false.
 */
#include "core/shell/UDirectoryLogin.h"

#include "core/framework/Session.h"
#include "core/framework/UAM012A.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/shell/UDirectoryBind.h"
#include "core/shell/UDirectoryGroups.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

const char* const DirectorySettingsSql = "SELECT TYPE_LDAP, HOST_LDAP FROM APP_LDAP";
const char* const DirectoryUserSql = "select NOM_CONS, PNOM_CONS, UID_CONS, GROUPS_CONS, DN_CONS from V_GEN_CONSEILLER "
                                     "where upper(UID_CONS) = upper(:UID_CONS)";
// Returns the same two columns in the same order as UserByNameSql, because mirrorUser reads both
// results with one lambda: column 0 is the number, column 1 the stored password.
const char* const UserByUidSql =
    "select NUM_CONS, PASS_CONS from GEN_CONSEILLER where upper(UID_CONS) = upper(:UID_CONS)";
const char* const UserByNameSql =
    "select NUM_CONS, PASS_CONS from GEN_CONSEILLER where upper(NOM_CONS) = upper(:NOM_CONS) "
    "and upper(PNOM_CONS) = upper(:PNOM_CONS)";
// The number comes from a sequence, and the returning clause hands it back at once, so no second
// query has to find the new row.
const char* const NewUserSql =
    "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_LOGGIN_CONS, UID_CONS) "
    "values (next value for INC_NUM_CONS, :NOM_CONS, :PNOM_CONS, 1, :UID_CONS) returning NUM_CONS";
// For number 1 the where clause matches no row: the statement succeeds and changes nothing.
const char* const RenameUserSql =
    "update GEN_CONSEILLER set NOM_CONS = :NOM_CONS, PNOM_CONS = :PNOM_CONS, VISU_LOGGIN_CONS = 1 "
    "where NUM_CONS = :NUM_CONS and NUM_CONS <> 1";
// QUserBeforePost: the defaults of a user the directory brings in.
const char* const UserDefaultsSql =
    "update GEN_CONSEILLER set UID_CONS = :UID_CONS, VISU_PLAN_CONS = 1, OPT_PLANNING_VUE_CONS = 1, "
    "HEURE_DAY_CONS = coalesce(HEURE_DAY_CONS, 8), HEURE_WEEK_CONS = coalesce(HEURE_WEEK_CONS, 35), "
    "HEURE_MONTH_CONS = coalesce(HEURE_MONTH_CONS, 140), HEURE_YEAR_CONS = coalesce(HEURE_YEAR_CONS, 7280), "
    "ENCODED_CONS = 2, PASS_CONS = :PASS_CONS where NUM_CONS = :NUM_CONS";
// loadSessionValues reads these columns by position, 0 to 10, so a column added or moved here must
// be moved there too.
const char* const SessionUserSql =
    "select NUM_CONS, NOM_CONS, PNOM_CONS, PASS_CONS, NICKNAME_CONS, USER_EXTRANET_CONS, PASS_EXTRANET_CONS, "
    "USER_INTERNET_CONS, PASS_INTERNET_CONS, USER_RODUV_CONS, PASS_RODUV_CONS from GEN_CONSEILLER "
    "where NUM_CONS = :NUM_CONS";

// A null column becomes an empty string, which lets callers test with isEmpty alone.
QString text(const db::Statement& statement, int column)
{
    return statement.isNull(column) ? QString() : statement.value(column).toString();
}

} // namespace

TDirectoryLogin::TDirectoryLogin(TDirectoryBind& directory, Progress progress)
    : mDirectory(directory),
      mProgress(std::move(progress))
{}

QString TDirectoryLogin::unreachableText(const QString& userName)
{
    return QStringLiteral("La base de l'annuaire est injoignable, l'utilisateur ") + userName
        + QStringLiteral(" ne peut pas être vérifié");
}

// Returns true only once the local row is committed and the session values are set. A
// DatabaseError from any step, except the account synchronisation, ends in the outer catch; other
// exceptions go on to the caller.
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
        if (!TDirectoryGroups::contains(user.groups, group)) {
            mProgress(QStringLiteral("L'utilisateur ") + userName + QStringLiteral(" n'est pas dans le groupe ")
                      + group);
            return false;
        }
        // An empty password is refused without asking the directory.
        const QString directoryPath =
            (user.type != 0 ? QStringLiteral("WinNT://") : QStringLiteral("LDAP://")) + user.host;
        const QString userPath = user.type != 0 ? user.uid : user.dn;
        // In LDAP a simple bind with a name and no password can succeed as an unauthenticated one,
        // so the bind's answer alone would not prove the password.
        if (password.isEmpty() || !mDirectory.bind(directoryPath, userPath, password)) {
            mProgress(QStringLiteral("Mot de passe incorrect"));
            return false;
        }
        const int numCons = mirrorUser(user, password);
        // By now mirrorUser has committed, so a failure here is only logged and the login goes on.
        try {
            GlobalFunction->AlterUsersFB(true, -1);
        } catch (const db::DatabaseError& error) {
            qWarning("Comptes du serveur non synchronisés : %s", error.what());
        }
        loadSessionValues(numCons);
        return true;
    } catch (const db::DatabaseError&) {
        mProgress(unreachableText(userName));
        return false;
    }
}

// Opens its own connection with the installation's server administrator account, just for this
// lookup. The result says whether the user row exists; type and host may be filled even when it is
// false. Errors are left to check.
bool TDirectoryLogin::findDirectoryUser(const QString& slv, const QString& userName, DirectoryUser& user)
{
    const InstallationSettings& installation = Session::current().installation;
    db::Database directory;
    directory.setDatabaseName(slv);
    directory.setParams({QStringLiteral("user_name=") + installation.serverAdminUser,
                         QStringLiteral("password=") + installation.serverAdminPassword,
                         QStringLiteral("lc_ctype=ISO8859_1")});
    directory.connect();
    bool found = false;
    {
        // The inner block makes the statements and the transaction go out of scope before the
        // disconnect, since they refer to this connection.
        db::Transaction transaction(&directory);
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        db::Statement settings(&directory, &transaction);
        settings.prepare(QLatin1String(DirectorySettingsSql));
        settings.execute();
        // With no row in the settings table, type and host keep the values that DirectoryUser
        // starts with.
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

// Finds the local row by uid, then by surname and first name, and inserts one if both fail.
// Lookup, names and defaults share one transaction with a single commit at the end, so a failure
// part-way does not leave a new user without defaults.
int TDirectoryLogin::mirrorUser(const DirectoryUser& user, const QString& password)
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction trUser(database);
    trUser.setDefaultAction(db::EndAction::Rollback);
    trUser.start();
    int numCons = 0;
    QString storedPassword;
    // Writes to numCons and storedPassword by reference. When nothing is found both stay as they
    // were, and a numCons of 0 is what the code below takes as "not found".
    const auto locate = [&](const char* sql, const QVariantMap& params) {
        db::Statement query(database, &trUser);
        query.prepare(QLatin1String(sql));
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.execute();
        if (query.fetch()) {
            numCons = query.value(0).toInt();
            storedPassword = text(query, 1);
        }
    };
    locate(UserByUidSql, {{QStringLiteral("UID_CONS"), user.uid}});
    // Adopts a local user entered by hand before the directory knew him: the defaults below store
    // his uid, so the next login finds the same row by uid and makes no duplicate.
    if (!numCons)
        locate(UserByNameSql,
               {{QStringLiteral("NOM_CONS"), user.surname}, {QStringLiteral("PNOM_CONS"), user.firstName}});
    if (!numCons) {
        db::Statement insert(database, &trUser);
        insert.prepare(QLatin1String(NewUserSql));
        insert.setParam(QStringLiteral("NOM_CONS"), user.surname);
        insert.setParam(QStringLiteral("PNOM_CONS"), user.firstName);
        insert.setParam(QStringLiteral("UID_CONS"), user.uid);
        insert.execute();
        numCons = insert.value(0).toInt();
    } else {
        // The supervisor keeps his own names.
        db::Statement rename(database, &trUser);
        rename.prepare(QLatin1String(RenameUserSql));
        rename.setParam(QStringLiteral("NOM_CONS"), user.surname);
        rename.setParam(QStringLiteral("PNOM_CONS"), user.firstName);
        rename.setParam(QStringLiteral("NUM_CONS"), numCons);
        rename.execute();
    }
    // If the stored text decodes to the password just typed, it is written back unchanged;
    // otherwise the typed one is encoded anew. A row just inserted has no stored text, so it takes
    // the second way.
    const bool keepPassword = !storedPassword.isEmpty() && GlobalFunction->DecodedPassText(storedPassword) == password;
    // Runs for new and existing rows alike. The coalesce calls fill only nulls: a HEURE_WEEK_CONS
    // of 39 stays 39, a null becomes 35.
    db::Statement defaults(database, &trUser);
    defaults.prepare(QLatin1String(UserDefaultsSql));
    defaults.setParam(QStringLiteral("UID_CONS"), user.uid);
    defaults.setParam(QStringLiteral("PASS_CONS"),
                      keepPassword ? storedPassword : QString::fromLatin1(GlobalFunction->EncodedPass(password)));
    defaults.setParam(QStringLiteral("NUM_CONS"), numCons);
    defaults.execute();
    trUser.commit();
    return numCons;
}

// Reads the row back instead of reusing the directory's data, because it also holds fields the
// directory does not give, such as the nickname and the extranet accounts. It must follow
// mirrorUser's commit to see a new row.
void TDirectoryLogin::loadSessionValues(int numCons)
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    TFAM012A::UserRow row;
    {
        // The block ends the statement before its transaction is committed.
        db::Statement query(database, &transaction);
        query.prepare(QLatin1String(SessionUserSql));
        query.setParam(QStringLiteral("NUM_CONS"), numCons);
        query.execute();
        if (query.fetch()) {
            row.NUM_CONS = query.value(0).toInt();
            row.NOM_CONS = text(query, 1);
            row.PNOM_CONS = text(query, 2);
            row.PASS_CONS = text(query, 3);
            row.NICKNAME_CONS = text(query, 4);
            row.USER_EXTRANET_CONS = text(query, 5);
            row.PASS_EXTRANET_CONS = text(query, 6);
            row.USER_INTERNET_CONS = text(query, 7);
            row.PASS_INTERNET_CONS = text(query, 8);
            row.USER_RODUV_CONS = text(query, 9);
            row.PASS_RODUV_CONS = text(query, 10);
        }
    }
    transaction.commit();
    TFAM012A::SetSessionValues(row);
}
