#pragma once

#include "base/ListFile.h"

class QWidget;

namespace vz {

class TDocument;
class TMainWindow;

// Makes the save options dialog the one every TFormatDispatcher asks for ADA, JPEG, JPEG 2000
// and TIFF, the document's own included, so "&Save" and "Save &As..." go through it,
// and installs "Batch Convert" (InstallBatchConvert).
void InstallSaveDialogs(TMainWindow& window, TDocument& document);

// Enables Tools > "Batch Convert": it runs BatchConvert.
void InstallBatchConvert(TMainWindow& window, TDocument& document);

// The image list dialog on the album's selected files (or the current file), then,
// when the list it gives is not empty, Batch Convert on it. True when a batch was
// finished.
bool BatchConvert(TMainWindow& window, TDocument& document);

// Batch Convert over the files of `files` (key = name shown, value = path), with
// the document's settings; the output folder defaults to the current file's folder.
// Nothing happens for an empty list. True when the batch was finished.
bool ConvertFiles(TDocument& document, const TListFile& files, QWidget* parent);

} // namespace vz
