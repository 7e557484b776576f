// The entry point of a fuzz target in a sanitized build (TAMRO_SANITIZE),
// where libFuzzer is not there to drive it: every file of the folders given
// (the seeds kept with the sources, the corpus scripts/fuzz.sh gathered) is
// passed to the target, then mutations of them, the same ones on every run,
// for TAMRO_FUZZ_REPLAY_SECONDS (10 by default). The sanitizers end the
// program on the first fault; the input it was running then stays in
// "<program>-crash-input" in the working folder, to be replayed alone
// (program FILE).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each input is written to the file before it runs: a sanitizer ends the
// process without running any handler of ours, and what the file holds then
// is the input that failed. A run that ends well removes it.
class CrashInput {
public:
    explicit CrashInput(std::string path) : m_path(std::move(path))
    {
        m_file = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    void hold(const Bytes& input) const
    {
        if (m_file < 0)
            return;
        if (::pwrite(m_file, input.data(), input.size(), 0) != ssize_t(input.size())
            || ::ftruncate(m_file, off_t(input.size())) != 0)
            std::perror(m_path.c_str());
    }
    void discard() const
    {
        if (m_file >= 0) {
            ::close(m_file);
            ::unlink(m_path.c_str());
        }
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_file = -1;
};

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A few of libFuzzer's simplest mutations: byte changes, insertions,
// erasures, copies of a part elsewhere, cuts.
Bytes mutated(Bytes input, std::mt19937& random)
{
    const int changes = 1 + int(random() % 4);
    for (int change = 0; change < changes; ++change) {
        const std::size_t size = input.size();
        const std::size_t at = size ? random() % size : 0;
        switch (random() % 6) {
        case 0:
            if (size)
                input[at] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (size)
                input[at] = std::uint8_t(random());
            break;
        case 2: input.insert(input.begin() + std::ptrdiff_t(at), std::uint8_t(random())); break;
        case 3:
            if (size)
                input.erase(input.begin() + std::ptrdiff_t(at),
                            input.begin() + std::ptrdiff_t(at + 1 + random() % std::min<std::size_t>(size - at, 16)));
            break;
        case 4:
            if (size) {
                const std::size_t from = random() % size;
                const std::size_t length = 1 + random() % std::min<std::size_t>(size - from, 64);
                const Bytes part(input.begin() + std::ptrdiff_t(from), input.begin() + std::ptrdiff_t(from + length));
                input.insert(input.begin() + std::ptrdiff_t(at), part.begin(), part.end());
            }
            break;
        default:
            if (size)
                input.resize(at);
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const CrashInput crash(std::filesystem::path(argv[0]).filename().string() + "-crash-input");
    std::fprintf(stderr, "fuzz replay: an input that fails stays in %s\n", crash.path().c_str());
    const auto run = [&crash](const Bytes& input) {
        crash.hold(input);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    };

    std::vector<Bytes> inputs{Bytes{}};
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path path(argv[index]);
        if (std::filesystem::is_regular_file(path)) {
            inputs.push_back(readFile(path));
        } else if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(readFile(entry.path()));
        }
    }
    for (const Bytes& input : inputs)
        run(input);

    const char* secondsText = std::getenv("TAMRO_FUZZ_REPLAY_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 10.0;
    std::mt19937 random(20241227u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long mutations = 0;
    while (std::chrono::steady_clock::now() < end) {
        run(mutated(inputs[random() % inputs.size()], random));
        ++mutations;
    }
    crash.discard();
    std::printf("fuzz replay: %zu inputs and %ld mutations passed\n", inputs.size(), mutations);
    return 0;
}
