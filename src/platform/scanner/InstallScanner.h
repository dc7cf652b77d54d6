#pragma once

namespace vz {

class TMainClass;
class TTwain;
class TZavo;

// "Acquire (&TWAIN)" (RunAction(0)): each picture the scanner delivers replaces the
// document's picture with an undo copy and is shown at once; the file name stays.
// Without the scanner library the message "Twain is not installed."; a cancelled
// source selection changes nothing. Returns false: the view is already rendered.
bool AcquireFromTwain(TZavo& window, TMainClass& document, const TTwain& twain);

// Makes RunAction(0) acquire from the scanner, which enables its items.
void InstallScanner(TZavo& window, TMainClass& document);

} // namespace vz
