/*
 * Formats facts about a server as lines of text, taking titles and labels from the message table.
 * Each block is a title, the rule and its values, and the caller can join the blocks as it likes,
 * since no state is shared.
 */
#include "admintool/maintenance/server_properties_text.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"

namespace wyn {

QString ServerPropertiesText::rule()
{
    return QString(76, u'-');
}

QStringList ServerPropertiesText::versionBlock(const QString& version, const QString& implementation,
                                               int serviceVersion)
{
    return {lc("lc_ServerVersionInfo"),
            rule(),
            formatMessage(lc("lc_ServerVersion"), version),
            formatMessage(lc("lc_ServerImpl"), implementation),
            formatMessage(lc("lc_ServiceVersion"), serviceVersion),
            QString()};
}

QStringList ServerPropertiesText::configurationBlock(const db::ServerConfiguration& configuration)
{
    return {lc("lc_CfgInfo"),
            rule(),
            formatMessage(lc("lc_CfgBaseFile"), configuration.baseFolder),
            formatMessage(lc("lc_CfgLockFile"), configuration.lockFolder),
            formatMessage(lc("lc_CfgMsgFile"), configuration.messageFolder),
            formatMessage(lc("lc_CfgSecurityFile"), configuration.securityDatabase),
            QString()};
}

QStringList ServerPropertiesText::databasesBlock(const db::ServerDatabases& databases)
{
    // This block opens with its blank line instead of ending with one. The database count is the
    // server's own figure, not the length of the name list.
    QStringList lines{QString(), lc("lc_DBInfo"), rule(), formatMessage(lc("lc_DBCons"), databases.connections),
                      formatMessage(lc("lc_DBDBs"), databases.databases)};
    // With no names the block simply ends after the two counts.
    for (const QString& name : databases.names)
        lines.append(QStringLiteral("   ") + name);
    return lines;
}

} // namespace wyn
