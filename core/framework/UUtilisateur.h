#pragma once
// One account of the database server's security service, as the server-user
// synchronisation compares it with the users table.

#include <QString>

struct TUtilisateur {
    int UserId = 0;
    QString UserName;
    QString FirstName;
    QString LastName;
};
