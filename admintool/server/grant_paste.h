#pragma once
// What "Paste" of the grant manager grants: each entry of the copied
// grantee's privileges ("kind*NAME=letters") as the privilege words in the
// order of their letters, with the grant option for "G". An entry without a
// kind keeps the kind of the one before it.

#include "admintool/metadata/object_type.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace wyn {

class GrantPaste {
public:
    struct Grant {
        TObjectType kind = otTable;
        QString object;
        QString privileges; // "SELECT,UPDATE"
        bool grantOption = false;
        bool operator==(const Grant&) const = default;
    };

    // Entries that give no privilege word are left out.
    static QList<Grant> grants(const QStringList& copied);
    // The object kind of a grant code: 0 table, 1 view, 5 procedure.
    static TObjectType kindOf(int code);
};

} // namespace wyn
