#pragma once

#include "platform/scanner/ScanFrame.h"
#include "platform/scanner/ScanOption.h"

#include <sane/sane.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vz {

struct TSaneApi;

// One open scanner: its options by name, and the steps of a scan (Start, Parameters,
// Read until the end of each frame, Cancel). Closed when destroyed. Every failure of
// the scanner is an EScannerError naming the step.
class TSaneDevice {
public:
    TSaneDevice(const TSaneApi& api, const std::string& name);
    ~TSaneDevice();
    TSaneDevice(const TSaneDevice&) = delete;
    TSaneDevice& operator=(const TSaneDevice&) = delete;

    const std::string& Name() const { return name_; }

    bool HasOption(const std::string& name) const;
    // Sets an option from text: a word of a list, a number (whole for integer
    // options, decimal for fixed-point ones), "yes"/"no" for switches. Fails when the
    // option is unknown, inactive, read-only or the text does not fit it.
    void SetOption(const std::string& name, const std::string& value);
    // The option's value as text ("" for options without a value).
    std::string OptionText(const std::string& name) const;
    // What the scanner tells about the option now; none when it has no such option.
    std::optional<TScanOption> Option(const std::string& name) const;

    // Starts the next frame; false when the document feeder is empty.
    bool Start();
    TScanParameters Parameters() const;
    // Reads at most `size` bytes of the current frame into `buffer` and sets
    // `length` to their count; false at the end of the frame. A scan cancelled by the
    // scanner raises EScanCancelledError.
    bool Read(std::uint8_t* buffer, std::size_t size, std::size_t& length);
    // Ends the current scan (or a finished batch).
    void Cancel();

private:
    // Index and descriptor of the named option; EScannerError when unknown.
    int FindOption(const std::string& name, const SANE_Option_Descriptor** descriptor) const;

    const TSaneApi& api_;
    std::string name_;
    SANE_Handle handle_ = nullptr;
};

// The scan was cancelled (by the user or at the scanner).
class EScanCancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "The scan was cancelled"; }
};

} // namespace vz
