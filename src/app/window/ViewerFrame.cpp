/*
 * Shows the document's picture in the image control and runs the viewer's commands on it. Render
 * rebuilds the control's layers on each call: layer 0 is always the picture bitmap, and a
 * rubberband layer is added above it outside Auto Zoom so the picture can be dragged. Stepping
 * through the folder goes through the background loader. The loader may first deliver a reduced
 * preview (ShowPreview), then the full decode (ShowDecoded); after each shown picture the
 * read-ahead list is recomputed from the navigator and the direction of travel. The animation
 * player, the preview and the document all compete for layer 0, and Render decides which one is
 * shown. Save, rename and recycle patch the navigator's list in place instead of reading the
 * folder again.
 */
#include "app/window/ViewerFrame.h"

#include "app/document/Document.h"
#include "app/view/BitmapLayer.h"
#include "app/view/Checkerboard.h"
#include "app/view/HandCursors.h"
#include "app/view/ImageView.h"
#include "app/view/RubberbandLayer.h"
#include "app/view/ViewGeometry.h"
#include "imaging/files/FormatTable.h"
#include "platform/WaitCursor.h"
#include "widgets/DialogCentring.h"
#include "widgets/DisplayColour.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace vz {

namespace {

// Splits the filter on ";;", the separator SaveFilter joins with. Returns an empty string when the
// dialog is cancelled or nothing is selected, which SaveAsDialog treats as "no save". A name typed
// without an extension gets the "ada" suffix, and overwriting an existing file is confirmed.
QString AskSaveFileNameWithDialog(QWidget* parent, const QString& proposed, const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QStringLiteral("ada"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    // The dialog opens in the proposed name's folder with its file name already filled in.
    const QFileInfo info(proposed);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// The box is wide enough for the whole text (a full path), up to most of the screen.
QString AskTextWithDialog(QWidget* parent, const QString& title, const QString& prompt,
                          const QString& text) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    // Example: text 500 px wide gives 580; on a screen with 1920 px available this is capped at
    // 1728, and it is never narrower than the dialog's own size hint.
    const int margins = 80; // the dialog's and the edit's own
    int width = dialog.fontMetrics().horizontalAdvance(text) + margins;
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    dialog.resize(std::max(width, dialog.sizeHint().width()), dialog.sizeHint().height());
    CentreOnOwner(&dialog);
    // Cancelling returns the offered text unchanged; RenameCurrent relies on this to treat the
    // result as "nothing to do".
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : text;
}

} // namespace

// Example: "/pics/a.b.jpg" gives name "a.b.jpg", then "a.b" once the last extension is cut, then
// "a_b", and the result is "/pics/a_b". Only '/' is taken as the folder separator; a name with no
// dot keeps all its characters.
QString ProposedSaveName(const QString& fileName) {
    const QFileInfo info(fileName);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? fileName.left(slash + 1) + name : name;
}

// Image is created with this frame as its Qt parent and placed filling the frame without margins.
TViewerFrame::TViewerFrame(TDocument& document, TViewerFrameHost& host, QWidget* parent)
    : QWidget(parent), Image(new TImageView(this)), document_(document), host_(host) {
    Image->setObjectName(QStringLiteral("Image"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image);
    Image->setContextMenuPolicy(Qt::CustomContextMenu);

    // A resize of the control repaints the background at the new size and lays the picture out
    // again.
    connect(Image, &TImageView::ImageResize, this, &TViewerFrame::RefreshView);
    connect(Image, &TImageView::ImageMouseDown, this, &TViewerFrame::ImageMouseDown);
    connect(Image, &TImageView::ImageMouseMove, this, &TViewerFrame::ImageMouseMove);
    connect(&loader_, &TImageLoader::Loaded, this, &TViewerFrame::ShowDecoded);
    connect(&loader_, &TImageLoader::PreviewReady, this, &TViewerFrame::ShowPreview);
    connect(&folderWatcher_, &TFolderWatcher::Listed, this, &TViewerFrame::ApplyListing);
    connect(&animation_, &TAnimationPlayer::FrameShown, this, &TViewerFrame::ShowAnimationFrame);
    connect(&animation_, &TAnimationPlayer::Stopped, this, &TViewerFrame::AnimationStopped);

    // The default dialogs are parented to the top-level window; these members may be replaced to
    // run the commands without user interaction.
    AskSaveFileName = [this](const QString& proposed, const QString& filter) {
        return AskSaveFileNameWithDialog(window(), proposed, filter);
    };
    InputBox = [this](const QString& title, const QString& prompt, const QString& text) {
        return AskTextWithDialog(window(), title, prompt, text);
    };
    Confirm = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vistello Zavo"), question,
                        QMessageBox::Yes | QMessageBox::No, window());
        CentreOnOwner(&box);
        return box.exec() == QMessageBox::Yes;
    };
}

