/*
 * Looks up the caption key and image number of an object kind in one constant table, with the
 * kind's ordinal as the index.
 */
#include "admintool/metadata/object_type.h"

#include "admintool/common/message_table.h"

namespace wyn {

namespace {

struct KindEntry {
    const char* captionKey; // nullptr: no caption
    int imageIndex;
};

// The entries must stay in the order of TObjectType: otField is 10 and so finds {"lc_Fields", 15}.
// A kind added to the enum without an entry here would silently get no caption and image 0.
constexpr KindEntry kindTable[ObjectTypeCount] = {
    {"lc_Databases", 1}, {"lc_Domains", 2},    {"lc_Tables", 3},     {"lc_Views", 4},  {"lc_Procedures", 5},
    {"lc_Triggers", 6},  {"lc_Generators", 7}, {"lc_Exceptions", 8}, {"lc_UDFs", 9},   {"lc_Roles", 10},
    {"lc_Fields", 15},   {"lc_Indices", 21},   {nullptr, 29},        {nullptr, 30},    {nullptr, 32},
    {nullptr, 31},       {nullptr, 25},        {nullptr, 25},        {nullptr, 23},    {nullptr, 24},
    {nullptr, 26},       {nullptr, 27},        {nullptr, 16},        {"lc_Users", 33},
};

// A TObjectType can carry an integer outside its enumerators, so both lookups test it before they
// index the table.
bool inRange(TObjectType type)
{
    return type >= 0 && type < ObjectTypeCount;
}

} // namespace

QString GetObjectTypeCaption(TObjectType type)
{
    if (!inRange(type) || !kindTable[type].captionKey)
        return {};
    return lc(kindTable[type].captionKey);
}

int GetObjectImageIndex(TObjectType type)
{
    return inRange(type) ? kindTable[type].imageIndex : -1;
}

} // namespace wyn
