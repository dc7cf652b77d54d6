/*
 * Wraps one open SANE scanner. Options are found by name. They are set from text and read back as
 * text, or described as a TScanOption with its range or lists. The scan steps Start, Parameters,
 * Read and Cancel map one to one onto the library calls. Failing statuses become EScannerError,
 * with a message built by TSaneApi::Describe. Every call goes through the TSaneApi reference, so
 * the library that owns it must outlive the device.
 */
#include "platform/scanner/SaneDevice.h"

#include "platform/scanner/SaneLibrary.h"
#include "platform/scanner/ScannerErrors.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace vz {

namespace {

// An option count beyond this is a broken driver, not a scanner.
constexpr int kMaxOptions = 10000;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The whole text must be one integer. For example, "12x" fails because from_chars stops at 'x'. An
// empty text fails, and so does a number out of range for SANE_Word.
SANE_Word WholeNumber(const std::string& name, const std::string& value) {
    SANE_Word number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || value.empty())
        throw EScannerError("The scanner option \"" + name + "\" takes a whole number, not \"" +
                            value + "\"");
    return number;
}

// Builds a SANE fixed-point word, which is the value times 2^SANE_FIXED_SCALE_SHIFT, rounded. For
// example, "1.5" becomes 1.5 * 65536 = 98304. The limit of 32768 keeps the scaled value inside a
// 32-bit word.
SANE_Word FixedNumber(const std::string& name, const std::string& value) {
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || value.empty() ||
        !std::isfinite(number) || std::fabs(number) >= 32768.0)
        throw EScannerError("The scanner option \"" + name + "\" takes a number, not \"" + value +
                            "\"");
    return SANE_Word(std::lround(number * (1 << SANE_FIXED_SCALE_SHIFT)));
}

// Case is ignored, so "YES", "True" and "1" all mean on.
SANE_Word Switch(const std::string& name, const std::string& value) {
    const std::string word = Lower(value);
    if (word == "yes" || word == "true" || word == "1") return SANE_TRUE;
    if (word == "no" || word == "false" || word == "0") return SANE_FALSE;
    throw EScannerError("The scanner option \"" + name + "\" takes yes or no, not \"" + value +
                        "\"");
}

} // namespace

TSaneDevice::TSaneDevice(const TSaneApi& api, const std::string& name) : api_(api), name_(name) {
    const SANE_Status status = api_.Open(name.c_str(), &handle_);
    // A good status with a null handle is also treated as a failure to open.
    if (status != SANE_STATUS_GOOD || !handle_)
        throw EScannerError(api_.Describe("The scanner " + name + " cannot be opened", status));
}

TSaneDevice::~TSaneDevice() {
    // Any scan still running is cancelled before the handle is closed.
    api_.Cancel(handle_);
    api_.Close(handle_);
}

