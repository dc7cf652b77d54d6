#pragma once

#include "platform/scanner/Twain.h"

namespace vz {

class TModification;

// Gives the Tuning Wizard's "Acquire" the scanner: each picture scanned becomes the
// wizard's source (TwainTwainAcquire); without the scanner library the wizard says
// "Twain is not installed.".
void InstallWizardScanner(TModification& wizard, const TTwain& twain = {});

} // namespace vz
