/*
 * Keeps the result page as one string plus the offsets where its lines start, and turns changes to
 * it into chunks for a window. A change is made in the model first and then handed to publish or
 * publishLine, which drop it when nothing is connected to chunksReady and otherwise queue it. The
 * queue goes out when enough lines or time have gathered, or through flush and flushIfStale. The
 * mutex covers only the queue, its line count and its timer; text, marks and messages are changed
 * without a lock, so they must stay on one thread.
 */
#include "admintool/sql/result_buffer.h"

#include "admintool/sql/chunk_flusher.h"

#include <QMetaMethod>
#include <QMutexLocker>

namespace wyn {

namespace {

// Queued delivery copies the chunks into the receiver's thread.
const int kRegistered = [] {
    qRegisterMetaType<TResultChunk>();
    qRegisterMetaType<TResultChunks>();
    return 0;
}();

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

TResultBuffer::TResultBuffer(QObject* parent) : QObject(parent)
{
    (void)kRegistered;
    // flushIfDue reads the elapsed time, which is undefined for a timer that was not started.
    m_sinceFlush.start();
}

TResultBuffer::~TResultBuffer()
{
    // The flag is set only where followed() calls add(), so a buffer that was never followed has
    // nothing to remove.
    if (m_registered)
        TChunkFlusher::instance().remove(this);
}

int TResultBuffer::UpdateResult(const QVariant& data, TEditorUpdateAction action)
{
    switch (action) {
    case TEditorUpdateAction::euaNone:
    case TEditorUpdateAction::euaNoDupLines: break;
    case TEditorUpdateAction::euaLine:
    case TEditorUpdateAction::euaLines: appendText(data.toString()); break;
    case TEditorUpdateAction::euaStatus: {
        m_status = data.toString();
        TResultChunk chunk;
        chunk.kind = TResultChunk::Kind::Status;
        chunk.status = m_status;
        publish(std::move(chunk));
        break;
    }
    case TEditorUpdateAction::euaClear: ClearBuffer(); break;
    case TEditorUpdateAction::euaGoto: {
        bool isNumber = false;
        const int line = data.toString().trimmed().toInt(&isNumber);
        // Text that is not a number leaves the caret alone and sends no chunk; a number is taken
        // as it is, without a check against the line count.
        if (!isNumber)
            break;
        m_caretLine = line;
        TResultChunk chunk;
        chunk.kind = TResultChunk::Kind::Caret;
        chunk.firstLine = line;
        publish(std::move(chunk));
        break;
    }
    case TEditorUpdateAction::euaGoBottom:
    case TEditorUpdateAction::euaGoTop: {
        m_caretLine = action == TEditorUpdateAction::euaGoTop ? 0 : qMax(0, lineCount() - 1);
        TResultChunk chunk;
        chunk.kind = TResultChunk::Kind::Caret;
        chunk.firstLine = m_caretLine;
        publish(std::move(chunk));
        break;
    }
    case TEditorUpdateAction::euaBeginUpdate:
    case TEditorUpdateAction::euaEndUpdate: {
        const bool begin = action == TEditorUpdateAction::euaBeginUpdate;
        m_updateDepth = qMax(0, m_updateDepth + (begin ? 1 : -1));
        TResultChunk chunk;
        chunk.kind = begin ? TResultChunk::Kind::BeginUpdate : TResultChunk::Kind::EndUpdate;
        publish(std::move(chunk));
        break;
    }
    // The mark goes on the line that the next append will create: with 5 lines (0 to 4) it is set
    // on 5, so it must come before the statement's own output.
    case TEditorUpdateAction::euaSetOKStart: AddGutterMark(lineCount(), kOkImage); break;
    case TEditorUpdateAction::euaSetFailStart: setFailStart(data); break;
    case TEditorUpdateAction::euaClearMsg: {
        m_messages.clear();
        TResultChunk chunk;
        chunk.kind = TResultChunk::Kind::ClearMessages;
        publish(std::move(chunk));
        break;
    }
    }
    return lineCount();
}

int TResultBuffer::appendLine(const QString& line)
{
    if (hasLineBreak(line))
        appendText(line);
    else
        appendOneLine(line);
    return lineCount();
}

// Splits at "\n", "\r" and "\r\n", the pair counting as one break. A closing break yields an empty
// last line: "a\r\nb\n" becomes "a", "b" and "". The loop runs one step past the end so that the
// piece after the last break is appended too.
void TResultBuffer::appendText(QStringView text)
{
    if (!hasLineBreak(text)) {
        appendOneLine(text);
        return;
    }
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && text.at(index) != u'\r' && text.at(index) != u'\n')
            continue;
        appendOneLine(text.mid(start, index - start));
        if (index + 1 < text.size() && text.at(index) == u'\r' && text.at(index + 1) == u'\n')
            ++index;
        start = index + 1;
    }
}

