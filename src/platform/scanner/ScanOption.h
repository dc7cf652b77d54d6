#pragma once

#include <string>
#include <vector>

namespace vz {

// What a scanner tells about one of its options at one moment: its kind, unit, the
// values it takes and its value, numbers in the option's own unit (fixed-point ones
// as decimals). A number option takes either a range (`Minimum`..`Maximum` in steps
// of `Step`, 0 for any), a list (`Numbers`) or anything; a text option a list
// (`Words`) or any text.
struct TScanOption {
    enum class TKind { Switch, Whole, Decimal, Text, Other };

    std::string Name;
    std::string Title;
    TKind Kind = TKind::Other;
    int Unit = 0;          // SANE_UNIT_*
    bool Settable = false; // active and settable by software
    bool HasRange = false;
    double Minimum = 0;
    double Maximum = 0;
    double Step = 0;
    std::vector<double> Numbers;
    std::vector<std::string> Words;
    std::string Value; // as TSaneDevice::OptionText gives it

    bool IsNumber() const { return Kind == TKind::Whole || Kind == TKind::Decimal; }
};

// `value` made one the option takes: a number clamped into the range (onto its
// steps) or the nearest number of the list, a word of the list (letter case as the
// list has it). Text the option cannot take gives its current value.
std::string FitScanOption(const TScanOption& option, const std::string& value);

// A number as the option's text: whole for whole-number options, else up to four
// decimals without trailing zeros.
std::string ScanNumberText(const TScanOption& option, double number);

} // namespace vz
