/*
 * Lists the server's accounts through the services connection and removes those whose name starts
 * with the application prefix. Run takes the whole list first, then passes the matching names to
 * DropUser one by one. DropUser works over two connections: an SQL one to database 0 for the role,
 * then a services one for the account itself. Run turns database errors into a report line and the
 * result 1.
 */
#include "tools/fenwa/UFenwa.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QTextStream>

namespace {

const QString kAccountPrefix = QStringLiteral("TAM_");

} // namespace

TFenwaRemover::TFenwaRemover(QString database0Name, QString serverAddress, QStringList adminParams)
    : mDatabase0Name(std::move(database0Name)),
      mServerAddress(std::move(serverAddress)),
      mAdminParams(std::move(adminParams))
{}

bool TFenwaRemover::IsApplicationAccount(const QString& userName)
{
    // The case counts: TAM_0_1 matches, while tam_0_7 and X_TAM_0_4 do not.
    return userName.startsWith(kAccountPrefix, Qt::CaseSensitive);
}

QList<TUtilisateur> TFenwaRemover::ListServerUsers() const
{
    db::Services services;
    services.setServer(mServerAddress);
    services.setParams(mAdminParams);
    services.attach();
    QList<TUtilisateur> users;
    for (const db::ServerUser& user : services.users())
        users.append({user.userId, user.userName, user.firstName, user.lastName});
    return users;
}

void TFenwaRemover::RevokeRole(const QString& userName) const
{
    if (mDatabase0Name.isEmpty())
        throw db::DatabaseError(QStringLiteral("Base de données 0 absente de RUO_Server.ini"));
    db::Database database;
    database.setDatabaseName(mDatabase0Name);
    database.setParams(mAdminParams);
    database.connect();
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    // An identifier cannot be a bound parameter, so the name goes into the SQL text as a delimited
    // identifier, which also keeps its case.
    statement.prepare(QStringLiteral("REVOKE USERRUO FROM ") + db::delimitedIdentifier(userName));
    statement.execute();
    transaction.commit();
}

void TFenwaRemover::DropUser(const QString& userName) const
{
    // The role goes first: if this throws, the account still exists, and a later run finds it in
    // the list and tries again.
    RevokeRole(userName);
    db::Services services;
    services.setServer(mServerAddress);
    services.setParams(mAdminParams);
    services.attach();
    services.deleteUser(userName);
}

int TFenwaRemover::Run(QTextStream* report) const
{
    const auto fail = [report](const QString& what, const db::DatabaseError& error) {
        if (report)
            *report << QStringLiteral("Fenwa : ") << what << QStringLiteral(" : ") << error.message() << Qt::endl;
        return 1;
    };
    QList<TUtilisateur> users;
    try {
        users = ListServerUsers();
    } catch (const db::DatabaseError& error) {
        return fail(QStringLiteral("la liste des comptes du serveur %1 n'a pas pu être lue").arg(mServerAddress),
                    error);
    }
    for (const TUtilisateur& user : users) {
        if (!IsApplicationAccount(user.UserName))
            continue;
        try {
            DropUser(user.UserName);
        } catch (const db::DatabaseError& error) {
            return fail(QStringLiteral("le compte %1 n'a pas pu être supprimé").arg(user.UserName), error);
        }
    }
    // Also reached when no account matched, so repeating a finished run succeeds.
    return 0;
}
