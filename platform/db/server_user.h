#pragma once
// One account of the server's security database, as the service manager lists it.

#include <QString>

namespace db {

struct ServerUser {
    QString userName;
    QString firstName;
    QString middleName;
    QString lastName;
    int userId = 0;
    int groupId = 0;
    bool admin = false;
};

} // namespace db
