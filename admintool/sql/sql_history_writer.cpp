/*
 * Masks each executed statement, adds it to the shared history store and passes the new entry to
 * the listener. One mutex covers the store access, the listener and the save state, so calls from
 * several threads run one after another. UpdateHistory saves once the interval has passed;
 * runEnded saves what is left.
 */
#include "admintool/sql/sql_history_writer.h"

#include "admintool/common/sql_history.h"
#include "admintool/sql/password_masker.h"

#include <QMutexLocker>

namespace wyn {

TSqlHistoryWriter::TSqlHistoryWriter(SqlHistory& history, const QString& fileName, const QString& server,
                                     const QString& databaseFile, const LocaleFormat& locale)
    : m_history(history),
      m_fileName(fileName),
      m_server(server),
      m_databaseFile(databaseFile),
      m_locale(locale)
{
    // An elapsed time may only be asked of a started timer, and UpdateHistory asks at its first
    // call.
    m_sinceSave.start();
}

void TSqlHistoryWriter::setEntryListener(std::function<void(const QStringList& entry)> listener)
{
    QMutexLocker lock(&m_mutex);
    m_entryListener = std::move(listener);
}

void TSqlHistoryWriter::UpdateHistory(const QString& AText, qint64 AET, qint64 AR)
{
    QMutexLocker lock(&m_mutex);
    const QStringList entry = m_history.addEntry(PasswordMasker::mask(AText), AET, AR, m_server, m_databaseFile,
                                                 QDateTime::currentDateTime(), m_locale);
    // Runs with the mutex held: a listener that calls a locking method of this writer would
    // deadlock, as QMutex is not recursive.
    if (m_entryListener)
        m_entryListener(entry);
    m_dirty = true;
    if (m_sinceSave.elapsed() >= kSaveIntervalMilliseconds)
        saveLocked();
}

void TSqlHistoryWriter::runEnded()
{
    QMutexLocker lock(&m_mutex);
    if (m_dirty)
        saveLocked();
}

void TSqlHistoryWriter::saveLocked()
{
    // A file that cannot be written is ignored; the entries stay in memory.
    if (!m_fileName.isEmpty())
        m_history.save(m_fileName);
    m_dirty = false;
    ++m_saveCount;
    m_sinceSave.restart();
}

} // namespace wyn
