#pragma once
// Creates databases from the shipped schema and brings existing ones up to it.
// Each script that has been applied is recorded in APP_SCHEMA_SCRIPT (its name,
// a digest of its text and when it ran), so an upgrade runs only what is
// missing and a second one changes nothing. A path is a local file (embedded
// engine) or "host:path" on a server; the administrator account attaches.

#include "db/tool/admin_account.h"
#include "db/tool/schema_scripts.h"
#include "db/tool/schema_status.h"

#include "core/framework/InstallationSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Database;
}

namespace job {
class Progress;
}

class SchemaInstaller {
public:
    SchemaInstaller(SchemaScripts scripts, AdminAccount account);

    // Creates the database in ISO8859_1 and applies the whole schema; returns the scripts run.
    QStringList create(const QString& path);
    // Applies the schema scripts the database lacks; returns the scripts run (none when up to date).
    QStringList upgrade(const QString& path);
    // Loads the demonstration data once (the schema must be in place). After
    // each script the attribute tables of the follow-up types defined so far
    // are generated, as the application's administrator would, so that a
    // later script can fill them.
    QStringList loadDemo(const QString& path);
    SchemaStatus status(const QString& path);

    // The job the installer runs in (none by default): before each script it
    // is told "Application de <script>" and the scripts done of those to run,
    // and a cancel request stops the installation there (job::Cancelled); the
    // scripts applied before stay recorded, so the next upgrade goes on.
    void setProgress(job::Progress* progress) { m_progress = progress; }
    // The installation's pre-login account, which the generated attribute
    // tables are granted to beside the users' role.
    void setPreLoginUser(const QString& user) { m_preLoginUser = user; }

private:
    std::unique_ptr<db::Database> attach(const QString& path) const;
    // Raises SchemaError when scripts are missing and other programs are attached.
    void ensureNotInUse(db::Database& database, const QString& path) const;
    QStringList applyMissing(db::Database& database, SchemaScripts::Set set,
                             const std::function<void()>& afterEachScript = {});
    void applyScript(db::Database& database, const QString& name);

    SchemaScripts m_scripts;
    AdminAccount m_account;
    job::Progress* m_progress = nullptr;
    QString m_preLoginUser = InstallationSettings().preLoginUser;
};
