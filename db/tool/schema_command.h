#pragma once
// The tamro-db command line: "create PATH|HOST:PATH", "upgrade PATH",
// "demo PATH", "version PATH". Reports on the given streams in French and
// answers the exit code: 0 done, 1 failed.

#include "db/tool/schema_scripts.h"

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
    int execute(const QString& command, const QString& path);
    void runInstallerStep(SchemaInstaller& installer, const std::function<void()>& step);
    // The installation settings file and the demonstration users' passwords.
    void setDemoPasswords(const QString& path);

    SchemaScripts m_scripts;
    QTextStream& m_out;
    QTextStream& m_err;
};
