#pragma once
// libcurl read and write callbacks over a QIODevice (a local file or a memory
// buffer). Internal to platform/net.

#include <cstddef>

class QIODevice;

namespace net {

class LocalFileStream {
public:
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* device);
    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* device);
};

} // namespace net
