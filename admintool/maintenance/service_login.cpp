/*
 * Collects a login through a replaceable prompt and turns it into service parameters.
 */
#include "admintool/maintenance/service_login.h"

#include "admintool/maintenance/service_login_dialog.h"

namespace wyn {

QStringList ServiceLogin::params() const
{
    QStringList lines{QStringLiteral("user_name=") + user};
    // An empty password is left out altogether, while the user line is written even when empty.
    if (!password.isEmpty())
        lines.append(QStringLiteral("password=") + password);
    return lines;
}

ServiceLogin::Prompt& ServiceLogin::prompt()
{
    // Returned by reference, so an assignment replaces the prompt for all later calls. Cancel
    // leaves login untouched.
    static Prompt dialogPrompt = [](ServiceLogin& login, QWidget* parent) {
        ServiceLoginDialog dialog(login.user, login.password, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        login.user = dialog.user();
        login.password = dialog.password();
        return true;
    };
    return dialogPrompt;
}

bool ServiceLogin::ask(ServiceLogin& login, QWidget* parent)
{
    return prompt()(login, parent);
}

} // namespace wyn
