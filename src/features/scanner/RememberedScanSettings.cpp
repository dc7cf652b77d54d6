/*
 * Reads and writes the scan settings remembered for each scanner in the settings store, one
 * section per scanner name. Reading keeps only the names in kScanSettingNames that exist in the
 * store, in that list's order.
 */
#include "features/scanner/RememberedScanSettings.h"

#include "settings/Settings.h"

namespace vz {

namespace {

// A key name cannot hold the store's separator.
QString Section(const std::string& scanner) {
    // Example: a scanner named "a\b" maps to section "Scanner\a/b", so its backslash cannot open a
    // deeper key.
    return QStringLiteral("Scanner\\") + QString::fromStdString(scanner).replace('\\', '/');
}

} // namespace

TScanSettings RememberedScanSettings(const TSettings& settings, const std::string& scanner) {
    const QString section = Section(scanner);
    TScanSettings remembered;
    for (const std::string& name : kScanSettingNames) {
        const QString option = QString::fromStdString(name);
        if (settings.ValueExists(section, option))
            remembered.emplace_back(name, settings.ReadString(section, option, {}).toStdString());
    }
    return remembered;
}

void RememberScanSettings(TSettings& settings, const std::string& scanner,
                          const TScanSettings& chosen) {
    const QString section = Section(scanner);
    // The try wraps the whole loop, so writing stops at the first store error; values written
    // before it stay.
    try {
        for (const auto& [name, value] : chosen)
            settings.WriteString(section, QString::fromStdString(name),
                                 QString::fromStdString(value));
    } catch (const EKeyStoreError&) {
    }
}

} // namespace vz
