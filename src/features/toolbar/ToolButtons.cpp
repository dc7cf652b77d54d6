/*
 * Loads and saves the two-list toolbar layout through TSettings under the toolbar key. Loading
 * empties both lists and gathers every form button in a temporary unplaced list. It then moves
 * buttons by stored name into Available, then into Current, in stored order; buttons named in
 * neither section stay placed nowhere. Saving writes both lists in a single ReplaceKey.
 */
#include "features/toolbar/ToolButtons.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ToolbarButtonSet.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"

namespace vz {

namespace {

const QString kAvailable = QString::fromLatin1(kToolbarAvailable);
const QString kCurrent = QString::fromLatin1(kToolbarCurrent);

// The stored names of one section in the order they were written.
void LoadSection(const TSettings& settings, const QString& section, TToolbarManager& from,
                 TToolbarManager& to) {
    // Value names are followed in the order the store returns them, and empty values are skipped.
    for (const QString& valueName : settings.ValueNames(section)) {
        const QString name = settings.ReadString(section, valueName, QString());
        if (name.isEmpty()) continue;
        // Selecting by name and then transferring appends the button to the target list.
        from.Select(name);
        from.TransferSelected(to);
    }
}

void AddSection(std::vector<TKeyStoreEntry>& entries, const QString& section,
                const TToolbarManager& list) {
    // Values are named 0 to Count-1 in list order, so a later load restores the same order.
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back({section, QString::number(i), list.Items(i)->objectName()});
}

} // namespace

TToolButtons::TToolButtons(TKeyStore store) : store_(std::move(store)) {}

void TToolButtons::ClearLists() {
    Available.Clear();
    Current.Clear();
}

void TToolButtons::LoadLayout(const TToolbarButtonSet& form) {
    ClearLists();
    const TSettings settings(store_, QString::fromLatin1(kToolbarKey));
    // Defaults apply only when both sections are missing. With one section present, buttons it
    // does not name stay unplaced.
    if (!settings.SectionExists(kAvailable) && !settings.SectionExists(kCurrent)) {
        ApplyDefaults(form);
        return;
    }
    // The temporary list has no parent control. It only holds buttons until they are taken.
    TToolbarManager unplaced(nullptr);
    unplaced.AddFormButtons(form);
    LoadSection(settings, kAvailable, unplaced, Available);
    LoadSection(settings, kCurrent, unplaced, Current);
    Available.Arrange();
    Current.Arrange();
}

void TToolButtons::SaveLayout() {
    // Written whole in one change, so a failure never leaves half a layout.
    std::vector<TKeyStoreEntry> entries;
    AddSection(entries, kAvailable, Available);
    AddSection(entries, kCurrent, Current);
    TSettings settings(store_, QString::fromLatin1(kToolbarKey));
    settings.ReplaceKey(entries);
}

void TToolButtons::ApplyDefaults(const TToolbarButtonSet& form) {
    // This does not empty the lists. LoadLayout and ShowDefaults both clear them before calling
    // it.
    Current.AddFormButtons(form);
    for (const char* name : {"BEffects", "BMail"}) {
        Current.Select(QString::fromLatin1(name));
        Current.TransferSelected(Available);
    }
    Available.Arrange();
    Current.Arrange();
}

} // namespace vz