int TSaneDevice::FindOption(const std::string& name,
                            const SANE_Option_Descriptor** descriptor) const {
    // Option 0 holds the number of options.
    SANE_Int count = 0;
    // If the count cannot be read, the search runs up to kMaxOptions and relies on a null
    // descriptor to stop it. The clamp also guards against a negative or huge count.
    if (api_.ControlOption(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        count = kMaxOptions;
    count = std::clamp(count, 0, kMaxOptions);
    // The search starts at 1 because option 0 is the count itself. The first option whose name
    // matches wins.
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = api_.GetOptionDescriptor(handle_, i);
        if (!d) break;
        if (d->name && name == d->name) {
            *descriptor = d;
            return i;
        }
    }
    throw EScannerError("The scanner has no option \"" + name + "\"");
}

bool TSaneDevice::HasOption(const std::string& name) const {
    // Any EScannerError from the search counts as the option being absent.
    try {
        const SANE_Option_Descriptor* d = nullptr;
        FindOption(name, &d);
        return true;
    } catch (const EScannerError&) {
        return false;
    }
}

void TSaneDevice::SetOption(const std::string& name, const std::string& value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = FindOption(name, &d);
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        throw EScannerError("The scanner option \"" + name + "\" cannot be set now");
    // A buffer of the option's own size; numbers of an array option all get the value.
    const std::size_t size = std::size_t(std::max<SANE_Int>(d->size, SANE_Int(sizeof(SANE_Word))));
    // The buffer is at least one word, plus one extra zeroed word. For example, d->size 10 gives
    // 10/4 + 1 = 3 words, which is 12 bytes.
    std::vector<SANE_Word> buffer(size / sizeof(SANE_Word) + 1, 0);
    void* data = buffer.data();
    switch (d->type) {
    case SANE_TYPE_BOOL:
        buffer[0] = Switch(name, value);
        break;
    case SANE_TYPE_INT:
        // Every word gets the value, so each element of an array option is set alike. For a single
        // value, the extra words are just spare.
        std::fill(buffer.begin(), buffer.end(), WholeNumber(name, value));
        break;
    case SANE_TYPE_FIXED:
        std::fill(buffer.begin(), buffer.end(), FixedNumber(name, value));
        break;
    case SANE_TYPE_STRING:
        // The text plus its terminating zero must fit in d->size. With size 8, "abcdefg" fits but
        // "abcdefgh" is rejected.
        if (value.size() + 1 > std::size_t(std::max<SANE_Int>(d->size, 0)))
            throw EScannerError("The value \"" + value +
                                "\" is too long for the scanner option \"" + name + "\"");
        std::memcpy(buffer.data(), value.c_str(), value.size() + 1);
        break;
    case SANE_TYPE_BUTTON:
        // A button takes no value, so it is pressed with a null data pointer.
        data = nullptr;
        break;
    default:
        throw EScannerError("The scanner option \"" + name + "\" cannot be set");
    }
    SANE_Int info = 0;
    const SANE_Status status =
        api_.ControlOption(handle_, index, SANE_ACTION_SET_VALUE, data, &info);
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(api_.Describe(
            "The scanner option \"" + name + "\" cannot be set to \"" + value + "\"", status));
}

std::string TSaneDevice::OptionText(const std::string& name) const {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = FindOption(name, &d);
    // Buttons, groups and inactive options read as an empty string instead of asking the driver.
    if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap))
        return {};
    const std::size_t size = std::size_t(std::max<SANE_Int>(d->size, SANE_Int(sizeof(SANE_Word))));
    std::vector<SANE_Word> buffer(size / sizeof(SANE_Word) + 1, 0);
    const SANE_Status status =
        api_.ControlOption(handle_, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(
            api_.Describe("The scanner option \"" + name + "\" cannot be read", status));
    switch (d->type) {
    case SANE_TYPE_BOOL:
        return buffer[0] ? "yes" : "no";
    case SANE_TYPE_INT:
        return std::to_string(buffer[0]);
    case SANE_TYPE_FIXED:
        // The word is divided by the fixed scale. For example, 98304 becomes "1.500000", since
        // std::to_string writes six decimals.
        return std::to_string(double(buffer[0]) / (1 << SANE_FIXED_SCALE_SHIFT));
    case SANE_TYPE_STRING: {
        // The buffer has a zero word beyond the option's size, so the text ends.
        const char* text = reinterpret_cast<const char*>(buffer.data());
        // strnlen is bounded by the option's size, and the extra zero word ends the text even when
        // the driver fills every byte.
        return std::string(text, strnlen(text, size));
    }
    default:
        return {};
    }
}

