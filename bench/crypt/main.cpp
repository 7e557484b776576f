/*
 * Runs the cipher benchmark over 64 MB in seven rounds, or over 1 MB once in the small-size mode.
 */
#include "bench/common/quick_mode.h"
#include "crypt_benchmark.h"

int main()
{
    return CryptBenchmark(bench::sized<qint64>(64LL * 1024 * 1024, 1024 * 1024), bench::sized(7, 1)).run();
}
