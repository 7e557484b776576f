#pragma once
// GRANT and REVOKE of privileges and of the grant option, run on the system
// statement and committed. The privilege text is checked before anything
// runs; names are quoted identifiers; a grantee that is not a user is written
// with its kind ("TO ROLE R", "FROM PROCEDURE P") so that it never reaches a
// user of the same name.

#include "admintool/metadata/object_type.h"

#include <QString>

namespace wyn {

class SystemQuery;

enum class TGranteeKind { User, Role, Procedure, Function, Package, Trigger, View };

class PrivilegeStatements {
public:
    explicit PrivilegeStatements(SystemQuery& query);

    void SetPrivsTo(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                    const QString& privileges, TGranteeKind granteeKind = TGranteeKind::User);
    void SetGrantTo(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                    const QString& privilege, bool grantOption, TGranteeKind granteeKind = TGranteeKind::User);
    void SetGrantOptionTo(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                          const QString& privileges, TGranteeKind granteeKind = TGranteeKind::User);

    // The statements as they would run; WynError for a privilege text that is
    // not a comma list of SELECT, INSERT, UPDATE, DELETE, REFERENCES, EXECUTE,
    // USAGE and ALL.
    static QString privsStatement(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                                  const QString& privileges, bool grantOption, TGranteeKind granteeKind);
    static QString grantOptionStatement(bool set, TObjectType objectType, const QString& objectName,
                                        const QString& username, const QString& privileges, TGranteeKind granteeKind);

    static bool isValidPrivilegeText(const QString& privileges);
    // "PROCEDURE", "FUNCTION", "GENERATOR", "EXCEPTION"; empty for tables and views.
    static QString kindWord(TObjectType objectType);
    static QString granteeText(const QString& username, TGranteeKind granteeKind);

private:
    SystemQuery& m_query;
};

} // namespace wyn
