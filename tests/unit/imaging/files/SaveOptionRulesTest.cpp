/*
 * Tests the rules for save options: how an ADA choice is corrected, where the choice is stored
 * among the header bytes, the default options, and how a JPEG 2000 rate position becomes text.
 */
#include "imaging/files/SaveOptionRules.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// A TAdaChoice is model, codec and channel size, as the header offsets in the next test show.
TEST(SaveOptionRules, AdaChoicesAreCorrectedLikeTheDialogDoes) {
    const struct {
        const char* Name;
        TAdaChoice In, Out;
    } cases[] = {
        {"defaults stay", {6, 5, 8}, {6, 5, 8}},
        {"CMYK drops wide channels", {5, 2, 16}, {5, 2, 8}},
        {"RGB keeps wide channels", {3, 3, 32}, {3, 3, 32}},
        {"CMY keeps wide channels", {4, 2, 16}, {4, 2, 16}},
        {"the JPEG codec forces YCbCr", {3, 5, 8}, {6, 5, 8}},
        {"JPEG with RGB at 16 bits ends YCbCr at 8", {3, 5, 16}, {6, 5, 8}},
        {"grey scale with Huffman", {1, 3, 32}, {1, 3, 8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorrectAdaChoice(c.In), c.Out) << c.Name;
}

TEST(SaveOptionRules, AdaChoiceLivesInTheEntryHeaderBytes) {
    TSaveOptions options;
    SetAdaChoice(options, {7, 3, 16});
    EXPECT_EQ(options.AdaHeader[0], 3);   // codec
    EXPECT_EQ(options.AdaHeader[36], 7);  // model
    EXPECT_EQ(options.AdaHeader[44], 16); // channel size
    int nonZero = 0;
    // Only the three choice bytes may be nonzero; the rest of the header stays zero.
    for (std::uint8_t b : options.AdaHeader)
        nonZero += b != 0;
    EXPECT_EQ(nonZero, 3);
    EXPECT_EQ(AdaChoiceOf(options), (TAdaChoice{7, 3, 16}));
}

TEST(SaveOptionRules, DefaultsAreTheDialogsDefaults) {
    const TSaveOptions o = DefaultSaveOptions();
    EXPECT_FALSE(o.Preview);
    EXPECT_EQ(AdaChoiceOf(o), (TAdaChoice{6, 5, 8}));
    EXPECT_TRUE(o.AdaAlpha);
    EXPECT_EQ(o.JpegQuality, 90);
    EXPECT_FALSE(o.JpegProgressive);
    EXPECT_EQ(o.Jpeg2000Rate, "0.0756");
    EXPECT_EQ(o.TiffCompression, 5u);
    EXPECT_FALSE(o.TiffWithoutAlpha);
}

TEST(SaveOptionRules, Jpeg2000RateTextHasNoTrailingZeros) {
    const struct {
        int Position;
        const char* Text;
    } cases[] = {{756, "0.0756"}, {2100, "0.21"}, {21, "0.0021"}, {10000, "1"}, {12345, "1.2345"}};
    for (const auto& c : cases)
        EXPECT_EQ(Jpeg2000RateText(c.Position), c.Text) << c.Position;
}

} // namespace
} // namespace vz
