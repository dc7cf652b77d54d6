#pragma once

#include "features/scanner/ScannerAcquisition.h"

namespace vz {

class TTuningWizard;

// Gives the Tuning Wizard's "Acquire" the scanner: each picture scanned becomes the
// wizard's source (TakeScannedImage); without the scanner library the wizard says
// "Twain is not installed.".
void InstallWizardScanner(TTuningWizard& wizard, const TScannerAcquisition& twain = {});

} // namespace vz
