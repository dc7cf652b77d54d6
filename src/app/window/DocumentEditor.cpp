/*
 * Carries out Edit-menu actions on the document. Each action works on a copy of the bitmap and
 * hands the result to AcceptImage. Paste goes through a TFloatingPaste, which holds the picture
 * until CommitPaste merges it or DropPaste discards it.
 */
#include "app/window/DocumentEditor.h"

#include "app/document/Document.h"
#include "app/view/ImageSelection.h"
#include "app/view/ImageView.h"
#include "app/view/PictureMapping.h"
#include "imaging/effects/EditOperations.h"
#include "platform/AlphaClipboard.h"

namespace vz {

TDocumentEditor::TDocumentEditor(TDocument& document, TImageView& view,
                                 const TImageSelection& selection)
    : document_(document), view_(view), selection_(selection) {}

bool TDocumentEditor::SelectionModeOn() const {
    return selection_.Enabled();
}

TRect TDocumentEditor::SelectionToImageRect() const {
    const TViewRect r = selection_.GetRect();
    // The selection's corners are mapped through the view at the document's scale.
    return ViewToPictureRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)), view_,
                             document_.Scale);
}

void TDocumentEditor::CropToSelection() {
    if (document_.Bitmap.Empty()) return;
    // Cropping a copy leaves the document untouched if CropBitmap throws.
    TBitmap32 cropped = document_.Bitmap;
    CropBitmap(cropped, SelectionToImageRect());
    document_.AcceptImage(cropped);
}

void TDocumentEditor::CopyToClipboard() {
    if (document_.Bitmap.Empty()) return;
    if (!SelectionModeOn()) {
        CopyBitmap32ToClipboard(document_.Bitmap);
        return;
    }
    TBitmap32 part = document_.Bitmap;
    CropBitmap(part, SelectionToImageRect());
    CopyBitmap32ToClipboard(part);
}

void TDocumentEditor::ClearSelection() {
    if (document_.Bitmap.Empty()) return;
    // Stays empty when selection mode is off, so AcceptImage receives an empty picture.
    TBitmap32 cleared;
    if (SelectionModeOn()) {
        cleared = document_.Bitmap;
        ClearBitmapRect(cleared, SelectionToImageRect());
    }
    document_.AcceptImage(cleared);
}

void TDocumentEditor::CutToClipboard() {
    if (document_.Bitmap.Empty()) return;
    // Copying comes first: if it throws, ClearSelection never runs.
    CopyToClipboard();
    ClearSelection();
}

bool TDocumentEditor::PasteFromClipboard() {
    if (!ClipboardHasBitmap()) return false;
    // Read completely before anything changes: a rejected alpha block leaves the
    // document, the view and the pending state as they were.
    TBitmap32 picture;
    PasteBitmap32FromClipboard(picture);
    if (picture.Empty()) return false;
    if (document_.Bitmap.Empty()) {
        // AssignBitmap rather than AcceptImage, so no undo copy is made. Metadata of an earlier
        // file is forgotten because the picture came from the clipboard.
        document_.AssignBitmap(picture);
        document_.ForgetFileMetadata();
        return true;
    }
    const double scale = document_.Scale;
    // The floating size divides by the scale. At scale 2, a 400x300 paste covers 200x150 in the
    // view.
    paste_.Show(view_, picture, QSizeF(picture.Width() / scale, picture.Height() / scale));
    return false;
}

bool TDocumentEditor::CommitPaste() {
    // A paste shown over a different view is not committed by this editor.
    if (!paste_.Pending() || paste_.View() != &view_) return false;
    if (!paste_.Intact()) {
        // The floating picture went with the view's layers: nothing to merge.
        DropPaste();
        return false;
    }
    // The paste's view position, moved or resized, becomes document pixels.
    const TRect where = ViewToPictureRect(paste_.Location(), view_, document_.Scale);
    TBitmap32 merged = document_.Bitmap;
    MergeStretched(paste_.Picture(), merged, where);
    DropPaste();
    document_.AcceptImage(merged);
    return true;
}

void TDocumentEditor::DropPaste() {
    paste_.Drop();
}

} // namespace vz
