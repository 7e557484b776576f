#pragma once
// Group membership as the directory lists it in GROUPS_CONS: entries separated
// by ";", "," or line breaks; an entry names the group itself or is a part of
// a distinguished name whose CN= value names it. Names compare exactly,
// ignoring case, so "ADM" is not found in "ADMINS".

#include <QString>

class TDirectoryGroups {
public:
    static bool contains(const QString& groups, const QString& group);
};
