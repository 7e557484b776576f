/*
 * Reads the command line in one pass, then looks for the login at its fixed place, arguments 1 to
 * 3. Switches may stand anywhere after the program name. NOLDAP and "RUO:" match in either case,
 * while "APPLIPATH=", "/monitor" and "LOGIN" must be written exactly so.
 */
#include "shell/ShellArguments.h"

ShellArguments ShellArguments::parse(const QStringList& arguments)
{
    ShellArguments parsed;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument.compare(QLatin1String("NOLDAP"), Qt::CaseInsensitive) == 0)
            parsed.noLdap = true;
        if (index == 0)
            continue;
        if (argument.startsWith(ApplicationFolderPrefix, Qt::CaseSensitive)) {
            parsed.hasApplicationFolder = true;
            // "APPLIPATH=" with nothing behind it still sets the flag, with an empty folder.
            parsed.applicationFolder = argument.mid(ApplicationFolderPrefix.size());
        } else if (argument == QLatin1String("/monitor")) {
            parsed.monitor = true;
        } else if (argument.left(4).toUpper() == QLatin1String("RUO:")) {
            parsed.ruoLines << argument;
        }
    }
    // ParamCount > 2: the program plus at least three arguments.
    if (arguments.size() > 3 && arguments.at(1) == QLatin1String("LOGIN")) {
        parsed.automaticLogin = true;
        parsed.loginUser = arguments.at(2);
        parsed.loginPassword = arguments.at(3);
    }
    return parsed;
}
