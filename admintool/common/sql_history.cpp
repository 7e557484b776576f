/*
 * Keeps the history as one flat list of lines, in which an entry is simply its header followed by
 * its statement. Adding an entry changes memory only and does not test the statement, so the
 * caller asks isRecordable() before and calls save() after.
 */
#include "admintool/common/sql_history.h"

#include "admintool/common/message_format.h"
#include "admintool/common/sql_text_scanner.h"
#include "admintool/common/text_lines.h"

#include <QDir>
#include <QFileInfo>

namespace wyn {

void SqlHistory::load(const QString& dataPath, const QString& programFolder)
{
    m_lines.clear();
    QString fileName = QDir(dataPath).filePath(QString::fromLatin1(kFileName));
    // The second folder is tried only when the first file does not exist; a first file that exists
    // but cannot be read does not lead there.
    if (!QFileInfo::exists(fileName) && !programFolder.isEmpty())
        fileName = QDir(programFolder).filePath(QString::fromLatin1(kFileName));
    QStringList lines;
    if (TextLines::readFile(fileName, lines))
        m_lines = lines;
}

bool SqlHistory::save(const QString& fileName) const
{
    // The user's statements are the user's alone.
    return TextLines::writeUserOnlyFile(fileName, m_lines);
}

QString SqlHistory::headerLine(const QDateTime& when, const QString& server, const QString& databaseFile,
                               double seconds, qint64 rows, const LocaleFormat& locale)
{
    // "C:\data\a.fdb" becomes "C\data\a.fdb"; a later colon stays.
    QString file = databaseFile;
    const qsizetype colon = file.indexOf(u':');
    if (colon >= 0)
        file.remove(colon, 1);
    return MessageFormat::format(QStringLiteral("[%s - \\%s\\%s (%1.1f s / %d rows)]"),
                                 {locale.formatDateTime(when), server, file, seconds, rows}, locale);
}

QStringList SqlHistory::addEntry(const QString& statement, qint64 elapsedMilliseconds, qint64 rows,
                                 const QString& server, const QString& databaseFile, const QDateTime& when,
                                 const LocaleFormat& locale)
{
    QStringList entry = TextLines::split(statement);
    // Milliseconds become seconds: 1234 gives 1.234, shown as "1.2 s".
    entry.prepend(headerLine(when, server, databaseFile, double(elapsedMilliseconds) / 1000.0, rows, locale));
    // QList keeps room in front of its items, so prepending line by line
    // costs the entry's own lines, not a copy of the whole history.
    for (auto line = entry.crbegin(); line != entry.crend(); ++line)
        m_lines.prepend(*line);
    return entry;
}

bool SqlHistory::isRecordable(const QString& statement)
{
    const SqlTextScanner scanner(statement);
    const qsizetype first = scanner.firstCode();
    if (first < 0)
        return false;
    for (const QString& keyword :
         {QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK")}) {
        // A keyword counts only where the code starts, so one found further on does not exclude
        // the statement.
        if (scanner.find(keyword, first).position == first)
            return false;
    }
    return true;
}

} // namespace wyn
