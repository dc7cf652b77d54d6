#pragma once

#include "platform/scanner/ScanOption.h"

#include <string>
#include <utility>
#include <vector>

namespace vz {

class TSaneDevice;

// The scanner options the user chooses before a scan, in the order they are set on
// the scanner: the mode first (it may change what the others take), the scan area's
// corners in the scanner's unit, then the resolution.
inline const std::vector<std::string> kScanSettingNames = {"mode", "tl-x", "tl-y",
                                                           "br-x", "br-y", "resolution"};

// Option names with their values as text, in kScanSettingNames order.
using TScanSettings = std::vector<std::pair<std::string, std::string>>;

// The options of kScanSettingNames the scanner has and lets be set now, in order.
std::vector<TScanOption> ScanSettingOptions(const TSaneDevice& device);

// One value for each of `options`: the one `wanted` names fitted to the option
// (FitScanOption), else the option's current value fitted the same way (a scanner
// may report a value its own range refuses), so a value remembered from an earlier
// scan never goes beyond what the scanner takes now.
TScanSettings FitScanSettings(const std::vector<TScanOption>& options, const TScanSettings& wanted);

// Sets `settings` on the scanner in order, each fitted again to the option as the
// scanner tells it at that moment (an earlier setting may have changed its range);
// options the scanner lacks or does not let be set now are passed over.
void ApplyScanSettings(TSaneDevice& device, const TScanSettings& settings);

} // namespace vz
