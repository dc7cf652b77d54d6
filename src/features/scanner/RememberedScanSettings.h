#pragma once

#include "platform/scanner/ScanSettings.h"

#include <string>

namespace vz {

class TSettings;

// The scan settings last chosen for the scanner of that name, kept in the settings
// section "Scanner\<name>" (one value per option, named as the option); empty when
// none were chosen yet.
TScanSettings RememberedScanSettings(const TSettings& settings, const std::string& scanner);

// Keeps `chosen` for the scanner, each value replacing the one kept before. A store that cannot
// be written loses them silently: the scan itself goes on.
void RememberScanSettings(TSettings& settings, const std::string& scanner,
                          const TScanSettings& chosen);

} // namespace vz
