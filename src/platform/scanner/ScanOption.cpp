/*
 * Brings a value to one the scanner option accepts, and formats numbers as the option's text.
 * FitScanOption parses a number, then clamps it onto the range's steps, snaps it to the nearest
 * listed number, or keeps it, and passes the result through ScanNumberText. Text is matched
 * case-insensitively against the word list. A number that fails to parse, or a word that matches
 * nothing, yields the option's current Value.
 */
#include "platform/scanner/ScanOption.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <strings.h>

namespace vz {

namespace {

// Takes the number only when the whole text is consumed and is finite: "12abc", "", "inf" and
// "nan" all give nullopt, and from_chars also refuses leading blanks and a plus sign.
std::optional<double> ParseNumber(const std::string& text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(number))
        return std::nullopt;
    return number;
}

double FitToRange(const TScanOption& option, double number) {
    number = std::clamp(number, option.Minimum, option.Maximum);
    if (option.Step > 0) {
        // Steps are counted from Minimum, not from zero: with range 50..1200 and step 25, 63 gives
        // round(13/25) = 1 and so 75. The min keeps a last step that overshoots Maximum inside the
        // range.
        const double steps = std::round((number - option.Minimum) / option.Step);
        number = std::min(option.Minimum + steps * option.Step, option.Maximum);
    }
    return number;
}

double NearestOfList(const std::vector<double>& numbers, double number) {
    // Ties go to the earlier list element, since min_element keeps the first of equals; the list
    // must not be empty.
    return *std::min_element(numbers.begin(), numbers.end(), [number](double a, double b) {
        return std::fabs(a - number) < std::fabs(b - number);
    });
}

} // namespace

std::string ScanNumberText(const TScanOption& option, double number) {
    // The limits of the scanner's number types: a word, and 16.16 fixed point.
    if (option.Kind == TScanOption::TKind::Whole)
        return std::to_string(
            std::llround(std::clamp(number, double(INT32_MIN), double(INT32_MAX))));
    number = std::clamp(number, -32767.0, 32767.0);
    char text[64];
    const auto [end, error] = std::to_chars(
        text, text + sizeof text, std::round(number * 1e4) / 1e4, std::chars_format::fixed, 4);
    std::string result(text, error == std::errc() ? end : text);
    if (result.find('.') != std::string::npos) {
        // Strips the zeros that the fixed four-decimal format adds: 1.5 becomes "1.5000" and then
        // "1.5", while 2 becomes "2." and the dot goes too.
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.') result.pop_back();
    }
    // Rounding a tiny negative such as -0.00001 to four decimals leaves "-0".
    return result == "-0" ? "0" : result;
}

std::string FitScanOption(const TScanOption& option, const std::string& value) {
    if (option.IsNumber()) {
        const std::optional<double> number = ParseNumber(value);
        if (!number) return option.Value;
        if (option.HasRange) return ScanNumberText(option, FitToRange(option, *number));
        if (!option.Numbers.empty())
            return ScanNumberText(option, NearestOfList(option.Numbers, *number));
        return ScanNumberText(option, *number);
    }
    if (option.Kind == TScanOption::TKind::Text && !option.Words.empty()) {
        const auto word =
            std::find_if(option.Words.begin(), option.Words.end(), [&value](const std::string& w) {
                return strcasecmp(w.c_str(), value.c_str()) == 0;
            });
        return word != option.Words.end() ? *word : option.Value;
    }
    return value;
}

} // namespace vz
