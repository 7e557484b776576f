#pragma once
// Which of the main window's actions are enabled, as a function of the
// connection, the SQL editors that are executing and the connection tree's focus.

namespace wyn {

struct MainControlsState {
    bool connected = false;
    int sqlActiveCount = 0;
    bool connectionNodeFocused = false;
};

struct MainControls {
    bool connect = false;
    bool exit = false;
    bool disconnect = false;
    // User and grant managers, database properties, performance monitor, event watcher, refresh.
    bool databaseTools = false;
    // Edit and Delete of the connection tree.
    bool editConnection = false;

    static MainControls forState(const MainControlsState& state);
    bool operator==(const MainControls&) const = default;
};

} // namespace wyn
