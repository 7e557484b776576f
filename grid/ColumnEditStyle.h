#pragma once
// Which editor a column gets: the rule shared by the always-shown edit button
// and the in-place editor. Kept apart from the widgets so it can be checked
// against its truth table.

#include "grid/GridTypes.h"

struct TColumnEditStyleInput {
    TColumnButtonStyle buttonStyle = cbsAuto;
    bool hasField = false;
    bool lookupField = false;
    bool keyFieldCanModify = false;
    bool designMode = false;
    bool columnExplicitlyReadOnly = false; // ReadOnly assigned and True
    bool columnReadOnly = false; // the column's effective ReadOnly
    bool gridReadOnly = false;
    bool linkActive = false;
    bool linkReadOnly = false;
    int pickListCount = 0;
};

class TColumnEditStyle {
public:
    static TEditStyle of(const TColumnEditStyleInput& input);
};
