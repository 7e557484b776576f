#pragma once
// The privileges held on an object or by a grantee, as lists of lines:
// raw "type*user=letter" / "object=letter" lines with "G" for a grant option,
// and the same grouped to one line per grantee or object. Only the letters
// S, I, U, D, R and X are listed: Firebird 3's USAGE is stored as "G", which
// here means the grant option, and its other letters (M, C, L, O) have no
// place in these lists, so rows of those letters are left out with their
// grant option.

#include "admintool/metadata/object_type.h"

#include <QString>
#include <QStringList>

namespace wyn {

class SystemQuery;

class PrivilegeLists {
public:
    explicit PrivilegeLists(SystemQuery& query);

    void GetGrantList(const QString& objectName, QStringList& list);
    // A grantee is named with its kind (user, role, view, procedure...): the
    // privileges of another grantee of the same name are not its own.
    void GetGrantListForUser(const QString& grantee, TObjectType granteeKind, QStringList& list);
    void GetGrants(const QString& objectName, QStringList& list);
    // Objects get "0*" (table), "1*" (view) or "5*" (procedure) in front.
    void GetGrantsForUser(const QString& grantee, TObjectType granteeKind, QStringList& list);

    static bool isListedPrivilege(const QString& letter);
    // One line per name in order of first appearance, letters concatenated.
    static QStringList groupByName(const QStringList& lines);

private:
    SystemQuery& m_query;
};

} // namespace wyn