std::optional<TScanOption> TSaneDevice::Option(const std::string& name) const {
    const SANE_Option_Descriptor* d = nullptr;
    try {
        // Only the lookup failure turns into nullopt. A failure while reading the value later
        // still throws.
        FindOption(name, &d);
    } catch (const EScannerError&) {
        return std::nullopt;
    }
    TScanOption option;
    option.Name = name;
    option.Title = d->title ? d->title : name;
    option.Unit = int(d->unit);
    option.Settable = SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
    // Fixed-point bounds, steps and list words are turned back into plain numbers. Integers keep a
    // scale of 1.
    const double scale = d->type == SANE_TYPE_FIXED ? 1.0 / (1 << SANE_FIXED_SCALE_SHIFT) : 1.0;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        option.Kind = TScanOption::TKind::Switch;
        break;
    case SANE_TYPE_INT:
        option.Kind = TScanOption::TKind::Whole;
        break;
    case SANE_TYPE_FIXED:
        option.Kind = TScanOption::TKind::Decimal;
        break;
    case SANE_TYPE_STRING:
        option.Kind = TScanOption::TKind::Text;
        break;
    default:
        option.Kind = TScanOption::TKind::Other;
        break;
    }
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range && option.IsNumber()) {
        option.HasRange = true;
        option.Minimum = d->constraint.range->min * scale;
        // The maximum is raised to at least the minimum, and a negative quantisation step becomes
        // 0.
        option.Maximum = std::max(d->constraint.range->max * scale, option.Minimum);
        option.Step = std::max(d->constraint.range->quant * scale, 0.0);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
               option.IsNumber()) {
        // The first word is the count of those that follow.
        const SANE_Word count = std::clamp(d->constraint.word_list[0], 0, kMaxOptions);
        for (SANE_Word i = 1; i <= count; ++i)
            option.Numbers.push_back(d->constraint.word_list[i] * scale);
    } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list &&
               option.Kind == TScanOption::TKind::Text) {
        // The string list ends at a null entry, and the loop also stops after kMaxOptions words.
        for (int i = 0; i < kMaxOptions && d->constraint.string_list[i]; ++i)
            option.Words.emplace_back(d->constraint.string_list[i]);
    }
    // OptionText looks the option up a second time, then reads its current value.
    option.Value = OptionText(name);
    return option;
}

bool TSaneDevice::Start() {
    const SANE_Status status = api_.Start(handle_);
    // An empty feeder is not an error: it is reported as false so a batch can end cleanly.
    if (status == SANE_STATUS_NO_DOCS) return false;
    if (status == SANE_STATUS_CANCELLED) throw EScanCancelledError();
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(api_.Describe("The scanner " + name_ + " cannot start", status));
    return true;
}

TScanParameters TSaneDevice::Parameters() const {
    SANE_Parameters p{};
    const SANE_Status status = api_.GetParameters(handle_, &p);
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(api_.Describe("The scanner's picture size is unknown", status));
    // The fields are set in the declaration order of TScanParameters.
    return {int(p.format),     p.last_frame != 0, p.bytes_per_line,
            p.pixels_per_line, p.lines,           p.depth};
}

bool TSaneDevice::Read(std::uint8_t* buffer, std::size_t size, std::size_t& length) {
    // SANE_Read takes an int-sized count, so requests larger than INT_MAX are cut down to INT_MAX.
    const SANE_Int wanted = SANE_Int(std::min<std::size_t>(size, INT_MAX));
    SANE_Int got = 0;
    // length starts at 0, so it is still 0 when Read returns false at the end of the frame or
    // throws.
    length = 0;
    const SANE_Status status = api_.Read(handle_, buffer, wanted, &got);
    if (status == SANE_STATUS_EOF) return false;
    if (status == SANE_STATUS_CANCELLED) throw EScanCancelledError();
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(api_.Describe("Reading from the scanner failed", status));
    // A count below 0 or above the size asked for is rejected before it can be used as a length.
    if (got < 0 || got > wanted)
        throw EScannerError("The scanner returned more data than was asked for");
    length = std::size_t(got);
    return true;
}

void TSaneDevice::Cancel() {
    api_.Cancel(handle_);
}

} // namespace vz