void TResultBuffer::appendOneLine(QStringView line)
{
    // The start is recorded before the text grows, and before publishLine, which takes lineCount()
    // - 1 as this line's index.
    m_lineStarts.push_back(m_text.size());
    m_text += line;
    m_text += u'\n';
    publishLine(line);
}

QString TResultBuffer::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype start = m_lineStarts[size_t(index)];
    const qsizetype end = size_t(index) + 1 < m_lineStarts.size() ? m_lineStarts[size_t(index) + 1] : m_text.size();
    return m_text.mid(start, end - start - 1);
}

QString TResultBuffer::text() const
{
    return m_text;
}

QString TResultBuffer::captionSuffix() const
{
    return m_status.isEmpty() ? QString() : QStringLiteral(" - [%1]").arg(m_status);
}

// Message rows and the status text survive this; rows are emptied by euaClearMsg alone.
void TResultBuffer::ClearBuffer()
{
    m_text.clear();
    m_lineStarts.clear();
    m_marks.clear();
    m_caretLine = 0;
    TResultChunk chunk;
    chunk.kind = TResultChunk::Kind::Clear;
    publish(std::move(chunk));
}

void TResultBuffer::AddGutterMark(int line, int imageIndex)
{
    m_marks.insert(line, imageIndex);
    TResultChunk chunk;
    chunk.kind = TResultChunk::Kind::Mark;
    chunk.firstLine = line;
    chunk.imageIndex = imageIndex;
    publish(std::move(chunk));
}

void TResultBuffer::AddMessage(int imageIndex, int number, const QString& message, const QString& details,
                               const QString& info)
{
    TResultMessage row{imageIndex, number, message, details, info};
    m_messages.append(row);
    TResultChunk chunk;
    chunk.kind = TResultChunk::Kind::Message;
    chunk.message = row;
    publish(std::move(chunk));
}

void TResultBuffer::setFailStart(const QVariant& data)
{
    const int nextLine = lineCount();
    AddGutterMark(nextLine, kFailImage);
    const QVariantList values = data.toList();
    // The list must hold exactly number, message and statement; with any other size the line gets
    // its mark but no message row.
    if (values.size() == 3)
        AddMessage(kFailImage, values[0].toInt(), values[1].toString(), values[2].toString(),
                   QString::number(nextLine));
}

// Enters the buffer with the flusher once, at the first change made while something is connected.
// Changes made before that are not queued, so a late follower receives only what comes afterwards.
bool TResultBuffer::followed()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&TResultBuffer::chunksReady);
    if (!isSignalConnected(signal))
        return false;
    if (!m_registered) {
        m_registered = true;
        TChunkFlusher::instance().add(this);
    }
    return true;
}

void TResultBuffer::publishLine(QStringView line)
{
    if (!followed())
        return;
    QMutexLocker lock(&m_pendingMutex);
    // Neighbouring lines share one chunk, whose firstLine fits because they are consecutive. A
    // mark or other chunk in between forces a new one, which keeps the order of changes.
    if (m_pending.isEmpty() || m_pending.last().kind != TResultChunk::Kind::Lines) {
        TResultChunk chunk;
        chunk.kind = TResultChunk::Kind::Lines;
        chunk.firstLine = lineCount() - 1;
        m_pending.append(std::move(chunk));
    }
    m_pending.last().lines.append(line.toString());
    ++m_pendingLines;
    flushIfDue();
}

void TResultBuffer::publish(TResultChunk chunk)
{
    if (!followed())
        return;
    QMutexLocker lock(&m_pendingMutex);
    m_pending.append(std::move(chunk));
    flushIfDue();
}

// Call with m_pendingMutex held. The mutex is not recursive, so calling flush() here would
// deadlock.
void TResultBuffer::flushIfDue()
{
    if (m_pendingLines >= kChunkLines || m_sinceFlush.elapsed() >= kChunkMilliseconds)
        sendPendingLocked();
}

void TResultBuffer::flush()
{
    QMutexLocker lock(&m_pendingMutex);
    sendPendingLocked();
}

void TResultBuffer::flushIfStale()
{
    QMutexLocker lock(&m_pendingMutex);
    if (m_sinceFlush.elapsed() >= kChunkMilliseconds)
        sendPendingLocked();
}

void TResultBuffer::sendPendingLocked()
{
    // Sent under the lock, so that chunks from the buffer's thread and from
    // the flusher arrive in the order they were made.
    m_sinceFlush.restart();
    if (m_pending.isEmpty())
        return;
    TResultChunks chunks;
    chunks.swap(m_pending);
    m_pendingLines = 0;
    // A slot that runs directly in this call must not append to or flush the buffer, since the
    // mutex is still held.
    emit chunksReady(chunks);
}

} // namespace wyn
