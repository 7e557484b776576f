#pragma once
// The rules of the online backup that depend on nothing but their inputs: the
// names of the database copy and of the archive, the database's path as the
// server sees it, which of the server's files the next upload retires, the
// transfer's percentage and the sizes of the consultation list, and when the
// weekly backup is offered at start-up, with the stored form of its date.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TBackupRules {
public:
    // "Tamro_Backup_<identifier>": the start of every backup file of the installation.
    static QString filePrefix(const QString& installationId);
    // "Tamro_Backup_<identifier>.zip".
    static QString archiveName(const QString& installationId);
    // The database file's name with its first "DBBrelac.fdb" made "DBBrelac-Backup.fdb";
    // any other name stays as it is. A path keeps only its last part.
    static QString databaseCopyName(const QString& databasePath);
    // The connection's database name without the server's name and the ":"
    // after it (the name compared without regard to case); any other host
    // prefix ("127.0.0.1/3050:", "localhost:") goes too, since the server's
    // services manager reads the path as the server itself sees it.
    static QString databasePathOnServer(const QString& databaseName, const QString& serverName);
    // Whether this computer is the database server: host names do not
    // depend on case, and the computer's name is given in upper case.
    static bool sameMachine(const QString& computerName, const QString& serverName);

    // The files of the server's listing, in its order, that an upload numbered
    // sequence deletes: "<fileName>.<n>" with n < sequence - 3, so that the
    // three before it stay. The first other name that starts with fileName
    // (no number after the ".") ends the pruning, as a failed reading did.
    static QStringList filesToPrune(const QStringList& listed, const QString& fileName, int sequence);

    // 100 * done / size, rounded to the nearest whole number; 0 for an empty file.
    static int transferPercentage(qint64 done, qint64 size);
    // size / 1024 / 1024 rounded, then " Mo".
    static QString sizeInMegabytes(qint64 bytes);

    // BACKUP_DATE is written dd/mm/yyyy (what the French workstations wrote)
    // and read in that form or dd.mm.yyyy; raises text::TextError on any other.
    static QString storedDate(const QDate& date);
    static QDate readStoredDate(const QString& text);

    // The start-up offer: BACKUP_AUTO names this user, and the current moment
    // rounded to the nearest whole day, less six days, is after BACKUP_DATE.
    // An empty BACKUP_DATE (no backup yet) is due; one that is no date raises
    // text::TextError.
    static bool isOfferDue(const QString& backupAuto, int userNumber, const QString& backupDate, const QDateTime& now);
};
