// Replays the fuzz corpus of the own readers, the findings of earlier fuzzing runs
// among it, through the fuzz target's entry point: every file must be read or
// refused with an error, quickly and without a crash.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);

namespace {

TEST(OwnReadersReplayTest, EveryCorpusFileIsReadOrRefused) {
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("VZ_TEST_DATA")) / "fuzz" / "own-readers";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
