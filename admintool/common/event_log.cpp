/*
 * Keeps log records in the order they were added, mirrors them into a list box on request and
 * writes them out as text. The shorter overloads fill in the current time or an empty comment and
 * pass on to the one that takes a whole record, so storing and display each happen in one place.
 * The list box receives the text alone; type, time, comment and level stay in the log.
 */
#include "admintool/common/event_log.h"

#include "admintool/common/text_lines.h"
#include "admintool/common/wyn_error.h"

#include <QListWidget>

namespace wyn {

void TEventLog::Add(const TEventLogRecord& record)
{
    m_data.append(record);
}

void TEventLog::Add(const QDateTime& timestamp, TEventLogType type, const QString& text, const QString& comment,
                    quint32 level)
{
    Add(TEventLogRecord{timestamp, type, text, comment, level});
}

void TEventLog::Add(const QDateTime& timestamp, TEventLogType type, const QString& text, quint32 level)
{
    Add(timestamp, type, text, QString(), level);
}

void TEventLog::Add(TEventLogType type, const QString& text, quint32 level)
{
    Add(QDateTime::currentDateTime(), type, text, QString(), level);
}

void TEventLog::AddToListBox(QListWidget* listBox, const TEventLogRecord& record)
{
    // The record is logged before the list box is looked at, so a null list box still leaves a
    // complete log.
    Add(record);
    if (!listBox)
        return;
    listBox->addItem(record.Text);
    if (LiveScroll) {
        // The new item is the last one, so its row is the count less one.
        listBox->setCurrentRow(listBox->count() - 1);
        listBox->scrollToBottom();
    }
}

void TEventLog::AddToListBox(QListWidget* listBox, const QDateTime& timestamp, TEventLogType type, const QString& text,
                             const QString& comment, quint32 level)
{
    AddToListBox(listBox, TEventLogRecord{timestamp, type, text, comment, level});
}

void TEventLog::AddToListBox(QListWidget* listBox, const QDateTime& timestamp, TEventLogType type, const QString& text,
                             quint32 level)
{
    AddToListBox(listBox, timestamp, type, text, QString(), level);
}

void TEventLog::AddToListBox(QListWidget* listBox, TEventLogType type, const QString& text, quint32 level)
{
    AddToListBox(listBox, QDateTime::currentDateTime(), type, text, QString(), level);
}

void TEventLog::AddFromEventLog(const TEventLog& other)
{
    const QList<TEventLogRecord> copy = other.m_data; // the other log may be this one
    m_data += copy;
}

void TEventLog::AddFromEventLogToListbox(QListWidget* listBox, const TEventLog& other)
{
    // AddToListBox appends to this log, which would invalidate the loop's iterators if both logs
    // were the same. The copy is cheap, as QList shares its data until one side changes.
    const QList<TEventLogRecord> copy = other.m_data;
    for (const TEventLogRecord& record : copy)
        AddToListBox(listBox, record);
}

void TEventLog::Clear()
{
    m_data.clear();
}

TEventLogRecord TEventLog::GetEventLogRecord(int index) const
{
    // The result is a copy, so changing it does not change the log.
    return index >= 0 && index < m_data.size() ? m_data.at(index) : TEventLogRecord();
}

void TEventLog::SaveToFile(const QString& fileName, const LocaleFormat& locale) const
{
    QStringList lines;
    lines.reserve(m_data.size());
    // A record of level 2 gets six blanks between the colon's own blank and its text. Level is
    // widened before the multiplication so that the product is not cut to 32 bits on 64-bit
    // systems.
    for (const TEventLogRecord& record : m_data)
        lines.append(locale.formatDateTime(record.Timestamp) + QStringLiteral(": ")
                     + QString(qsizetype(record.Level) * 3, u' ') + record.Text);
    if (!TextLines::writeFile(fileName, lines))
        throw WynError(QStringLiteral("Cannot create file \"%1\".").arg(fileName));
}

} // namespace wyn
