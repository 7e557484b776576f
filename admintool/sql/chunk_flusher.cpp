/*
 * Calls flushIfStale on the registered result buffers from one background thread, started by the
 * first add and joined at destruction. One mutex guards the list and the stop flag.
 */
#include "admintool/sql/chunk_flusher.h"

#include "admintool/sql/result_buffer.h"

#include <algorithm>
#include <chrono>

namespace wyn {

TChunkFlusher& TChunkFlusher::instance()
{
    static TChunkFlusher flusher;
    return flusher;
}

TChunkFlusher::~TChunkFlusher()
{
    {
        // Released before the join, since the loop needs the mutex to see the flag and finish.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TChunkFlusher::add(TResultBuffer* buffer)
{
    std::lock_guard lock(m_mutex);
    if (std::find(m_buffers.begin(), m_buffers.end(), buffer) == m_buffers.end())
        m_buffers.push_back(buffer);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
}

void TChunkFlusher::remove(TResultBuffer* buffer)
{
    std::lock_guard lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void TChunkFlusher::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // The wait frees the mutex, so add and remove get in between passes. Flushes run with it
        // held, so flushIfStale must not call either.
        m_wake.wait_for(lock, std::chrono::milliseconds(TResultBuffer::kChunkMilliseconds));
        for (TResultBuffer* buffer : m_buffers)
            buffer->flushIfStale();
    }
}

} // namespace wyn
