/*
 * Looks up a database file and switches in the stored argument list, skipping the program's name
 * at index 0.
 */
#include "admintool/shell/command_line.h"

#include <QFileInfo>

namespace wyn {

QString CommandLine::databaseFile() const
{
    if (m_arguments.size() < 2)
        return {};
    const QFileInfo file(m_arguments[1]);
    return file.exists() && file.isFile() ? m_arguments[1] : QString();
}

bool CommandLine::hasSwitch(const QString& name) const
{
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments[i];
        // The whole rest of the argument must match, so "/NUCX" is not the switch NUC.
        if (argument.size() > 1 && (argument.front() == u'/' || argument.front() == u'-')
            && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace wyn
