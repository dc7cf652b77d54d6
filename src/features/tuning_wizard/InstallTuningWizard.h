#pragma once

class QWidget;

namespace vz {

class TDocument;
class TMainWindow;

// The Tuning Wizard works on its own copy of the document's picture (or a scanned
// one); when it is confirmed the document keeps its previous picture as the undo
// copy and takes the wizard's result, and the result is true so the view is rendered
// again. Cancelled, the document is untouched and the result is false.
bool ShowTuningWizard(TDocument& document, QWidget* parent = nullptr);

// Makes RunAction(8) open the Tuning Wizard, which enables its menu item.
void InstallTuningWizard(TMainWindow& window, TDocument& document);

} // namespace vz
