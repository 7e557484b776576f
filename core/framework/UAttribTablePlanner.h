#pragma once
// What the attribute table generator must execute to bring the generated
// tables in line with the follow-up types and their items, worked out from
// the definitions and the database's catalogue alone: the ordered statements
// (with the report folder of each type at its place in the run) and whether
// the run changes the structure. It reads and writes nothing itself.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TAttribTablePlanner {
public:
    struct Type {
        int number = 0;
        QString label;
    };
    struct Item {
        int number = 0;
        int activite = 0; // the type number stored in the item
        std::optional<int> parent;
        QString kind;
    };
    struct Definitions {
        QList<Type> types;
        QList<Item> items;
    };
    // A user table (not a view) of the database, names upper case as stored.
    struct Table {
        QStringList fields;
        QString primaryKey; // constraint name; empty without one
    };
    using Catalogue = QHash<QString, Table>;

    struct Step {
        enum Kind { Statement, ReportFolder };
        Kind kind = Statement;
        QString text; // the statement, or the type's cleaned label for its folder
    };
    struct Plan {
        QList<Step> steps;
        // A table created or dropped, or a missing column met (even of a kind without one).
        bool changed = false;
        // ATTR_ tables the generator did not make, which it leaves alone.
        QStringList foreignTables;

        QStringList statements() const;
    };

    // preLoginUser: the installation's pre-login account, granted with USERRUO.
    static Plan plan(const Definitions& definitions, const Catalogue& catalogue, const QString& preLoginUser);

    static QString typeTableName(int type);
    static QString itemTableName(int type, int item);
    static QString columnName(int item);
};
