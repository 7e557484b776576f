// The result buffer's actions and the chunks a window receives.

#include "admintool/sql/result_buffer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace wyn {
namespace {

// QCoreApplication is created at most once per process and is not deleted here, so later calls
// find the existing instance and do nothing. Events queued for an object in the main thread are
// only handled once an application exists, which is why the threaded test calls this first.
void ensureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so all
    // three must outlast this call; as plain locals they would dangle after the return.
    static int argc = 1;
    static char name[] = "admintool_sql_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

TEST(ResultBuffer, ActionsChangeTheModel)
{
    TResultBuffer buffer;
    EXPECT_EQ(buffer.UpdateResult("first", TEditorUpdateAction::euaLine), 1);
    // UpdateResult returns the line count after the action. Both "\r\n" and "\n" split the text,
    // so three lines join the first one and the result is 4.
    EXPECT_EQ(buffer.UpdateResult("a\r\nb\nc", TEditorUpdateAction::euaLines), 4);
    EXPECT_EQ(buffer.UpdateResult("ignored", TEditorUpdateAction::euaNoDupLines), 4);
    EXPECT_EQ(buffer.UpdateResult({}, TEditorUpdateAction::euaNone), 4);
    // Line numbers start at 0: the model now holds "first", "a", "b" and "c", so number 2 is "b".
    EXPECT_EQ(buffer.line(2), "b");

    buffer.UpdateResult({}, TEditorUpdateAction::euaSetOKStart);
    EXPECT_EQ(buffer.gutterMark(4), TResultBuffer::kOkImage);
    buffer.UpdateResult(QVariantList{3, "boom", "select x"}, TEditorUpdateAction::euaSetFailStart);
    EXPECT_EQ(buffer.gutterMark(4), TResultBuffer::kFailImage);
    ASSERT_EQ(buffer.messages().size(), 1);
    EXPECT_EQ(buffer.messages()[0].imageIndex, TResultBuffer::kFailImage);
    EXPECT_EQ(buffer.messages()[0].number, 3);
    EXPECT_EQ(buffer.messages()[0].message, "boom");
    EXPECT_EQ(buffer.messages()[0].statement, "select x");
    EXPECT_EQ(buffer.messages()[0].info, "4");
    // Without the three values only the mark is set.
    buffer.UpdateResult("x", TEditorUpdateAction::euaSetFailStart);
    EXPECT_EQ(buffer.messages().size(), 1);

    buffer.UpdateResult("Executing statement #3", TEditorUpdateAction::euaStatus);
    EXPECT_EQ(buffer.captionSuffix(), " - [Executing statement #3]");

    buffer.UpdateResult("2", TEditorUpdateAction::euaGoto);
    EXPECT_EQ(buffer.caretLine(), 2);
    buffer.UpdateResult("two", TEditorUpdateAction::euaGoto);
    EXPECT_EQ(buffer.caretLine(), 2);
    // The bottom is the last zero-based line, 3 for four lines.
    buffer.UpdateResult({}, TEditorUpdateAction::euaGoBottom);
    EXPECT_EQ(buffer.caretLine(), 3);
    buffer.UpdateResult({}, TEditorUpdateAction::euaGoTop);
    EXPECT_EQ(buffer.caretLine(), 0);

    buffer.UpdateResult({}, TEditorUpdateAction::euaBeginUpdate);
    EXPECT_TRUE(buffer.updating());
    buffer.UpdateResult({}, TEditorUpdateAction::euaEndUpdate);
    EXPECT_FALSE(buffer.updating());

    buffer.UpdateResult({}, TEditorUpdateAction::euaClearMsg);
    EXPECT_FALSE(buffer.messagesVisible());
    EXPECT_EQ(buffer.UpdateResult({}, TEditorUpdateAction::euaClear), 0);
    EXPECT_TRUE(buffer.gutterMarks().isEmpty());
}

// A receiver living in the main thread, fed by a buffer on a worker thread.
class ChunkReceiver : public QObject {
public:
    void receive(const TResultChunks& chunks)
    {
        // The queued connection must bring the call into the receiver's own thread. That lets the
        // fields below go without a lock.
        EXPECT_EQ(QThread::currentThread(), thread());
        ++deliveries;
        for (const TResultChunk& chunk : chunks) {
            if (chunk.kind == TResultChunk::Kind::Lines) {
                // A lines chunk has to start where the previous one ended. With 100 lines
                // gathered, the next firstLine must be 100; a gap, a repeat or a swapped order
                // fails here.
                EXPECT_EQ(chunk.firstLine, lines.size());
                lines += chunk.lines;
                largestLineChunk = qMax(largestLineChunk, int(chunk.lines.size()));
            } else if (chunk.kind == TResultChunk::Kind::Mark) {
                marks.insert(chunk.firstLine, chunk.imageIndex);
            } else if (chunk.kind == TResultChunk::Kind::Status) {
                status = chunk.status;
            }
        }
    }
    QStringList lines;
    QHash<int, int> marks;
    QString status;
    int deliveries = 0;
    int largestLineChunk = 0;
};

TEST(ResultBuffer, PublishesQueuedChunksToAnotherThread)
{
    ensureApplication();
    ChunkReceiver receiver;
    QThread worker;
    auto* buffer = new TResultBuffer;
    buffer->moveToThread(&worker);
    QObject::connect(buffer, &TResultBuffer::chunksReady, &receiver, &ChunkReceiver::receive, Qt::QueuedConnection);
    // The buffer lives in the worker thread and must be destroyed there. Qt still handles deferred
    // deletes when a thread finishes, so no other delete is needed.
    QObject::connect(&worker, &QThread::finished, buffer, &QObject::deleteLater);
    worker.start();
    bool done = false;
    // The lambda runs on the worker because the buffer was moved there. Its reference to a local
    // stays valid, since the test waits for the worker before it returns.
    QMetaObject::invokeMethod(buffer, [buffer, &done] {
        buffer->UpdateResult({}, TEditorUpdateAction::euaSetOKStart);
        for (int index = 0; index < 2500; ++index)
            buffer->appendLine(QString::number(index));
        buffer->UpdateResult("Done", TEditorUpdateAction::euaStatus);
        buffer->flush();
        done = true;
    });
    QElapsedTimer bound;
    bound.start();
    // Queued chunks reach the receiver only while this thread handles events. The 20 second bound
    // turns a lost chunk into a failed check instead of a hang.
    while (receiver.lines.size() < 2500 && bound.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.quit();
    worker.wait();
    // The loop above stops at the 2500th line, but the status was set after it and may still be
    // queued.
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.lines.size(), 2500);
    EXPECT_EQ(receiver.lines.last(), "2499");
    EXPECT_EQ(receiver.marks.value(0), TResultBuffer::kOkImage);
    EXPECT_EQ(receiver.status, "Done");
    EXPECT_LE(receiver.largestLineChunk, TResultBuffer::kChunkLines);
    // The lines must arrive in several deliveries, not as one block after the run.
    EXPECT_GE(receiver.deliveries, 3);
}

TEST(ResultBuffer, UnfollowedBufferKeepsNoChunks)
{
    TResultBuffer buffer;
    for (int index = 0; index < 10; ++index)
        buffer.appendLine("x");
    // Nothing is connected to chunksReady here, yet the model stays complete. text() ends each
    // line with "\n", the last one too.
    buffer.flush();
    EXPECT_EQ(buffer.lineCount(), 10);
    EXPECT_EQ(buffer.text(), QString("x\n").repeated(10));
}

} // namespace
} // namespace wyn

namespace wyn {
namespace {

TEST(ResultBuffer, PendingChunksLeaveWhileTheBuffersThreadIsBlocked)
{
    TResultBuffer buffer;
    std::atomic_int received{0};
    // A direct connection runs the lambda in whichever thread emits, without an event loop. The
    // test thread only sleeps below, so the awaited chunk has to come from another thread, and the
    // counter is therefore atomic.
    QObject::connect(
        &buffer, &TResultBuffer::chunksReady, &buffer,
        [&](const TResultChunks& chunks) { received += int(chunks.size()); }, Qt::DirectConnection);
    // Hands out whatever is pending before the status is set, so that the wait below is for the
    // status chunk.
    buffer.flush();
    buffer.UpdateResult("Executing statement #1", TEditorUpdateAction::euaStatus);
    const int before = received.load();
    // Standing for a long server call: this thread does nothing for a while.
    QElapsedTimer waited;
    waited.start();
    while (received.load() == before && waited.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_GT(received.load(), before);
}

} // namespace
} // namespace wyn
