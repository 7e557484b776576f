#pragma once
// The text model of the SQL editor's result page: its lines, the gutter marks
// of statements that ran (image 10) or failed (image 11), the message rows of
// failures, the status text and the caret. It belongs to the thread that runs
// the batch; a window follows it only through chunksReady, a queued signal
// sent at most every 50 ms or 1,000 lines (and by flush() at the end of a run),
// never by reading it or waiting on it. What waits while the buffer's thread
// is blocked in a server call is sent by the chunk flusher.

#include "admintool/sql/editor_update_action.h"
#include "admintool/sql/result_chunk.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace wyn {

class TResultBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr int kOkImage = 10;
    static constexpr int kFailImage = 11;
    static constexpr int kChunkLines = 1000;
    static constexpr int kChunkMilliseconds = 50;

    explicit TResultBuffer(QObject* parent = nullptr);
    ~TResultBuffer() override;

    // Performs the action and returns the number of lines afterwards.
    int UpdateResult(const QVariant& data, TEditorUpdateAction action);
    // The hot path of listings: one line, no variant.
    int appendLine(const QString& line);

    int lineCount() const { return int(m_lineStarts.size()); }
    QString line(int index) const;
    // All lines joined with "\n" (each line followed by one).
    QString text() const;
    // Characters held for the lines, for memory figures.
    qsizetype characterCount() const { return m_text.size(); }

    // Image of the mark on a line, 0 when none.
    int gutterMark(int line) const { return m_marks.value(line, 0); }
    const QHash<int, int>& gutterMarks() const { return m_marks; }
    const QList<TResultMessage>& messages() const { return m_messages; }
    bool messagesVisible() const { return !m_messages.isEmpty(); }
    QString status() const { return m_status; }
    // " - [status]" as the window's caption ends while a status is shown.
    QString captionSuffix() const;
    int caretLine() const { return m_caretLine; }
    bool updating() const { return m_updateDepth > 0; }

    void ClearBuffer();
    void AddGutterMark(int line, int imageIndex);
    void AddMessage(int imageIndex, int number, const QString& message, const QString& details, const QString& info);

    // Sends what is pending now (end of a run, before waiting for input).
    void flush();
    // Sends what has waited the chunk interval; called by the chunk flusher.
    void flushIfStale();

signals:
    void chunksReady(const wyn::TResultChunks& chunks);

private:
    void appendText(QStringView text);
    void appendOneLine(QStringView line);
    void setFailStart(const QVariant& data);
    void publish(TResultChunk chunk);
    void publishLine(QStringView line);
    void flushIfDue();
    void sendPendingLocked();
    bool followed();

    QString m_text; // every line followed by '\n'
    std::vector<qsizetype> m_lineStarts;
    QHash<int, int> m_marks;
    QList<TResultMessage> m_messages;
    QString m_status;
    int m_caretLine = 0;
    int m_updateDepth = 0;

    // The pending chunks are also sent by the chunk flusher's thread.
    QMutex m_pendingMutex;
    bool m_registered = false;
    TResultChunks m_pending;
    int m_pendingLines = 0;
    QElapsedTimer m_sinceFlush;
};

} // namespace wyn