TViewerFrame::~TViewerFrame() = default;

// --- view operations ---

void TViewerFrame::SetupBackground() {
    // The background bitmap is sized to the control's device pixels so that the checkerboard
    // covers the whole control; Changed between BeginUpdate and EndUpdate marks it for repaint.
    Image->BeginUpdate();
    const QSize device = Image->DeviceSize();
    Image->Bitmap().SetSize(device.width(), device.height());
    PaintBackground(Image->Bitmap(), {document_.CheckerEnabled, document_.CheckerSize,
                                      document_.CheckerColor, document_.CheckerBackground});
    Image->Changed();
    Image->EndUpdate();
}

void TViewerFrame::RefreshView() {
    SetupBackground();
    Render();
}

void TViewerFrame::Render() {
    // Leaves selection mode first, so that a selection never outlives a re-layout of the picture.
    host_.SelectionModeOff();
    if (preview_) {
        RenderPreview();
        return;
    }
    // Must run before ShownPicture: it may start or stop the animation, and that decides whether
    // the frame or the document's bitmap is laid out.
    FollowAnimation();
    const TBitmap32& picture = ShownPicture();
    // The view counts in device pixels: 100 % is one picture pixel per device pixel.
    const QSize device = Image->DeviceSize();
    const TViewSize shown = DisplayedSize(picture.Width(), picture.Height(), document_.Zoom,
                                          device.width(), device.height());
    // Scale is stored on the document because PixelAt and other code convert view coordinates back
    // to picture pixels with it.
    document_.Scale = DisplayScale(picture.Width(), shown.Width);
    // Centring overrides the stored position; otherwise ImagePos keeps where the picture was left.
    if (document_.Center) {
        int x = 0, y = 0;
        CenteredPosition({0, 0, device.width(), device.height()}, shown.Width, shown.Height, x, y);
        document_.ImagePos = QPoint(x, y);
    }
    const QRectF location(document_.ImagePos, QSizeF(shown.Width, shown.Height));

    Image->BeginUpdate();
    Image->ClearLayers();
    // The old rubberband is no longer among the layers after ClearLayers, so the pointer is
    // dropped before it can be used.
    moveLayer_ = nullptr;
    auto& layer = Image->AddLayer<TBitmapLayer>();
    layer.SetBitmap(picture);
    layer.SetDrawMode(TDrawMode::Blend);
    layer.SetResampler(TResampler::Lanczos);
    layer.SetColourTransform(DisplayTransformFor(document_.ColourProfile));
    layer.SetLocation(location);
    layer.OnMouseDown = [this](TCustomLayer& l, QMouseEvent& e) { LayerMouseDown(l, e); };
    // In Auto Zoom the picture fits the control and cannot be dragged, so no rubberband is added
    // and MoveLayer returns null.
    if (document_.Zoom == kAutoZoom) {
        Image->SetControlCursor(QCursor(Qt::ArrowCursor));
    } else {
        // The rubberband wraps the bitmap layer and shares its mouse handler, so a press on either
        // commits a paste and shows the drag cursor.
        auto& band = Image->AddLayer<TRubberbandLayer>();
        band.SetHandles(rhCenter);
        band.SetLocation(location);
        band.SetChildLayer(&layer);
        band.OnMouseDown = layer.OnMouseDown;
        moveLayer_ = &band;
        Image->SetControlCursor(GrabHandCursor());
    }
    Image->EndUpdate();
    // Tells the player where the picture sits, so its worker can prepare later frames already
    // scaled for this view.
    animation_.SetView(location.toRect(), QRect(QPoint(0, 0), device));
}

// --- animation ---

void TViewerFrame::SetAnimationEnabled(bool on) {
    animationEnabled_ = on;
    if (!on) StopAnimation();
}

void TViewerFrame::StopAnimation() {
    // Does nothing when idle, so calling it before each edit leaves the layer untouched.
    if (!animation_.Active()) return;
    animation_.Stop();
    if (TBitmapLayer* layer = ImageLayer()) layer->SetBitmap(document_.Bitmap);
}

