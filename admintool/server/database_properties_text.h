#pragma once
// The texts of the database properties dialog, worked out from what the
// server reported so that they can be checked without a window: the general
// and preference lines, the operation counts per table, the connected users
// and the space the tables' data takes.

#include "admintool/common/locale_format.h"
#include "admintool/server/statistics_size_parser.h"
#include "platform/db/database_info.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace wyn {

class DatabasePropertiesText {
public:
    struct ServerProps {
        QString version;
        QString implementation;
        int serviceVersion = 0;
    };
    struct GeneralFacts {
        db::DatabaseInfo info;
        QString localComputerName;
        QString userName;
        std::optional<ServerProps> serverProps; // none when they could not be read
        QString clientDescription;
        QString clientProduct;
        QString clientVersion;
        QString defaultCharset;
    };
    struct CountRoot {
        QString text;
        QStringList children; // name=count
    };
    struct UserUsage {
        QString name;
        int usage = 0;
        bool operator==(const UserUsage&) const = default;
    };
    struct SpaceRow {
        QString table;
        QString size;
        QString records;
    };
    struct Space {
        QString database;
        QString tableData;
        QString otherStuff;
        QList<SpaceRow> rows;
    };

    static QStringList generalLines(const GeneralFacts& facts, const LocaleFormat& format = LocaleFormat::system());
    static QStringList preferenceLines(const db::DatabaseInfo& info);
    // The eight counts in the dialog's order; an id missing from tableNames gives an empty name.
    static QList<CountRoot> countRoots(const db::DatabaseInfo& info, const QMap<int, QString>& tableNames);
    // One line per user, in the order first attached; names equal ignoring case are one user.
    static QList<UserUsage> connectedUsers(const QStringList& attachedUsers);
    // The space list before the calculation: the database's size, "?" for the rest.
    static Space emptySpace(const db::DatabaseInfo& info, const LocaleFormat& format = LocaleFormat::system());
    // The data-size rows and totals from the statistics' rows.
    static Space space(const db::DatabaseInfo& info, const QList<StatisticsSizeParser::Row>& rows,
                       const LocaleFormat& format = LocaleFormat::system());

private:
    static QString number(qint64 value, const LocaleFormat& format);
};

} // namespace wyn
