#pragma once
// Enciphers and deciphers a 64 MB file with the stored-file mode and prints the
// rates next to Crypto++'s own CAST-256 CBC over the same bytes in memory, the
// ceiling for a serial CBC. The file mode should reach 0.9 of it. Each round
// times both side by side, so a busy machine slows both alike; the ratio shown
// is the median of the rounds' ratios.

#include <QByteArray>
#include <QString>

#include <functional>

class CryptBenchmark {
public:
    explicit CryptBenchmark(qint64 sizeBytes = 64LL * 1024 * 1024, int rounds = 7);
    int run(); // the process exit code

private:
    static double secondsFor(const std::function<void()>& work);
    double megabytesPerSecond(double seconds) const;

    qint64 m_size;
    int m_rounds;
};
