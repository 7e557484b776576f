// tamro-db: creates, upgrades and fills Tamro databases from the shipped scripts.

#include "db/tool/schema_command.h"
#include "db/tool/schema_scripts.h"
#include "platform/db/engine_root.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Beside the installation's programs, it shares the database with them.
    db::EngineRoot::useRootBeside(QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    QTextStream err(stderr);
    SchemaCommand command(SchemaScripts(SchemaScripts::findRootFolder()), out, err);
    return command.run(application.arguments().mid(1));
}
