/*
 * Sets up a complete shell test environment and takes it down again. The constructor resets the
 * process-wide Session, copies a demo database, writes the ini file that names it, then connects
 * the data modules and adjusts the users' passwords and grants. prepareMainWindow builds on such
 * an environment: it gives one user an outside account and passes that same account to the window
 * as its command line. The environment must outlive the splash and window, which keep pointers and
 * references into it.
 */
#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace shelltest {

ShellEnvironment::ShellEnvironment()
{
    // Session::current() is shared by the whole process, so whatever an earlier test left in it is
    // cleared before anything is connected.
    Session& session = Session::current();
    session.clearUser();
    session.sessionNumber = 0;
    session.installation = InstallationSettings();
    session.installation.passwordPassPhrase = QStringLiteral("shell-test-phrase");
    session.installation.filePassPhrase = QStringLiteral("SHELLFILES");
    session.installation.legacyPasswordKey = QStringLiteral("shelllegacy");
    // As on the demo installation: the administrators' file is readable, and
    // the embedded engine checks no password.
    session.installation.serverAdminRead = true;
    databasePath = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);

    serverIni = std::make_unique<os::IniFile>(folder.filePath(QStringLiteral("Tamro_Server.ini")));
    // The 0 ending these entry names is the database number, the same one given to the session
    // below; the two have to agree.
    serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("Pathperso0"), databasePath);
    serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("Aliasperso0"), QStringLiteral("Démonstration"));
    serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("AL0"), QStringLiteral("1"));
    store = std::make_unique<os::QtSettingsStore>(folder.filePath(QStringLiteral("user-settings.ini")));

    session.serverIniFile = serverIni->path();
    session.databaseNumber = 0;
    session.databasePath = databasePath;
    session.databaseAlias = QStringLiteral("Démonstration");
    session.setApplicationFolder(folder.path());

    functions = std::make_unique<TGlobalFunction>();
    // The data module is given a bare pointer to functions, which must therefore be created first
    // and destroyed last.
    data = std::make_unique<TGlobalData>(functions.get());
    functions->DBBrelac->setDatabaseName(databasePath);
    functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString());
    // Every listed user logs in with the demonstration password.
    execute(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = ?, ENCODED_CONS = 2"),
            {QString::fromLatin1(functions->EncodedPass(DemoPassword))});
    // The server accounts of the users work through the application role.
    for (int user = 1; user <= 5; ++user)
        execute(QStringLiteral("grant USERRUO to TAM_0_%1").arg(user));
}

ShellEnvironment::~ShellEnvironment()
{
    if (functions && functions->DBBrelac->connected())
        functions->DBBrelac->disconnect();
    // Reset explicitly before functions, because data was built on a pointer to it.
    data.reset();
    functions.reset();
    Session::current().clearUser();
}

void ShellEnvironment::execute(const QString& sql, const QVariantList& params)
{
    // Goes through the test database's own connection and not through DBBrelac, so it works
    // whatever state the application's connection is in.
    testdb::execute(*testdb::EmbeddedTestDatabase::connect(databasePath), sql, params);
}

QVariant ShellEnvironment::value(const QString& sql, const QVariantList& params)
{
    return testdb::firstValue(*testdb::EmbeddedTestDatabase::connect(databasePath), sql, params);
}

void ShellEnvironment::setOutsideAccount(int numCons, const QString& login, const QString& password)
{
    execute(QStringLiteral("update GEN_CONSEILLER set USER_RODUV_CONS = ?, PASS_RODUV_CONS = ? where NUM_CONS = ?"),
            {login, QString::fromLatin1(functions->EncodedPass(password)), numCons});
}

void prepareMainWindow(ShellEnvironment& env, std::unique_ptr<TFSplash>& splash, std::unique_ptr<TFMainRUO>& window,
                       std::function<void(int)> terminator)
{
    // Set before the splash and the window are made, so that both start under it.
    qputenv("TAMRO_STARTUP_WAITS", "0");
    env.setOutsideAccount(2, "cmartin", "outside");
    splash = std::make_unique<TFSplash>();
    splash->setLoginPreparer([&env](TFAM012A& dialog) {
        dialog.setSettingsStore(env.store.get());
        dialog.setServerIni(env.serverIni.get());
        // The dialog is the timer's context object: if it is destroyed within the 5 seconds, the
        // click is dropped and the captured reference is never used.
        QTimer::singleShot(5000, &dialog, [&dialog] { dialog.btFermer->click(); });
    });
    window = std::make_unique<TFMainRUO>();
    window->setSplash(splash.get());
    // The window gets a bare pointer to the store, which stays owned by env.
    window->setSettingsStore(env.store.get());
    window->setProgramFolder(env.folder.path());
    window->setTerminator(std::move(terminator));
    // The name and password after LOGIN must equal those given to setOutsideAccount above, or the
    // automatic login would fail.
    window->setArguments({"Tamro_Core", "LOGIN", "cmartin", "outside", "APPLIPATH=" + env.folder.path() + "/"});
}

} // namespace shelltest
