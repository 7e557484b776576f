/*
 * Derives the enabled actions from a state snapshot: a running SQL editor blocks connect,
 * disconnect and exit, but not the database tools.
 */
#include "admintool/shell/main_controls.h"

namespace wyn {

MainControls MainControls::forState(const MainControlsState& state)
{
    MainControls controls;
    const bool idle = state.sqlActiveCount == 0;
    controls.connect = idle;
    controls.exit = idle;
    controls.disconnect = state.connected && idle;
    controls.databaseTools = state.connected;
    controls.editConnection = state.connectionNodeFocused;
    return controls;
}

} // namespace wyn
