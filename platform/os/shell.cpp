/*
 * Starts the opener program detached, with the target as its single argument; the program's name
 * is one process-wide string that setOpenerProgram replaces for later calls.
 */
#include "platform/os/shell.h"

#include <QProcess>

namespace os {

namespace {

QString& openerProgram()
{
    static QString program = QStringLiteral("xdg-open");
    return program;
}

} // namespace

bool Shell::open(const QString& documentOrAddress)
{
    if (documentOrAddress.isEmpty())
        return false;
    return QProcess::startDetached(openerProgram(), {documentOrAddress});
}

void Shell::setOpenerProgram(const QString& program)
{
    openerProgram() = program;
}

} // namespace os