// A new load starts the animation of its file; an edit, undo, paste or capture gave
// the document another picture, which stops it.
void TViewerFrame::FollowAnimation() {
    // An animation playing a bitmap other than the document's current one is stopped first,
    // whatever the load serial says.
    if (animation_.Active() && !animation_.Follows(document_.Bitmap)) animation_.Stop();
    // The load serial makes each load considered only once, so re-renders of the same picture
    // (zoom, resize) do not restart its animation.
    if (document_.LoadSerial() == animatedLoad_) return;
    animatedLoad_ = document_.LoadSerial();
    animation_.Stop();
    if (animationEnabled_ && !document_.LoadFailed())
        animation_.Play(document_.FileName, document_.Bitmap);
}

const TBitmap32& TViewerFrame::ShownPicture() const {
    // The animation frame is shown only while the player follows the document's current bitmap and
    // already has a frame.
    if (animation_.Follows(document_.Bitmap) && !animation_.Frame().Empty())
        return animation_.Frame();
    return document_.Bitmap;
}

void TViewerFrame::ShowAnimationFrame(int index, int count) {
    // The document may have changed without a render yet.
    if (!animation_.Follows(document_.Bitmap)) {
        StopAnimation();
        return;
    }
    if (TBitmapLayer* layer = ImageLayer()) {
        layer->SetBitmap(animation_.Frame());
        // Scaled by the worker when the view has not changed since.
        const QRect shown = layer->Location().toRect();
        // The prepared frame is taken only when the view rectangle still matches the one the
        // worker scaled for; otherwise the layer scales the frame itself.
        if (shown == animation_.FrameViewShown())
            layer->AdoptPrepared(animation_.FrameView(), animation_.FrameViewRegion());
        animation_.SetView(shown, QRect(QPoint(0, 0), Image->DeviceSize()));
    }
    emit AnimationFrameShown(index, count);
}

TBitmapLayer* TViewerFrame::ImageLayer() const {
    // Render and RenderPreview both add the bitmap layer first; the cast yields null if layer 0 is
    // of another kind.
    return Image->LayerCount() > 0 ? dynamic_cast<TBitmapLayer*>(&Image->Layer(0)) : nullptr;
}

TRubberbandLayer* TViewerFrame::MoveLayer() const {
    // moveLayer_ is checked against the live layers so that a pointer left over from an earlier
    // layer set is never returned.
    return Image->HasLayer(moveLayer_) ? moveLayer_ : nullptr;
}

void TViewerFrame::MoveImage(int horizontal, int vertical) {
    if (document_.Zoom == kAutoZoom) return;
    TRubberbandLayer* band = MoveLayer();
    if (!band) return;
    band->SetLocation(band->Location().translated(horizontal, vertical));
}

TColor32 TViewerFrame::PixelAt(int x, int y) const {
    const TBitmapLayer* layer = ImageLayer();
    // A preview has its own reduced size and does not match the document's Scale, so nothing is
    // read while it is shown.
    if (!layer || preview_) return 0;
    const TBitmap32& bitmap = layer->Bitmap();
    const long long col = DocumentIndexAt(x - layer->Location().left(), document_.Scale);
    const long long row = DocumentIndexAt(y - layer->Location().top(), document_.Scale);
    // The indices are long long so that a far-off view point cannot overflow before the bounds
    // check.
    if (col < 0 || row < 0 || col >= bitmap.Width() || row >= bitmap.Height()) return 0;
    return bitmap.Pixel(int(col), int(row));
}

// --- events ---

void TViewerFrame::LayerMouseDown(TCustomLayer&, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return;
    // Only a left press starts a drag; outside Auto Zoom the cursor switches to the dragging hand.
    if (document_.Zoom != kAutoZoom) Image->SetDragCursor(DragHandCursor());
    host_.CommitPaste();
}

void TViewerFrame::ImageMouseDown(QMouseEvent* event, TCustomLayer*) {
    // The middle button runs the action chosen for a wheel click.
    if (event->button() == Qt::MiddleButton) RunAction(document_.WheelClickAction);
}

void TViewerFrame::ImageMouseMove(QMouseEvent* event, TCustomLayer*) {
    // Reads the pixel under the pointer only while the colour dropper is shown.
    if (!host_.DropperShown()) return;
    const QPoint p = event->position().toPoint();
    host_.DropperReadOut(PixelAt(p.x(), p.y()));
}

void TViewerFrame::FrameMouseWheelUp() {
    RunAction(document_.WheelUpAction);
}

void TViewerFrame::FrameMouseWheelDown() {
    RunAction(document_.WheelDownAction);
}

