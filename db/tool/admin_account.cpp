/*
 * Finds the administrator's name and password and turns them into attachment parameters. The
 * environment comes first, then the installation's administrators' file; whenever that file cannot
 * be used, the account built so far is returned without an error.
 */
#include "db/tool/admin_account.h"

#include "core/framework/InstallationSettings.h"

#include <QFileInfo>
#include <QProcessEnvironment>

AdminAccount AdminAccount::fromEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    AdminAccount account;
    account.user = environment.value(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    account.password = environment.value(QStringLiteral("ISC_PASSWORD"));
    // Tests presence, not content: a variable set to an empty password also ends the search.
    if (environment.contains(QStringLiteral("ISC_PASSWORD")))
        return account;
    // Else the installation's administrators' file, when this account may read it.
    const QString installation = environment.value(QStringLiteral("TAMRO_INSTALL_INI"));
    if (installation.isEmpty() || !QFileInfo(installation).exists())
        return account;
    const QFileInfo admin(InstallationSettings::adminPathBeside(installation));
    if (!admin.isReadable())
        return account;
    const InstallationSettings settings = InstallationSettings::load(installation);
    if (settings.hasServerAdminAccount()) {
        // ISC_USER still wins over the file's user name, even though the password then comes from
        // the file.
        account.user = environment.value(QStringLiteral("ISC_USER"), settings.serverAdminUser);
        account.password = settings.serverAdminPassword;
    }
    return account;
}

QStringList AdminAccount::connectionParams() const
{
    QStringList params{QStringLiteral("user_name=") + user};
    if (!password.isEmpty())
        params << QStringLiteral("password=") + password;
    params << QStringLiteral("lc_ctype=ISO8859_1");
    return params;
}
