#pragma once
// Which commands of the explorer's popup menu are enabled, from the
// connection and the focused node alone.

#include "admintool/metadata/node_data.h"

namespace wyn {

struct FocusedNode {
    int level = 0;
    TObjectType kind = otDatabase;
    TCheckType checkType = TCheckType::None;
};

struct ExplorerMenuState {
    bool Refresh = false;
    bool ExtractMetadata = false;
    bool ActionStatement = false;
    bool DropStatement = false;
    bool Properties = false;
    bool Expand = false;
    bool CopyObjectName = false;

    bool operator==(const ExplorerMenuState&) const = default;

    // focused is nullptr when no node has the focus.
    static ExplorerMenuState SetControls(bool connected, const FocusedNode* focused);
};

} // namespace wyn