// --- commands ---

void TViewerFrame::SetActionHandler(int code, TActionHandler handler) {
    // Codes outside 0..kActionCount-1 are ignored, and a handler may be replaced by setting it
    // again.
    if (code >= 0 && code < kActionCount) handlers_[std::size_t(code)] = std::move(handler);
}

bool TViewerFrame::HasActionHandler(int code) const {
    return code >= 0 && code < kActionCount && bool(handlers_[std::size_t(code)]);
}

bool TViewerFrame::RunOperation(int code, int argument) {
    // Move codes shift the picture opposite to their name, so the view travels over the picture.
    // Example: with Movement 20, acMoveLeft shifts the picture 20 px right, revealing more of its
    // left side.
    const int movement = document_.Movement;
    switch (code) {
    case acCenterImage:
        document_.SetCenter(true);
        // Returning true makes RunAction render again, which applies the zoom or centring just
        // stored on the document.
        return true;
    case acFullView:
        document_.SetAutoZoom(true);
        return true;
    case acFullScreen:
        host_.ToggleFullScreen();
        return true;
    case acNextImage:
        StepImage(TStep::Next);
        // Stepping returns false because ShowDecoded renders once the new file is decoded.
        return false; // rendered once decoded
    case acPreviousImage:
        StepImage(TStep::Previous);
        return false;
    case acMoveDown:
        MoveImage(0, -movement);
        // The rubberband has already moved; a render here would put the picture back where the
        // document says.
        return false;
    case acMoveLeft:
        MoveImage(movement, 0);
        return false;
    case acMoveRight:
        MoveImage(-movement, 0);
        return false;
    case acMoveUp:
        MoveImage(0, movement);
        return false;
    case acRecycleImage:
        RecycleCurrent();
        return false;
    case acRenameImage:
        RenameCurrent();
        return false;
    case acSaveImage:
        SaveAsDialog();
        return false;
    case acZoomIn:
        document_.ZoomIn();
        return true;
    case acZoomOut:
        document_.ZoomOut();
        return true;
    default:
        break;
    }
    // Codes without a built-in case go to the registered handler, and its result decides whether
    // to render.
    if (!HasActionHandler(code)) return false;
    return handlers_[std::size_t(code)](argument);
}

void TViewerFrame::RunAction(int code, int argument) {
    // Stepping does not wait for a pending full decode, so that repeated Next presses skip ahead
    // without blocking; every other command needs the document's real picture.
    if (code != acNextImage && code != acPreviousImage) FinishLoading();
    host_.StopSlideshow();
    host_.EndEditState();
    // Exceptions derived from std::exception thrown by the operation or by Render are shown as
    // errors, and the status is refreshed in every case.
    try {
        if (RunOperation(code, argument)) Render();
    } catch (const std::exception& e) {
        host_.ShowError(QString::fromStdString(e.what()));
    }
    host_.UpdateStatus();
}

void TViewerFrame::StepImage(TStep step) {
    if (!host_.MayLeavePicture()) return;
    // Moving through the list needs the folder listing, so a listing still being read is waited
    // for first.
    WaitForListing();
    TFolderNavigator& list = document_.FileList;
    switch (step) {
    case TStep::Previous:
        list.Previous();
        // Stepping past either end wraps to the other end. Example: Next on the last file sets
        // Wrapped, and First moves to the first file.
        if (list.Wrapped) list.Last();
        break;
    case TStep::Next:
        list.Next();
        if (list.Wrapped) list.First();
        break;
    case TStep::First:
        list.First();
        break;
    case TStep::Last:
        list.Last();
        break;
    }
    // The travel direction is set before the loader starts, so the read-ahead computed right after
    // points the new way.
    travel_ = step == TStep::Next       ? TTravel::Forward
              : step == TStep::Previous ? TTravel::Backward
                                        : TTravel::Both;
    loader_.Load(list.FileName, ViewHint());
    // Files stepped past are no longer read ahead.
    UpdateReadAhead();
}

void TViewerFrame::WaitForListing() {
    TFolderNavigator& list = document_.FileList;
    if (list.Listed()) return;
    // Waits for the watcher's listing only when it is watching this very folder and mask set. If
    // no listing has arrived after that, SetFile on the current name is used instead.
    if (folderWatcher_.Watching(list.Folder, list.Masks)) folderWatcher_.Finish();
    if (!list.Listed()) list.SetFile(list.FileName);
}

