// Layout texts and cube files from other installations never crash their
// readers, and a text or file they refuse leaves the slice as it was. An
// input that starts as a cube file goes to the cube reader.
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
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (bytes.startsWith(cube::CubeFile::marker())) {
        if (!cube::openFuzzedCube(bytes))
            std::abort();
        return 0;
    }
    cube::Slice slice(cubeData);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!cube::applyFuzzedLayout(slice, text))
        std::abort();
    return 0;
}
