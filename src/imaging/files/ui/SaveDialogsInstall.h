#pragma once

#include "tools/DictionaryCollection.h"

class QWidget;

namespace vz {

class TMainClass;
class TZavo;

// Makes the save options dialog the one every TImages asks for ADA, JPEG, JPEG 2000
// and TIFF, the document's own included, so "&Save" and "Save &As..." go through it,
// and installs "Batch Convert" (InstallBatchConvert).
void InstallSaveDialogs(TZavo& window, TMainClass& document);

// Enables Tools > "Batch Convert": it runs BatchConvert.
void InstallBatchConvert(TZavo& window, TMainClass& document);

// The image list dialog on the album's selected files (or the current file), then,
// when the list it gives is not empty, Batch Convert on it. True when a batch was
// finished.
bool BatchConvert(TZavo& window, TMainClass& document);

// Batch Convert over the files of `files` (key = name shown, value = path), with
// the document's settings; the output folder defaults to the current file's folder.
// Nothing happens for an empty list. True when the batch was finished.
bool ConvertFiles(TMainClass& document, const TDictionary& files, QWidget* parent);

} // namespace vz
