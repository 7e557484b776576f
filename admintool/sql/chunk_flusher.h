#pragma once
// Sends the pending chunks of followed result buffers that have waited 50 ms,
// from a small thread of its own: while a long statement runs, the buffer's
// own thread is blocked in the server call and cannot send the status and
// lines written just before it.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace wyn {

class TResultBuffer;

class TChunkFlusher {
public:
    static TChunkFlusher& instance();

    void add(TResultBuffer* buffer);
    // Returns once no flush of the buffer is in progress.
    void remove(TResultBuffer* buffer);

private:
    TChunkFlusher() = default;
    ~TChunkFlusher();
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<TResultBuffer*> m_buffers;
    std::thread m_thread;
    bool m_stopping = false;
};

} // namespace wyn
