/*
 * Works out the names, paths, retention, progress and weekly offer of the online backup from the
 * arguments alone; no result is kept between calls. The archive name is built on filePrefix, so a
 * change to the prefix reaches both. Dates make a round trip: storedDate writes the text that
 * readStoredDate parses, and isOfferDue reads the last backup through readStoredDate, so its
 * exception can pass through the start-up check.
 */
#include "core/framework/UBackupRules.h"

#include "platform/db/services.h"
#include "platform/text/french_date.h"
#include "platform/text/text_error.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kPrefix = QStringLiteral("Tamro_Backup_");
const QString kDatabaseFile = QStringLiteral("DBBrelac.fdb");
const QString kDatabaseCopyFile = QStringLiteral("DBBrelac-Backup.fdb");

// Day, month and a four-digit year: a two-digit year would move the last
// backup a century away.
QDate readWithSeparator(const QString& text, QChar separator)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}[./]\\d{1,2}[./]\\d{4}$"));
    const QString trimmed = text.trimmed();
    // The pattern lets the two separators differ, so the count demands that both be the requested
    // one: "05/03.2024" is refused for "/" and for "." alike.
    if (!digits.match(trimmed).hasMatch() || trimmed.count(separator) != 2)
        return {};
    return separator == QLatin1Char('/') ? text::FrenchDate::parseShortDate(trimmed)
                                         : text::FrenchDate::parseParameterDate(trimmed);
}

} // namespace

QString TBackupRules::filePrefix(const QString& installationId)
{
    return kPrefix + installationId;
}

QString TBackupRules::archiveName(const QString& installationId)
{
    return filePrefix(installationId) + QStringLiteral(".zip");
}

QString TBackupRules::databaseCopyName(const QString& databasePath)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString name = databasePath.section(separators, -1);
    // The search respects case, so a file called "dbbrelac.fdb" keeps its name.
    const qsizetype at = name.indexOf(kDatabaseFile);
    if (at >= 0)
        name.replace(at, kDatabaseFile.size(), kDatabaseCopyFile);
    return name;
}

bool TBackupRules::sameMachine(const QString& computerName, const QString& serverName)
{
    // Two empty names would compare equal, so an unknown computer name is ruled out first.
    return !computerName.isEmpty() && computerName.compare(serverName, Qt::CaseInsensitive) == 0;
}

QString TBackupRules::databasePathOnServer(const QString& databaseName, const QString& serverName)
{
    const QString name = databaseName.trimmed();
    // The size test must precede at(), which needs an index inside the string. With server "srv1",
    // "SRV1:C:\data\x.fdb" gives "C:\data\x.fdb"; "SRV10:C:\x.fdb" has "0" where the colon is
    // expected and goes to localPath instead.
    if (!serverName.isEmpty() && name.size() > serverName.size() && name.startsWith(serverName, Qt::CaseInsensitive)
        && name.at(serverName.size()) == QLatin1Char(':'))
        return name.mid(serverName.size() + 1);
    return db::Services::localPath(name);
}

QStringList TBackupRules::filesToPrune(const QStringList& listed, const QString& fileName, int sequence)
{
    // At most nine digits, so that toInt below cannot overflow an int.
    static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
    QStringList pruned;
    for (const QString& name : listed) {
        if (!name.startsWith(fileName))
            continue;
        const QString rest = name.mid(fileName.size()); // ".17"
        if (!rest.startsWith(QLatin1Char('.')) || !number.match(rest.mid(1)).hasMatch())
            break;
        // For sequence 20 the limit is 17: ".16" is pruned while ".17", ".18" and ".19" stay. A
        // sequence of 3 or less prunes nothing.
        if (rest.mid(1).toInt() < sequence - 3)
            pruned << name;
    }
    return pruned;
}

int TBackupRules::transferPercentage(qint64 done, qint64 size)
{
    if (size <= 0)
        return 0;
    // Halves round away from zero, so 1 of 200 bytes gives 1. The result is not capped: done above
    // size gives more than 100.
    return int(std::lround(100.0 * double(done) / double(size)));
}

QString TBackupRules::sizeInMegabytes(qint64 bytes)
{
    // 1572864 bytes are 1.5 and give "2 Mo"; anything under half a megabyte shows as "0 Mo".
    return QString::number(std::llround(double(bytes) / 1024.0 / 1024.0)) + QStringLiteral(" Mo");
}

QString TBackupRules::storedDate(const QDate& date)
{
    return text::FrenchDate::shortDate(date);
}

QDate TBackupRules::readStoredDate(const QString& text)
{
    // The text matches one separator at most, so the order of the two attempts does not change the
    // result.
    QDate date = readWithSeparator(text, QLatin1Char('/'));
    if (!date.isValid())
        date = readWithSeparator(text, QLatin1Char('.'));
    if (!date.isValid())
        throw text::TextError(QStringLiteral("'%1' n'est pas une date correcte").arg(text));
    return date;
}

bool TBackupRules::isOfferDue(const QString& backupAuto, int userNumber, const QString& backupDate,
                              const QDateTime& now)
{
    // Tested before the date is read, so a malformed BACKUP_DATE raises only for the user who
    // would get the offer.
    if (backupAuto != QString::number(userNumber))
        return false;
    if (backupDate.trimmed().isEmpty())
        return true;
    const QDate last = readStoredDate(backupDate);
    // Noon and after count as the next day, as the rounding of the moment to whole days gave.
    const QDate rounded = now.time().hour() >= 12 ? now.date().addDays(1) : now.date();
    // With a last backup on 1 March, 7 March at 11:00 gives 1 March, which is not after it; at
    // 12:00 the day rounds to 8 March, gives 2 March, and the offer is due.
    return rounded.addDays(-6) > last;
}
