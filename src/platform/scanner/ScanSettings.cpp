/*
 * Picks the scanner's settable scan options, fits remembered values to them and sets them back on
 * the device. Options come from the device in kScanSettingNames order. FitScanSettings yields one
 * name/value pair per option in that same order, and ApplyScanSettings re-reads each option just
 * before setting it.
 */
#include "platform/scanner/ScanSettings.h"

#include "platform/scanner/SaneDevice.h"

#include <algorithm>
#include <optional>

namespace vz {

namespace {

// Linear search by name: the first pair wins when a name repeats, and nullptr means the name is
// absent.
const std::string* Find(const TScanSettings& settings, const std::string& name) {
    const auto found = std::find_if(settings.begin(), settings.end(),
                                    [&name](const auto& entry) { return entry.first == name; });
    return found != settings.end() ? &found->second : nullptr;
}

} // namespace

std::vector<TScanOption> ScanSettingOptions(const TSaneDevice& device) {
    std::vector<TScanOption> options;
    for (const std::string& name : kScanSettingNames) {
        std::optional<TScanOption> option = device.Option(name);
        // Other-kind options are left out; FitScanOption would pass any text for them through
        // unchanged.
        if (option && option->Settable && option->Kind != TScanOption::TKind::Other)
            options.push_back(std::move(*option));
    }
    return options;
}

TScanSettings FitScanSettings(const std::vector<TScanOption>& options,
                              const TScanSettings& wanted) {
    TScanSettings settings;
    for (const TScanOption& option : options) {
        const std::string* value = Find(wanted, option.Name);
        // Names in wanted that match no option are dropped.
        settings.emplace_back(option.Name, FitScanOption(option, value ? *value : option.Value));
    }
    return settings;
}

void ApplyScanSettings(TSaneDevice& device, const TScanSettings& settings) {
    for (const auto& [name, value] : settings) {
        const std::optional<TScanOption> option = device.Option(name);
        if (!option || !option->Settable) continue;
        device.SetOption(name, FitScanOption(*option, value));
    }
}

} // namespace vz