void TViewerFrame::ListFolder() {
    const TFolderNavigator& list = document_.FileList;
    // Opening a file has no direction, so read-ahead goes both ways.
    travel_ = TTravel::Both;
    if (!list.Listed() || !folderWatcher_.Watching(list.Folder, list.Masks))
        folderWatcher_.Watch(list.Folder, list.Masks);
    UpdateReadAhead();
}

void TViewerFrame::ApplyListing(const QString& folder, const QString& masks,
                                const QStringList& files) {
    TFolderNavigator& list = document_.FileList;
    // A listing for a folder or masks the navigator has since left is dropped.
    if (list.Folder != folder || list.Masks != masks) return;
    list.SetListing(files);
    UpdateReadAhead();
}

TViewHint TViewerFrame::ViewHint() const {
    // Zoom and control size let the loader prepare pictures already scaled for this view.
    return {document_.Zoom, Image->DeviceSize()};
}

void TViewerFrame::FinishLoading() {
    // Waits only while a preview is shown, since only then has the document not yet got the
    // stepped-to picture.
    if (preview_) loader_.FinishLoad();
}

void TViewerFrame::CancelLoading() {
    loader_.Cancel();
    preview_.reset();
}

void TViewerFrame::ShowPreview(const TImageLoader::TPreview& preview) {
    // A preview of a file the user has already stepped past is dropped.
    if (preview->FileName != document_.FileList.FileName) return;
    preview_ = preview;
    Render();
    host_.UpdateStatus();
    emit PreviewShown();
}

// The preview stands in for the full picture at the place and size the full one
// will have; the document, its scale and position stay as they are.
void TViewerFrame::RenderPreview() {
    // The preview is always fitted and centred as Auto Zoom would place it. No rubberband is
    // added, so MoveImage does nothing until the full picture arrives.
    const QSize device = Image->DeviceSize();
    const TViewSize shown = DisplayedSize(preview_->Width, preview_->Height, kAutoZoom,
                                          device.width(), device.height());
    int x = 0, y = 0;
    CenteredPosition({0, 0, device.width(), device.height()}, shown.Width, shown.Height, x, y);
    // A running animation would otherwise overwrite layer 0 with its frames on top of the preview.
    animation_.Stop();
    Image->BeginUpdate();
    Image->ClearLayers();
    moveLayer_ = nullptr;
    auto& layer = Image->AddLayer<TBitmapLayer>();
    layer.SetBitmap(preview_->Bitmap);
    layer.SetDrawMode(TDrawMode::Blend);
    layer.SetResampler(TResampler::Lanczos);
    layer.SetColourTransform(DisplayTransformFor(preview_->IccProfile));
    layer.SetLocation(QRectF(x, y, shown.Width, shown.Height));
    Image->SetControlCursor(QCursor(Qt::ArrowCursor));
    Image->EndUpdate();
}

void TViewerFrame::ShowDecoded(const TImageLoader::TResult& loaded) {
    // Cleared first so that Render lays out the document's picture, not the preview.
    preview_.reset();
    bool shown = false;
    try {
        document_.LoadDecoded(std::move(loaded->File));
        shown = true;
    } catch (const std::exception& e) {
        // A slideshow does not go on over pictures it cannot show.
        host_.StopSlideshow();
        host_.ShowError(QString::fromStdString(e.what()));
    }
    // Render runs even when loading failed, so the view shows whatever picture the document holds.
    Render();
    // The worker scaled what is visible already, for this very view.
    TBitmapLayer* layer = ImageLayer();
    // Example: if the window was resized during decoding, the rectangles differ and the layer
    // scales the picture itself.
    if (shown && layer && layer->Location().toRect() == loaded->ViewShown)
        layer->AdoptPrepared(loaded->View, loaded->ViewRegion);
    host_.UpdateStatus();
    emit PictureShown();
    UpdateReadAhead();
}

void TViewerFrame::UpdateReadAhead() {
    loader_.ReadAhead(ReadAheadFiles(), ViewHint());
}

