/*
 * Turns the facts gathered about a database into the texts of the properties dialog, without
 * asking the server anything itself. Labels come from the message table, and sizes are written in
 * the caller's number format. The space texts build on each other: emptySpace gives the state
 * before a calculation, and space starts from it and replaces the question marks. Both take the
 * database's size from allocatedBytes, so their totals agree.
 */
#include "admintool/server/database_properties_text.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"

namespace wyn {

namespace {

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

qint64 allocatedBytes(const db::DatabaseInfo& info)
{
    // The page size is widened first so that the product is worked out in 64 bits: 1000000 pages
    // of 8192 bytes are 8192000000, more than 32 bits hold.
    return info.pages * qint64(info.pageSize);
}

} // namespace

QString DatabasePropertiesText::number(qint64 value, const LocaleFormat& format)
{
    // A double holds whole numbers exactly up to 2 to the power 53, far above the size of a usual
    // database.
    return MessageFormat::format(QStringLiteral("%1.0n"), {QVariant(double(value))}, format);
}

QStringList DatabasePropertiesText::generalLines(const GeneralFacts& facts, const LocaleFormat& format)
{
    const db::DatabaseInfo& info = facts.info;
    QStringList lines;
    // Case is ignored, and the result only selects the label; the site name is printed either way.
    const bool local = info.siteName.toUpper() == facts.localComputerName.toUpper();
    lines << formatMessage(lc(local ? "lc_LocalSite" : "lc_Site"), info.siteName);
    lines << formatMessage(lc("lc_Username"), facts.userName);
    // Three lines with the server's properties, one without them, so the list has thirteen or
    // eleven lines and those after the user name have no fixed position.
    if (facts.serverProps) {
        lines << formatMessage(lc("lc_ServerVersion"), facts.serverProps->version);
        lines << formatMessage(lc("lc_ServerImpl"), facts.serverProps->implementation);
        lines << formatMessage(lc("lc_ServiceVersion"), facts.serverProps->serviceVersion);
    } else {
        lines << formatMessage(lc("lc_Imple"), info.serverVersion);
    }
    lines << formatMessage(lc("lc_Client"), facts.clientDescription, facts.clientProduct, facts.clientVersion);
    lines << formatMessage(lc("lc_ODS"), info.odsMajor, info.odsMinor);
    lines << formatMessage(lc("lc_PageSize"), info.pageSize);
    lines << formatMessage(lc("lc_DefCharset"), facts.defaultCharset.trimmed());
    lines << formatMessage(lc("lc_CurMem"), info.currentMemory / 1024);
    lines << formatMessage(lc("lc_Alloc"), info.pages);
    const qint64 bytes = allocatedBytes(info);
    // The megabytes are divided as whole numbers before the conversion and so round down: 10485759
    // bytes give 9.
    lines << MessageFormat::format(lc("lc_Size"), {double(bytes), double(bytes / 1048576)}, format);
    lines << formatMessage(lc("lc_BufNum"), info.numBuffers);
    return lines;
}

QStringList DatabasePropertiesText::preferenceLines(const db::DatabaseInfo& info)
{
    return {formatMessage(lc("lc_DefSQLDialect"), info.sqlDialect),
            formatMessage(lc("lc_SweepInterval"), info.sweepInterval),
            formatMessage(lc("lc_ForcedWrites"), trueFalse(info.forcedWrites)),
            formatMessage(lc("lc_ReadOnly"), trueFalse(info.readOnly))};
}

QList<DatabasePropertiesText::CountRoot> DatabasePropertiesText::countRoots(const db::DatabaseInfo& info,
                                                                            const QMap<int, QString>& tableNames)
{
    // The pointers lead into info, so no map is copied, and the order of the entries is the order
    // of the roots.
    const std::pair<const char*, const QMap<int, qint64>*> counts[] = {
        {"lc_BackoutCount", &info.backouts},        {"lc_PurgeCount", &info.purges},
        {"lc_ExpungeCount", &info.expunges},        {"lc_ReadIdxCount", &info.indexedReads},
        {"lc_ReadSegCount", &info.sequentialReads}, {"lc_UpdateCount", &info.updates},
        {"lc_InsertCount", &info.inserts},          {"lc_DeleteCount", &info.deletes},
    };
    QList<CountRoot> roots;
    for (const auto& [key, perTable] : counts) {
        // The number in the root's text is how many tables have an entry, not the sum of their
        // operations: three tables with 100 reads each give 3.
        CountRoot root{formatMessage(lc(key), qint64(perTable->size())), {}};
        // QMap runs through its keys in ascending order, so the children are sorted by relation id
        // and not by table name.
        for (auto it = perTable->cbegin(); it != perTable->cend(); ++it)
            root.children << tableNames.value(it.key()) + u'=' + QString::number(it.value());
        roots << root;
    }
    return roots;
}

QList<DatabasePropertiesText::UserUsage> DatabasePropertiesText::connectedUsers(const QStringList& attachedUsers)
{
    QList<UserUsage> users;
    for (const QString& name : attachedUsers) {
        // The first spelling met is the one kept: SYSDBA, sysdba, U gives SYSDBA with 2 and U with
        // 1.
        auto found = std::find_if(users.begin(), users.end(), [&](const UserUsage& user) {
            return user.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != users.end())
            ++found->usage;
        else
            users.append({name, 1});
    }
    return users;
}

DatabasePropertiesText::Space DatabasePropertiesText::emptySpace(const db::DatabaseInfo& info,
                                                                 const LocaleFormat& format)
{
    return {number(allocatedBytes(info), format), QStringLiteral("?"), QStringLiteral("?"), {}};
}

DatabasePropertiesText::Space DatabasePropertiesText::space(const db::DatabaseInfo& info,
                                                            const QList<StatisticsSizeParser::Row>& rows,
                                                            const LocaleFormat& format)
{
    Space result = emptySpace(info, format);
    qint64 dataTotal = 0;
    for (const StatisticsSizeParser::Row& row : rows) {
        const qint64 size = row.dataPages * qint64(info.pageSize);
        dataTotal += size;
        result.rows.append({row.table, number(size, format), number(row.records, format)});
    }
    result.tableData = number(dataTotal, format);
    // What is left is everything outside the data pages of the listed tables. With 1000 pages of
    // 4096 bytes and 300 data pages, 4096000 less 1228800 leaves 2867200.
    result.otherStuff = number(allocatedBytes(info) - dataTotal, format);
    return result;
}

} // namespace wyn
