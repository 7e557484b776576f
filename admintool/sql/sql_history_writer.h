#pragma once
// The history sink of the tool: puts each entry at the top of the shared
// history store (passwords of user statements masked) and writes the file
// when a run ends, and every few seconds during a long run: rewriting a
// growing file for every one of thousands of statements would be quadratic.
// Editors on several threads may share one writer.

#include "admintool/common/locale_format.h"
#include "admintool/sql/history_sink.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace wyn {

class SqlHistory;

class TSqlHistoryWriter : public THistorySink {
public:
    static constexpr int kSaveIntervalMilliseconds = 5000;

    // server and databaseFile fill the entries' header lines.
    TSqlHistoryWriter(SqlHistory& history, const QString& fileName, const QString& server, const QString& databaseFile,
                      const LocaleFormat& locale = LocaleFormat::system());

    // An open history window puts each new entry (header first) at its top.
    void setEntryListener(std::function<void(const QStringList& entry)> listener);

    void UpdateHistory(const QString& AText, qint64 AET, qint64 AR) override;
    void runEnded() override;

    int saveCount() const { return m_saveCount; }

private:
    void saveLocked();

    SqlHistory& m_history;
    QString m_fileName;
    QString m_server;
    QString m_databaseFile;
    LocaleFormat m_locale;
    QMutex m_mutex;
    std::function<void(const QStringList&)> m_entryListener;
    QElapsedTimer m_sinceSave;
    bool m_dirty = false;
    int m_saveCount = 0;
};

} // namespace wyn
