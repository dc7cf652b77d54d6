// The document's edit operations: crop, copy, cut, clear and paste, on the selection
// of the view or on the whole picture.

#include "app/UMainClass.h"

#include "app/BitmapLayer.h"
#include "app/Image32.h"
#include "app/RubberbandLayer.h"
#include "imaging/core/PixelMath.h"
#include "imaging/effects/EditOperations.h"
#include "imaging/files/Images.h"
#include "tools/EG_ClipboardBitmap32.h"
#include "tools/UImageSelection.h"

#include <algorithm>

namespace vz {

namespace {

// A view edge in document pixels, kept well inside int so that differences of two
// edges cannot overflow.
int DocumentEdge(double viewOffset, double scale) {
    constexpr long long kLimit = 1LL << 30;
    return int(std::clamp(RoundHalfEven(viewOffset * scale), -kLimit, kLimit));
}

// Where the document's layer (the first of the control) lies in view pixels.
QPointF DocumentLayerPosition(const TImage32& image) {
    if (image.LayerCount() == 0) return {};
    const auto* layer = dynamic_cast<const TPositionedLayer*>(&image.Layer(0));
    return layer ? layer->Location().topLeft() : QPointF();
}

TRect ToDocument(const QRectF& view, const TImage32& image, double scale) {
    const QPointF origin = DocumentLayerPosition(image);
    return {DocumentEdge(view.left() - origin.x(), scale),
            DocumentEdge(view.top() - origin.y(), scale),
            DocumentEdge(view.right() - origin.x(), scale),
            DocumentEdge(view.bottom() - origin.y(), scale)};
}

bool SelectionModeOn(const TImageSelection* selection) {
    return selection && selection->Enabled();
}

} // namespace

TRect TMainClass::SelectionToImageRect(const TImage32& image) const {
    const TViewRect r = Selection ? Selection->GetRect() : TViewRect{};
    return ToDocument(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)), image, Scale);
}

void TMainClass::CropToSelection(const TImage32& image) {
    if (Bitmap.Empty()) return;
    TBitmap32 cropped = Bitmap;
    CropBitmap(cropped, SelectionToImageRect(image));
    UndoBitmap = Bitmap;
    Bitmap = std::move(cropped);
    UpdateImages();
}

void TMainClass::CopyToClipboard(const TImage32& image) {
    if (Bitmap.Empty()) return;
    if (!SelectionModeOn(Selection)) {
        CopyBitmap32ToClipboard(Bitmap);
        return;
    }
    TBitmap32 part = Bitmap;
    CropBitmap(part, SelectionToImageRect(image));
    CopyBitmap32ToClipboard(part);
}

void TMainClass::ClearSelection(const TImage32& image) {
    if (Bitmap.Empty()) return;
    UndoBitmap = Bitmap;
    if (SelectionModeOn(Selection))
        ClearBitmapRect(Bitmap, SelectionToImageRect(image));
    else
        Bitmap = TBitmap32();
    UpdateImages();
}

void TMainClass::CutToClipboard(const TImage32& image) {
    if (Bitmap.Empty()) return;
    CopyToClipboard(image);
    ClearSelection(image);
}

bool TMainClass::PasteFromClipboard(TImage32& image) {
    if (!ClipboardHasBitmap()) return false;
    // Read completely before anything changes: a rejected alpha block leaves the
    // document, the view and the pending state as they were.
    TBitmap32 picture;
    PasteBitmap32FromClipboard(picture);
    if (picture.Empty()) return false;
    if (Bitmap.Empty()) {
        Bitmap = std::move(picture);
        UpdateImages();
        return true;
    }
    DropPaste();
    auto& layer = image.AddLayer<TBitmapLayer>();
    layer.SetBitmap(picture);
    layer.SetDrawMode(TDrawMode::Blend);
    layer.SetResampler(TResampler::Lanczos);
    auto& band = image.AddLayer<TRubberbandLayer>();
    band.SetChildLayer(&layer);
    band.SetLocation(QRectF(0, 0, picture.Width() / Scale, picture.Height() / Scale));
    pasteLayer_ = &layer;
    pasteBand_ = &band;
    PasteImage = &image;
    PastePending = true;
    return false;
}

bool TMainClass::CommitPaste(TImage32& image) {
    if (!PastePending || PasteImage != &image) return false;
    if (!image.HasLayer(pasteLayer_) || !image.HasLayer(pasteBand_)) {
        // The floating picture went with the view's layers: nothing to merge.
        DropPaste();
        return false;
    }
    const TRect dst = ToDocument(pasteLayer_->Location(), image, Scale);
    TBitmap32 merged = Bitmap;
    MergeStretched(pasteLayer_->Bitmap(), merged, dst);
    UndoBitmap = Bitmap;
    Bitmap = std::move(merged);
    DropPaste();
    UpdateImages();
    return true;
}

void TMainClass::DropPaste() {
    if (!PastePending) return;
    PastePending = false;
    if (PasteImage) {
        if (PasteImage->HasLayer(pasteBand_)) PasteImage->RemoveLayer(pasteBand_);
        if (PasteImage->HasLayer(pasteLayer_)) PasteImage->RemoveLayer(pasteLayer_);
    }
    pasteLayer_ = nullptr;
    pasteBand_ = nullptr;
    PasteImage = nullptr;
}

} // namespace vz
