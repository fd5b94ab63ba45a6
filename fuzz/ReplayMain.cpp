// The main of a fuzz target in the normal build: it runs the target's entry point once on each file
// named, and on each file under each folder named (the target's corpus), as libFuzzer does with
// inputs handed to it without fuzzing. A target that stops building, or an input of its corpus that
// makes it fail, then shows in the tests without the clang fuzzing build.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The files named by `path`, in name order so that a run is the same every time.
std::vector<fs::path> InputsOf(const fs::path& path, std::error_code& error)
{
    std::vector<fs::path> inputs;
    if (!fs::is_directory(path, error)) {
        if (!error)
            inputs.push_back(path);
        return inputs;
    }
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            inputs.push_back(it->path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::optional<std::string> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (in.bad() || !in.eof())
        return std::nullopt;
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::vector<fs::path> inputs = InputsOf(argv[i], error);
        if (error || inputs.empty()) {
            std::fprintf(stderr, "%s: no inputs (%s)\n", argv[i], error ? error.message().c_str() : "empty folder");
            return 1;
        }
        for (const fs::path& input : inputs) {
            const std::optional<std::string> bytes = ReadAll(input);
            if (!bytes) {
                std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
                return 1;
            }
            // Named before it runs: a failing input ends the program.
            std::fprintf(stderr, "replay %s (%zu bytes)\n", input.c_str(), bytes->size());
            std::fflush(stderr);
            // A buffer of exactly the input's size, so that a sanitized build catches a read past it.
            const auto copy = std::make_unique<uint8_t[]>(bytes->size());
            std::memcpy(copy.get(), bytes->data(), bytes->size());
            LLVMFuzzerTestOneInput(copy.get(), bytes->size());
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed\n", replayed);
    return 0;
}
