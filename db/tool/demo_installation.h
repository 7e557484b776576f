#pragma once
// What the demonstration needs besides its rows: the installation settings
// file Tamro_Install.ini (made from the shipped template when the
// installation has none, with a pre-login password of its own), the
// administrator's file Tamro_Admin.ini beside it (tamro-db's account) and the
// users' passwords, enciphered with the installation's pass phrase as the
// login compares them.

#include "db/tool/admin_account.h"

#include "core/framework/InstallationSettings.h"

#include <QString>

namespace db {
class Database;
}

class DemoInstallation {
public:
    // The password of every demonstration user, shown by the login dialog's hint.
    static inline const QString DemoPassword = QStringLiteral("mosu");
    // The account name of the automatic "LOGIN" path of the demonstration adviser.
    static inline const QString AutomaticLoginUser = QStringLiteral("cmartin");

    // TAMRO_INSTALL_INI when set; beside a local database file; otherwise
    // in the current folder.
    static QString settingsPath(const QString& databasePath);
    // Reads the installation's file, or writes it from the template first.
    static InstallationSettings prepare(const QString& settingsPath, const QString& templatePath,
                                        const AdminAccount& account);
    // Sets the demonstration passwords on the database (committed).
    static void setDemoPasswords(db::Database& database, const InstallationSettings& settings);
};
