#pragma once
// The loopback Firebird server the test script starts: TAMRO_FB_SERVER
// ("127.0.0.1/port"), TAMRO_FB_DATA_DIR (a folder the server writes its
// databases in), TAMRO_FB_ADMIN_USER and TAMRO_FB_ADMIN_PASSWORD. Tests that
// need it skip themselves when these are absent:
//   TAMRO_SKIP_WITHOUT_SERVER();

#include <QString>

#include <optional>

namespace testdb {

struct ServerSettings {
    QString server;
    QString dataFolder;
    QString adminUser;
    QString adminPassword;

    static std::optional<ServerSettings> fromEnvironment();
};

} // namespace testdb

#define TAMRO_SKIP_WITHOUT_SERVER()                                                                                    \
    do {                                                                                                               \
        if (!::testdb::ServerSettings::fromEnvironment())                                                              \
            GTEST_SKIP() << "no test server (TAMRO_FB_SERVER and the other TAMRO_FB_ variables)";                      \
    } while (false)
