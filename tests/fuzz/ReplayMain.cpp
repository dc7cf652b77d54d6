// Runs a fuzz target's entry point once over every file of the corpus folders (or
// single files) named on the command line, so that a compiler without libFuzzer
// still checks every kept input. Exit code 1 when an argument names nothing or no
// input was found; a crash, an escaping exception or a single allocation above
// kAllocationLimit (as libFuzzer's -malloc_limit_mb) ends the program abnormally.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// No kept input is larger than a few KB; a reader that asks for more than this for
// one of them trusts a size the bytes cannot justify.
constexpr std::size_t kAllocationLimit = std::size_t(64) << 20;

} // namespace

// Replaced for this program only, so that a huge allocation fails the replay even
// where the machine could serve it.
void* operator new(std::size_t size) {
    if (size > kAllocationLimit) {
        std::fprintf(stderr, "one allocation of %zu bytes is above the replay limit of %zu\n", size,
                     kAllocationLimit);
        std::abort();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

namespace fs = std::filesystem;

// The files to replay in a fixed order, so that a failure repeats the same way.
bool CollectInputs(const fs::path& argument, std::vector<fs::path>& inputs) {
    if (fs::is_regular_file(argument)) {
        inputs.push_back(argument);
        return true;
    }
    if (!fs::is_directory(argument)) return false;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(argument))
        if (entry.is_regular_file()) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

std::vector<std::uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!CollectInputs(argv[i], inputs)) {
            std::cerr << argv[i] << ": no such file or folder\n";
            return 1;
        }
    }
    if (inputs.empty()) {
        std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER_OR_FILE...: no input to replay\n";
        return 1;
    }
    for (const fs::path& input : inputs) {
        // Named before it runs: a crash report then follows the name of its input.
        std::cout << "replaying " << input.string() << std::endl;
        const std::vector<std::uint8_t> bytes = ReadAll(input);
        if (LLVMFuzzerTestOneInput(bytes.data(), bytes.size()) != 0) {
            std::cerr << input.string() << ": the fuzz target refused the input\n";
            return 1;
        }
    }
    std::cout << inputs.size() << " inputs replayed\n";
    return 0;
}
