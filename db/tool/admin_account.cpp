#include "db/tool/admin_account.h"

#include <QProcessEnvironment>

AdminAccount AdminAccount::fromEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    AdminAccount account;
    account.user = environment.value(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    account.password = environment.value(QStringLiteral("ISC_PASSWORD"));
    return account;
}

QStringList AdminAccount::connectionParams() const
{
    QStringList params{QStringLiteral("user_name=") + user};
    if (!password.isEmpty())
        params << QStringLiteral("password=") + password;
    params << QStringLiteral("lc_ctype=ISO8859_1");
    return params;
}
