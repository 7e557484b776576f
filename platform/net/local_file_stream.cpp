/*
 * Lets libcurl store received data in an open QIODevice, or take the data to send from one, with
 * the device passed as the callback's user pointer.
 */
#include "platform/net/local_file_stream.h"

#include <QIODevice>

#include <curl/curl.h>

namespace net {

std::size_t LocalFileStream::write(char* data, std::size_t size, std::size_t count, void* device)
{
    const auto bytes = static_cast<qint64>(size * count);
    // A short count makes libcurl stop with a write error.
    return static_cast<QIODevice*>(device)->write(data, bytes) == bytes ? size * count : 0;
}

std::size_t LocalFileStream::read(char* buffer, std::size_t size, std::size_t count, void* device)
{
    const qint64 got = static_cast<QIODevice*>(device)->read(buffer, static_cast<qint64>(size * count));
    // Returning 0 means the end of the data to libcurl, so a read error needs the abort code.
    return got < 0 ? CURL_READFUNC_ABORT : static_cast<std::size_t>(got);
}

} // namespace net
