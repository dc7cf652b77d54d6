#pragma once

class QWidget;

namespace vz {

class TMainClass;
class TZavo;

// The document's two image tools. Each dialog works on its own copy of the
// document's picture; when it is confirmed the document keeps its previous picture
// as the undo copy and takes the dialog's result (AcceptImage), and the result is
// true so the view is rendered again. Cancelled, the document is untouched and the
// result is false. The Effect Browser reads and writes its two Filters settings
// through the document's settings object.
bool ShowEffectBrowser(TMainClass& document, int index, QWidget* parent = nullptr);
bool ShowTuningWizard(TMainClass& document, QWidget* parent = nullptr);

// Makes RunAction(3, n) open the Effect Browser on effect n and RunAction(8) the
// Tuning Wizard, which enables their menu items.
void InstallImageDialogs(TZavo& window, TMainClass& document);

} // namespace vz
