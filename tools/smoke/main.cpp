// tamro-smoke: opens every registered window offscreen on a database.

#include "tools/smoke/SmokeCommand.h"

#include "shell/URuoApplication.h"

#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Qt chooses its platform plugin while the application object is built, so this must come
    // first. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TRuoApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    SmokeCommand command(out, err);
    return command.run(application.arguments().mid(1));
}
