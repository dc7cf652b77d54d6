#pragma once

#include <QString>

class QWidget;

namespace vz {

class TDocument;
class TMainWindow;

// Opens the Picture Frame dialog on a copy of the document's picture with the frames
// of `framesFolder`. Confirmed, the document keeps its previous picture as the undo
// copy and takes the framed one (AcceptImage), and the result is true so the view
// is rendered again; cancelled, the document is untouched and the result is false.
bool ShowFrames(TDocument& document, const QString& framesFolder, QWidget* parent = nullptr);

// Enables Tools > "Picture Frame": it stops the slideshow, ends the edit state,
// opens the dialog on the frames folder of the data folder (created, with the
// shipped frames, when it is missing) and renders the view when it was confirmed.
void InstallFrames(TMainWindow& window, TDocument& document);

} // namespace vz
