#pragma once

namespace vz {

class TDocument;
class TMainWindow;

// Image Info for the document's file: the dialog gets the file name, its read kind,
// the size of the picture in memory and its depth label, is shown modally, and
// writes an edited JPEG comment when it closes. Errors (a broken JPEG when opening,
// a failed write when closing) are shown in the window's error display.
void ShowImageInfo(TMainWindow& window, TDocument& document);

// Enables Tools > "Image Info" (Ctrl+I) and makes it open the dialog.
void InstallImageInfo(TMainWindow& window, TDocument& document);

} // namespace vz
