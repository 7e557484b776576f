/*
 * Derives the enabled state of each menu command from the connection and the focused node,
 * starting from everything disabled.
 */
#include "admintool/metadata/explorer_menu_state.h"

namespace wyn {

ExplorerMenuState ExplorerMenuState::SetControls(bool connected, const FocusedNode* focused)
{
    ExplorerMenuState state;
    state.Refresh = connected;
    const bool withNode = connected && focused;
    state.CopyObjectName = withNode;
    if (!withNode)
        return state;
    // Level 1 and levels below 2 offer no extraction: a focused level 1 node gives false here.
    state.ExtractMetadata = focused->level == 0 || focused->level == 2;
    state.ActionStatement = focused->level == 2 && focused->kind != otDataFile;
    state.DropStatement = state.ActionStatement;
    state.Properties = focused->checkType == TCheckType::Button;
    state.Expand = state.Properties && focused->level == 2;
    return state;
}

} // namespace wyn
