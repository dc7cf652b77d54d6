// Replays the inputs that once made the ADA reader fail (tests/data/ada-fuzz) through
// the fuzzing entry: each must now end cleanly.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(AdaFuzzReplay, EveryKeptInputEndsCleanly) {
    const char* root = std::getenv("VZ_TEST_DATA");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder = std::filesystem::path(root) / "ada-fuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        any = true;
    }
    EXPECT_TRUE(any);
}
