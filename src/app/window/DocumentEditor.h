#pragma once

#include "app/view/FloatingPaste.h"
#include "imaging/effects/Resampler.h"

namespace vz {

class TDocument;
class TImageSelection;
class TImageView;

// The Edit menu's operations: crop, copy, cut, clear and paste, on the selection of
// the view control showing the document or on the whole picture. Each does nothing
// on an empty document, except Paste. A failing step (clipboard, alpha block,
// oversized area) raises before the document or the undo copy change.
class TDocumentEditor {
public:
    TDocumentEditor(TDocument& document, TImageView& view, const TImageSelection& selection);

    // The selection rectangle in document pixels (see ViewToPictureRect).
    TRect SelectionToImageRect() const;
    // The document becomes the selection's area (transparent black outside the
    // picture); the previous picture becomes the undo copy.
    void CropToSelection();
    // The selection's area, or the whole picture when selection mode is off, goes to
    // the clipboard with its alpha; the document and the undo copy stay.
    void CopyToClipboard();
    // Selection mode on: the selection's area becomes transparent white. Off: the
    // document becomes empty. The previous picture becomes the undo copy.
    void ClearSelection();
    // CopyToClipboard, then ClearSelection.
    void CutToClipboard();
    // With an image on the clipboard: an empty document takes it at once (no undo
    // copy) and the result is true, the view must be rendered. Otherwise the picture
    // floats over the view's top-left corner at the current zoom, movable and
    // sizable, until CommitPaste or DropPaste; a pending paste is discarded first.
    bool PasteFromClipboard();
    // Merges the floating picture into the document where it is shown, stretched
    // with the Lanczos filter, its alpha composed over the document's; the previous
    // picture becomes the undo copy. True when merged: the view must be rendered.
    bool CommitPaste();
    // Removes the floating picture, merging nothing.
    void DropPaste();
    bool PastePending() const { return paste_.Pending(); }

private:
    bool SelectionModeOn() const;

    TDocument& document_;
    TImageView& view_;
    const TImageSelection& selection_;
    TFloatingPaste paste_;
};

} // namespace vz
