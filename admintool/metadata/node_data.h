#pragma once
// What one node of the object explorer shows and is: its name, the static
// text after it, its image, colour and style, the object kind (a group
// carries the kind of its children) and whether it belongs to a system group.

#include "admintool/metadata/object_type.h"

#include <QString>

namespace wyn {

enum class TCheckType { None, CheckBox, Button };

// Font style as plain flags, so that the model needs no GUI types.
enum TFontStyle : unsigned { fsNone = 0, fsBold = 1 };

constexpr unsigned ColorBlack = 0x000000;
constexpr unsigned ColorGrey = 0x808080;
constexpr unsigned ColorGreen = 0x008000;

struct TNodeData {
    QString Text;
    QString Description;
    int ImageIndex = -1;
    unsigned FontColor = ColorBlack; // 0xRRGGBB
    unsigned FontStyle = fsNone;
    TObjectType ObjectType = otDatabase;
    bool System = false;
};

// An object picked in the explorer for the extraction wizard; Parent is the
// owning object (a field's or a constraint's table), empty for top objects.
struct TDBObject {
    QString Name;
    TObjectType Typ = otDatabase;
    QString Parent;
};

} // namespace wyn