// Up to kDepth pictures on the way the user goes, wrapping at the ends as stepping
// does, and the one the user came from; after a jump both ways, nearest first.
QStringList TViewerFrame::ReadAheadFiles() const {
    constexpr int kDepth = 8;
    const TFolderNavigator& list = document_.FileList;
    const qsizetype count = list.Files.size();
    const int index = list.IndexOf(list.FileName);
    // With fewer than two files, or a current file missing from the list, nothing is read ahead.
    if (count < 2 || index < 0) return {};
    QStringList files;
    const auto add = [&](qsizetype offset) {
        // The double modulo keeps negative offsets in range. Example: with 10 files and index 0,
        // offset -1 gives (-1 % 10 + 10) % 10 = 9, the last file.
        const QString& name = list.Files[((index + offset) % count + count) % count];
        if (name != list.FileName && !files.contains(name)) files << name;
    };
    // Example: 10 files, index 9, Forward: offsets 1..8 give indices 0..7, then -1 adds 8. The
    // current file and duplicates are skipped.
    const qsizetype depth = std::min<qsizetype>(kDepth, count - 1);
    switch (travel_) {
    case TTravel::Forward:
        for (qsizetype i = 1; i <= depth; ++i)
            add(i);
        add(-1);
        break;
    case TTravel::Backward:
        for (qsizetype i = 1; i <= depth; ++i)
            add(-i);
        add(1);
        break;
    case TTravel::Both:
        // Alternates +i and -i over half the depth. Example: with 2 files, +1 and -1 name the same
        // file, which is added once.
        for (qsizetype i = 1; i <= (depth + 1) / 2; ++i) {
            add(i);
            add(-i);
        }
        break;
    }
    return files;
}

QString TViewerFrame::SaveFilter() const {
    QStringList filters;
    for (const TFilterEntry& entry : SaveFilters()) {
        QString pattern = QString::fromStdString(entry.Pattern);
        // Semicolon-separated patterns become space-separated, as Qt filters need, e.g. "Label
        // (*.a *.b)"; the ";;" join is split again by the save dialog.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(entry.Label), pattern);
    }
    return filters.join(QStringLiteral(";;"));
}

bool TViewerFrame::SaveAsDialog() {
    const QString name = AskSaveFileName(ProposedSaveName(document_.FileName), SaveFilter());
    if (name.isEmpty()) return false;
    bool written = false;
    {
        // The wait cursor's scope ends before the message box, so the box is shown with the normal
        // cursor.
        TWaitCursor wait;
        written = document_.SaveToFile(name);
    }
    // A name typed with an extension that has no writer would otherwise write
    // nothing without a word.
    if (!written) host_.ShowMessage(QStringLiteral("Unsupported file format!"));
    // Nothing was removed by a save, only the new name added to the list.
    if (written) RefreshAfterFileChange({}, name);
    return written;
}

// One entry of a folder of perhaps 100,000 changed: the sorted list is updated in
// place rather than read again, and the folder watcher lists it off the interface
// thread once the change has settled on disk.
void TViewerFrame::RefreshAfterFileChange(const QString& removed, const QString& added) {
    host_.RefreshAlbum();
    TFolderNavigator& list = document_.FileList;
    // The folder is taken from the document's current name, which a rename may have moved out of
    // the navigator's folder.
    if (TFolderNavigator::FolderOf(document_.FileName) != list.Folder) {
        // Moved to another folder by a rename: the navigator follows it there.
        list.SetFileUnlisted(document_.FileName);
        ListFolder();
        return;
    }
    list.Removed(removed);
    list.Added(added);
    // A deleted file keeps its place as an unlisted name, so that stepping goes on
    // from where it was.
    list.FileName = document_.FileName;
    // A watcher already on this folder is only marked outdated; otherwise watching starts here.
    if (folderWatcher_.Watching(list.Folder, list.Masks))
        folderWatcher_.Outdate();
    else
        folderWatcher_.Watch(list.Folder, list.Masks);
    UpdateReadAhead();
}

bool TViewerFrame::RenameCurrent() {
    const QString answer =
        InputBox(QStringLiteral("Rename File"), QStringLiteral("New Filename"), document_.FileName);
    // An unchanged or cancelled answer leaves the file as it is.
    if (answer == document_.FileName) return false;
    // The old name is kept before the rename changes the document's FileName, so that it can be
    // removed from the list.
    const QString from = document_.FileName;
    if (!document_.RenameCurrent(answer)) return false;
    RefreshAfterFileChange(from, document_.FileName);
    return true;
}

bool TViewerFrame::RecycleCurrent() {
    // No confirmation is asked for a file not found on disk.
    if (!QFileInfo::exists(document_.FileName)) return false;
    if (!Confirm(TFolderNavigator::RecycleQuestion(document_.FileName))) return false;
    if (!document_.RecycleCurrent()) return false;
    // The document keeps the recycled name, which RefreshAfterFileChange removes from the list and
    // keeps as the unlisted current name.
    RefreshAfterFileChange(document_.FileName, {});
    return true;
}

} // namespace vz
