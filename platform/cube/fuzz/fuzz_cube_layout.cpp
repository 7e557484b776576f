// Layout texts from other installations never crash the reader, and a text it
// refuses leaves the slice as it was.
#include "platform/cube/fuzz/layout_fuzz_cube.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static db::MemTable table;
    static cube::CubeData cubeData;
    static bool ready = false;
    if (!ready) {
        cube::fillLayoutFuzzTable(table);
        cubeData.load(table);
        ready = true;
    }
    cube::Slice slice(cubeData);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!cube::applyFuzzedLayout(slice, text))
        std::abort();
    return 0;
}
