#include "crypt_benchmark.h"

int main()
{
    return CryptBenchmark().run();
}
