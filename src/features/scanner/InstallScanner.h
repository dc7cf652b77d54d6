#pragma once

namespace vz {

class TDocument;
class TScannerAcquisition;
class TMainWindow;

// "Acquire (&TWAIN)" (RunAction(0)): each picture the scanner delivers replaces the
// document's picture with an undo copy and is shown at once; the file name stays.
// Without the scanner library the message "Twain is not installed."; a cancelled
// source selection changes nothing. Returns false: the view is already rendered.
bool AcquireFromTwain(TMainWindow& window, TDocument& document, const TScannerAcquisition& twain);

// Makes RunAction(0) acquire from the scanner, which enables its items.
void InstallScanner(TMainWindow& window, TDocument& document);

} // namespace vz
