#pragma once
// The in-memory log of typed, time-stamped, indented lines that the import
// wizard and the event watcher keep; a window mirrors the lines into a list
// box it draws itself and can save the log as text.

#include "admintool/common/locale_format.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QListWidget;

namespace wyn {

enum class TEventLogType {
    eltNone,
    eltInfo,
    eltWarn,
    eltError,
    eltData,
    eltAction,
    eltCustom,
    eltCustom1,
    eltCustom2,
    eltCustom3
};

struct TEventLogRecord {
    // The platform's day 0 (30 December 1899) in the empty record.
    QDateTime Timestamp = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    TEventLogType EventType = TEventLogType::eltNone;
    QString Text;
    // Kept with the line; neither shown by the log nor written to its file.
    QString Comment;
    quint32 Level = 0;

    bool operator==(const TEventLogRecord&) const = default;
};

class TEventLog {
public:
    bool LiveScroll = false;

    void Add(const TEventLogRecord& record);
    void Add(const QDateTime& timestamp, TEventLogType type, const QString& text, const QString& comment,
             quint32 level);
    void Add(const QDateTime& timestamp, TEventLogType type, const QString& text, quint32 level);
    void Add(TEventLogType type, const QString& text, quint32 level);

    // The same, and the line's text as a new item of the list box (selected
    // when LiveScroll is on, so that it scrolls into view).
    void AddToListBox(QListWidget* listBox, const TEventLogRecord& record);
    void AddToListBox(QListWidget* listBox, const QDateTime& timestamp, TEventLogType type, const QString& text,
                      const QString& comment, quint32 level);
    void AddToListBox(QListWidget* listBox, const QDateTime& timestamp, TEventLogType type, const QString& text,
                      quint32 level);
    void AddToListBox(QListWidget* listBox, TEventLogType type, const QString& text, quint32 level);

    void AddFromEventLog(const TEventLog& other);
    void AddFromEventLogToListbox(QListWidget* listBox, const TEventLog& other);

    void Clear();
    // The empty record for an index outside the log.
    TEventLogRecord GetEventLogRecord(int index) const;
    int RecordCount() const { return int(m_data.size()); }

    // "<date time>: <three blanks per level><text>" per line, CR LF,
    // Windows-1252, replacing the file. Raises WynError when it cannot be written.
    void SaveToFile(const QString& fileName, const LocaleFormat& locale = LocaleFormat::system()) const;

private:
    QList<TEventLogRecord> m_data;
};

} // namespace wyn
