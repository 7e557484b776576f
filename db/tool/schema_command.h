#pragma once
// The tamro-db command line: "create PATH|HOST:PATH", "upgrade PATH",
// "demo PATH", "version PATH". Reports on the given streams in French and
// answers the exit code: 0 done, 1 failed.

#include "db/tool/schema_scripts.h"

#include "core/framework/InstallationSettings.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

class SchemaInstaller;

class SchemaCommand {
public:
    SchemaCommand(SchemaScripts scripts, QTextStream& out, QTextStream& err);

    // arguments without the program name
    int run(const QStringList& arguments);

private:
    void usage();
    void usage(QTextStream& stream);
    int execute(const QString& command, const QString& path);
    void runInstallerStep(SchemaInstaller& installer, const std::function<void()>& step);
    // The installation settings file and the demonstration users' passwords.
    void setDemoPasswords(const QString& path);
    // The installation's settings, read or written from the shipped template.
    InstallationSettings installationSettings(const QString& path) const;
    // On a server, the pre-login account the application's first connection
    // uses, with the password of the installation's settings.
    void ensurePreLoginAccount(const QString& path);
    // Beside the installation's settings, where its programs run: the
    // embedded engine's root in its shared mode (a local database only).
    void writeEngineRoot(const QString& path);

    SchemaScripts m_scripts;
    QTextStream& m_out;
    QTextStream& m_err;
};
