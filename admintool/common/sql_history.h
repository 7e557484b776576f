#pragma once
// The SQL history: every statement the SQL editor ran successfully outside a
// script, newest first, each entry a header line with the time, the database,
// the duration and the row count, then the statement's lines as run. Kept
// whole in memory and in WYN.shf (Windows-1252, CR LF); nothing is ever
// removed from it, so the file has no size limit.

#include "admintool/common/locale_format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace wyn {

class SqlHistory {
public:
    static constexpr const char* kFileName = "WYN.shf";

    // From the data folder's file when it exists, else from the one next to
    // the program; a file that cannot be read leaves the history empty.
    void load(const QString& dataPath, const QString& programFolder = {});
    // Writes the whole history; false when it cannot be written (the entries stay in memory).
    bool save(const QString& fileName) const;

    // Puts the entry at the top and returns its lines (header first), which an
    // open history window puts at the top of its own buffer.
    QStringList addEntry(const QString& statement, qint64 elapsedMilliseconds, qint64 rows, const QString& server,
                         const QString& databaseFile, const QDateTime& when = QDateTime::currentDateTime(),
                         const LocaleFormat& locale = LocaleFormat::system());

    // "[<date time> - \<server>\<file without its first colon> (<s> s / <rows> rows)]"
    static QString headerLine(const QDateTime& when, const QString& server, const QString& databaseFile, double seconds,
                              qint64 rows, const LocaleFormat& locale);
    // Transaction control typed by the user (SET TRANSACTION, COMMIT, ROLLBACK) is not recorded.
    static bool isRecordable(const QString& statement);

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

} // namespace wyn
