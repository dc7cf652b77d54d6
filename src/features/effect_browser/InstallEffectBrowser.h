#pragma once

class QWidget;

namespace vz {

class TDocument;
class TMainWindow;

// The Effect Browser works on its own copy of the document's picture; when it is
// confirmed the document keeps its previous picture as the undo copy and takes the
// dialog's result (AcceptImage), and the result is true so the view is rendered
// again. Cancelled, the document is untouched and the result is false. It reads and
// writes its two Filters settings through the document's settings object.
bool ShowEffectBrowser(TDocument& document, int index, QWidget* parent = nullptr);

// Makes RunAction(3, n) open the Effect Browser on effect n, which enables its menu
// items.
void InstallEffectBrowser(TMainWindow& window, TDocument& document);

} // namespace vz
