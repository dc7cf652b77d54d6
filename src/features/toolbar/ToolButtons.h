#pragma once

#include "features/toolbar/ToolbarManager.h"
#include "platform/KeyStore.h"

namespace vz {

class TToolbarButtonSet;

// The toolbar layout: Available (buttons not on the toolbar) and Current (the
// toolbar's buttons in display order), loaded from and saved to the "Toolbar" key of
// the program's settings: sections "Available" and "Current", each with the button
// names as values "0", "1", ... in list order. Without either section the default
// layout applies: every button but BEffects and BMail on the toolbar.
class TToolButtons {
public:
    // On the user's key store unless another is given.
    explicit TToolButtons(TKeyStore store = TKeyStore());

    TToolbarManager Available;
    TToolbarManager Current;

    // Empties both lists; the buttons stay where they are.
    void ClearLists();
    // Distributes the form's buttons over the two lists as stored and arranges both.
    // A stored name that is not one of the form's buttons, or one named a second
    // time, raises EToolbarError and stops the loading there: the buttons moved
    // before it stay on their strip where they stood, the others are placed nowhere.
    void LoadLayout(const TToolbarButtonSet& form);
    // Replaces the stored layout by the two lists (EKeyStoreError when the store
    // cannot be written).
    void SaveLayout();
    // The form's buttons on Current, BEffects and BMail moved to Available; both
    // arranged.
    void ApplyDefaults(const TToolbarButtonSet& form);

private:
    TKeyStore store_;
};

} // namespace vz
