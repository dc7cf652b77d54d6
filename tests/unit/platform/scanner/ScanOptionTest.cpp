/*
 * Checks FitScanOption, which turns a wanted value given as text into one the option accepts:
 * ranges clamp and snap to their step, number lists pick the nearest entry, word lists match
 * regardless of letter case, and text that cannot be read, or a word not listed, keeps the
 * option's current value. The helpers build one option of each kind.
 */
#include "platform/scanner/ScanOption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// A step of 0 puts no grid on the range, as the millimetre case keeping 12.25 shows.
TScanOption Range(TScanOption::TKind kind, double minimum, double maximum, double step,
                  const std::string& value) {
    TScanOption option;
    option.Name = "n";
    option.Kind = kind;
    option.Settable = true;
    option.HasRange = true;
    option.Minimum = minimum;
    option.Maximum = maximum;
    option.Step = step;
    option.Value = value;
    return option;
}

TScanOption NumberList(std::vector<double> numbers, const std::string& value) {
    TScanOption option;
    option.Kind = TScanOption::TKind::Whole;
    option.Numbers = std::move(numbers);
    option.Value = value;
    return option;
}

TScanOption WordList(std::vector<std::string> words, const std::string& value) {
    TScanOption option;
    option.Kind = TScanOption::TKind::Text;
    option.Words = std::move(words);
    option.Value = value;
    return option;
}

// With step 0.5, 3.3 lies 0.2 from 3.5 and 0.3 from 3.0, so 3.5; on 50, 75, 100, 125, 150 the
// value 130 is 5 from 125; in the list, 200 is 50 from 150 and 100 from 300.
TEST(FitScanOption, ValuesBecomeOnesTheOptionTakes) {
    using K = TScanOption::TKind;
    const TScanOption dpi = Range(K::Decimal, 1, 1200, 1, "0.000763");
    const TScanOption mm = Range(K::Decimal, 0, 215.9, 0, "215.9");
    const TScanOption halves = Range(K::Decimal, 0, 10, 0.5, "0");
    const TScanOption whole = Range(K::Whole, 50, 600, 25, "100");
    const TScanOption resolutions = NumberList({75, 150, 300, 600}, "150");
    const TScanOption modes = WordList({"Lineart", "Gray", "Color"}, "Gray");
    struct TCase {
        const char* what;
        const TScanOption& option;
        std::string value;
        std::string fitted;
    };
    const std::vector<TCase> cases = {
        {"inside the range", dpi, "254", "254"},
        {"above the range", dpi, "5000", "1200"},
        {"below the range", dpi, "0", "1"},
        {"the scanner's own value below its range", dpi, "0.000763", "1"},
        {"a negative number", mm, "-20", "0"},
        {"decimals kept", mm, "12.25", "12.25"},
        {"range's top with decimals", mm, "900", "215.9"},
        {"onto the steps", halves, "3.3", "3.5"},
        {"whole steps", whole, "130", "125"},
        {"whole top", whole, "1e9", "600"},
        {"whole number from decimals", whole, "74.9", "75"},
        {"not a number keeps the value", dpi, "lots", "0.000763"},
        {"empty keeps the value", whole, "", "100"},
        {"nearest of a list", resolutions, "200", "150"},
        {"above a list", resolutions, "2400", "600"},
        {"exactly of a list", resolutions, "300", "300"},
        {"word of the list", modes, "Color", "Color"},
        {"word in other letter case", modes, "color", "Color"},
        {"word not in the list keeps the value", modes, "Halftone", "Gray"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FitScanOption(c.option, c.value), c.fitted) << c.what;
}

} // namespace
} // namespace vz
