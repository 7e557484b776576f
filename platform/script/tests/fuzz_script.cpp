// libFuzzer target: random text through the compiler and, when it compiles,
// the interpreter. Nothing may crash, and the step and depth limits must stop
// every run.

#include "platform/script/engine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    static script::Unit unit(&script::Unit::system());
    script::Engine engine(&unit);
    engine.setStepLimit(20000);
    engine.setRecursionLimit(64);
    engine.setText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!engine.compile())
        return 0;
    try {
        engine.execute();
    } catch (const script::RuntimeError&) {}
    return 0;
}
