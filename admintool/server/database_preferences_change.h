#pragma once
// Applies the database preferences in the order the server allows them: the
// sweep interval and forced writes (not while the database is read-only),
// read-only mode, the SQL dialect, then the first two again, so that what
// read-only mode blocked applies once it is switched off. The database is
// closed around each change that needs it alone, and connected again however
// the change ends.

#include "platform/db/database_info.h"

#include <QString>

#include <functional>

namespace db {
class Services;
}

namespace wyn {

class DatabasePreferencesChange {
public:
    struct Wanted {
        QString sqlDialect; // as typed
        QString sweepInterval; // as typed
        bool forcedWrites = true;
        bool readOnly = false;
    };
    struct Steps {
        // What the database says now (read again after each reconnection).
        std::function<db::DatabaseInfo()> readInfo;
        std::function<bool()> connected;
        std::function<void()> connect;
        std::function<void()> disconnect;
        // The tool's other attachments settled and closed; called once, before the first disconnect.
        std::function<void()> releaseOtherAttachments;
        // Runs one service operation with the connection's account.
        std::function<void(const std::function<void(db::Services&)>& work)> useService;
        QString databasePath; // as the server sees it
    };

    explicit DatabasePreferencesChange(Steps steps) : m_steps(std::move(steps)) {}
    // A text that is not a number raises WynError once the database is connected again.
    void apply(const Wanted& wanted);

    // The conversion of a typed number; raises WynError for any other text.
    static int toInteger(const QString& text);

private:
    void sweepAndWriteMode(const Wanted& wanted);
    void alone(const std::function<void(db::Services&)>& change);

    Steps m_steps;
    bool m_released = false;
};

} // namespace wyn
