#pragma once
// Turns the privilege rows of one object (RDB$USER_PRIVILEGES, ordered by
// grantee, column and grant option) into GRANT statements: the rows of one
// grantee, column and grant option merge into one statement whose privileges
// come in a fixed order. Pure: the rows come from the caller.

#include <QString>
#include <QStringList>
#include <vector>

namespace wyn {

struct PrivilegeRow {
    QString user;
    int grantOption = 0;
    QString fieldName; // empty when fieldNull
    bool fieldNull = true;
    int userType = 8; // RDB$USER_TYPE: 0 table, 1 view, 2 trigger, 5 procedure, 8 user, 13 role...
    QString privilege; // one letter: S I U D R X M G
};

class GrantMerger {
public:
    explicit GrantMerger(int sqlDialect) : m_sqlDialect(sqlDialect) {}

    // Flags of the privilege letters ("X" adds none, unknown letters 1).
    static int privilegeFlag(const QString& letter);
    // DELETE, EXECUTE, INSERT, SELECT, UPDATE, REFERENCES; a privilege that
    // came from a column row carries the column list behind its own name.
    static QString privilegeText(int tableFlags, int columnFlags, const QString& columnText);

    QString granteeText(const QString& user, int userType) const;
    // The GRANT statements of one table or view.
    QStringList merge(const QString& objectName, const std::vector<PrivilegeRow>& rows,
                      const QString& terminator) const;
    // GRANT EXECUTE ON PROCEDURE / FUNCTION / PACKAGE and GRANT USAGE ON
    // SEQUENCE / EXCEPTION, by RDB$OBJECT_TYPE (5, 15, 18, 14, 7).
    QString objectGrant(int objectType, const QString& objectName, const PrivilegeRow& row,
                        const QString& terminator) const;

private:
    QString ident(const QString& name) const;
    int m_sqlDialect;
};

} // namespace wyn
