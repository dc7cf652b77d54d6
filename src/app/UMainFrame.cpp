/*
 * Shows the document's picture in a layered image widget and turns user actions into document and
 * view changes. Render rebuilds the layers from the document's bitmap, zoom and position: the
 * bitmap layer first and, unless zoom is automatic, a rubber-band layer that lets the picture be
 * dragged. Every action goes through RunAction, which stops the slideshow and edit state, then
 * runs a built-in operation or a registered handler, and renders again when that returns true.
 * Stepping through files passes the name to an asynchronous loader; its Loaded signal comes back
 * to ShowDecoded, which shows the picture and then preloads the neighbour in the step's direction.
 */
#include "app/UMainFrame.h"

#include "app/BitmapLayer.h"
#include "app/Checkerboard.h"
#include "app/HandCursors.h"
#include "app/Image32.h"
#include "app/RubberbandLayer.h"
#include "app/UMainClass.h"
#include "app/ViewGeometry.h"
#include "imaging/files/FormatTable.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <exception>

namespace vz {

namespace {

QString AskSaveFileNameWithDialog(QWidget* parent, const QString& proposed, const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    // A name typed without an extension gets ".ada" appended.
    dialog.setDefaultSuffix(QStringLiteral("ada"));
    // False keeps the overwrite question, so the user must confirm replacing an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    const QFileInfo info(proposed);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
    // An empty string means cancelled; SaveAsDialog treats it as nothing to save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Drops the last extension and turns the remaining dots into underscores, keeping the folder.
// Example: "/pics/a.b.jpg" gives file name "a.b.jpg", truncated to "a.b", then "a_b", so the
// result is "/pics/a_b". Only '/' is treated as a separator; a name without one comes back without
// a folder.
QString ProposedSaveName(const QString& fileName) {
    const QFileInfo info(fileName);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? fileName.left(slash + 1) + name : name;
}

TMainFrame::TMainFrame(TMainClass& document, TMainFrameHost& host, QWidget* parent)
    : QWidget(parent), Image(new TImage32(this)), document_(document), host_(host) {
    Image->setObjectName(QStringLiteral("Image"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image);
    Image->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(Image, &TImage32::ImageResize, this, &TMainFrame::RefreshView);
    connect(Image, &TImage32::ImageMouseDown, this, &TMainFrame::ImageMouseDown);
    connect(Image, &TImage32::ImageMouseMove, this, &TMainFrame::ImageMouseMove);
    connect(&loader_, &TImageLoader::Loaded, this, &TMainFrame::ShowDecoded);

    // These three are replaceable function members; the defaults open dialogs parented to the
    // top-level window.
    AskSaveFileName = [this](const QString& proposed, const QString& filter) {
        return AskSaveFileNameWithDialog(window(), proposed, filter);
    };
    InputBox = [this](const QString& title, const QString& prompt, const QString& text) {
        bool ok = false;
        QString answer =
            QInputDialog::getText(window(), title, prompt, QLineEdit::Normal, text, &ok);
        // Cancelling returns the original text, which RenameCurrent treats as "no rename".
        return ok ? answer : text;
    };
    Confirm = [this](const QString& question) {
        return QMessageBox::question(window(), QStringLiteral("Vistello Zavo"), question) ==
               QMessageBox::Yes;
    };
}

TMainFrame::~TMainFrame() = default;

// --- view operations ---

void TMainFrame::SetupBackground() {
    Image->BeginUpdate();
    // The background is resized to the widget on every refresh; RefreshView is connected to
    // ImageResize.
    Image->Bitmap().SetSize(Image->width(), Image->height());
    PaintBackground(Image->Bitmap(), {document_.CheckerEnabled, document_.CheckerSize,
                                      document_.CheckerColor, document_.CheckerBackground});
    Image->Changed();
    Image->EndUpdate();
}

void TMainFrame::RefreshView() {
    SetupBackground();
    Render();
}

void TMainFrame::Render() {
    host_.SelectionModeOff();
    const TBitmap32& picture = document_.Bitmap;
    const TViewSize shown = DisplayedSize(picture.Width(), picture.Height(), document_.Zoom,
                                          Image->width(), Image->height());
    // The stored Scale is what PixelAt and the document's edit operations use to convert view
    // pixels to document pixels.
    document_.Scale = DisplayScale(picture.Width(), shown.Width);
    // With Center set, the position is recomputed on every render; otherwise the stored ImagePos
    // is kept.
    if (document_.Center) {
        int x = 0, y = 0;
        CenteredPosition({0, 0, Image->width(), Image->height()}, shown.Width, shown.Height, x, y);
        document_.ImagePos = QPoint(x, y);
    }
    const QRectF location(document_.ImagePos, QSizeF(shown.Width, shown.Height));

    Image->BeginUpdate();
    // This also removes any floating paste layers; the document's paste code checks HasLayer
    // before touching them.
    Image->ClearLayers();
    // The old band was destroyed by ClearLayers, so the pointer must not survive it.
    moveLayer_ = nullptr;
    auto& layer = Image->AddLayer<TBitmapLayer>();
    layer.SetBitmap(picture);
    layer.SetDrawMode(TDrawMode::Blend);
    layer.SetResampler(TResampler::Lanczos);
    layer.SetLocation(location);
    layer.OnMouseDown = [this](TCustomLayer& l, QMouseEvent& e) { LayerMouseDown(l, e); };
    // In auto zoom no band is added, so the picture cannot be dragged and MoveImage returns early.
    if (document_.Zoom == kAutoZoom) {
        Image->SetControlCursor(QCursor(Qt::ArrowCursor));
    } else {
        auto& band = Image->AddLayer<TRubberbandLayer>();
        band.SetHandles(rhCenter);
        band.SetLocation(location);
        band.SetChildLayer(&layer);
        // Sharing the handler lets clicks on either layer reach LayerMouseDown.
        band.OnMouseDown = layer.OnMouseDown;
        moveLayer_ = &band;
        Image->SetControlCursor(GrabHandCursor());
    }
    Image->EndUpdate();
}

// Layer 0 is the bitmap layer after Render; the cast returns null if another layer type sits
// there.
TBitmapLayer* TMainFrame::ImageLayer() const {
    return Image->LayerCount() > 0 ? dynamic_cast<TBitmapLayer*>(&Image->Layer(0)) : nullptr;
}

TRubberbandLayer* TMainFrame::MoveLayer() const {
    return Image->HasLayer(moveLayer_) ? moveLayer_ : nullptr;
}

void TMainFrame::MoveImage(int horizontal, int vertical) {
    if (document_.Zoom == kAutoZoom) return;
    TRubberbandLayer* band = MoveLayer();
    if (!band) return;
    // Moves in view pixels. The move actions pass negated distances, so acMoveLeft with Movement
    // 20 shifts the picture 20 pixels to the right.
    band->SetLocation(band->Location().translated(horizontal, vertical));
}

TColor32 TMainFrame::PixelAt(int x, int y) const {
    const TBitmapLayer* layer = ImageLayer();
    if (!layer) return 0;
    const TBitmap32& bitmap = layer->Bitmap();
    // Converts the view offset from the layer's top-left into a document column and row; anything
    // outside the bitmap reads as 0.
    const long long col = DocumentIndexAt(x - layer->Location().left(), document_.Scale);
    const long long row = DocumentIndexAt(y - layer->Location().top(), document_.Scale);
    if (col < 0 || row < 0 || col >= bitmap.Width() || row >= bitmap.Height()) return 0;
    return bitmap.Pixel(int(col), int(row));
}

// --- events ---

void TMainFrame::LayerMouseDown(TCustomLayer&, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return;
    if (document_.Zoom != kAutoZoom) Image->SetDragCursor(DragHandCursor());
    // A left click while a paste is floating merges it into the picture.
    if (document_.PastePending) host_.CommitPaste();
}

void TMainFrame::ImageMouseDown(QMouseEvent* event, TCustomLayer*) {
    // A middle click runs the configured wheel-click action with its default argument.
    if (event->button() == Qt::MiddleButton) RunAction(document_.WheelClickAction);
}

void TMainFrame::ImageMouseMove(QMouseEvent* event, TCustomLayer*) {
    if (!host_.DropperShown()) return;
    const QPoint p = event->position().toPoint();
    host_.DropperReadOut(PixelAt(p.x(), p.y()));
}

void TMainFrame::FrameMouseWheelUp() {
    RunAction(document_.WheelUpAction);
}

void TMainFrame::FrameMouseWheelDown() {
    RunAction(document_.WheelDownAction);
}

// --- commands ---

void TMainFrame::SetActionHandler(int code, TActionHandler handler) {
    // Out-of-range codes are ignored silently.
    if (code >= 0 && code < kActionCount) handlers_[std::size_t(code)] = std::move(handler);
}

bool TMainFrame::HasActionHandler(int code) const {
    return code >= 0 && code < kActionCount && bool(handlers_[std::size_t(code)]);
}

// Returns true when the view must be rendered again. Built-in codes are handled first, so a
// handler registered for one of them is never called.
bool TMainFrame::RunOperation(int code, int argument) {
    const int movement = document_.Movement;
    switch (code) {
    case acCenterImage:
        document_.SetCenter(true);
        return true;
    case acFullView:
        document_.SetAutoZoom(true);
        return true;
    case acFullScreen:
        host_.ToggleFullScreen();
        return true;
    case acNextImage:
        StepImage(TStep::Next);
        return false; // rendered once decoded
    case acPreviousImage:
        StepImage(TStep::Previous);
        return false;
    case acMoveDown:
        MoveImage(0, -movement);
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
        // Only a successful file operation refreshes the album and re-points the file list.
        if (RecycleCurrent()) RefreshAfterFileChange();
        return false;
    case acRenameImage:
        if (RenameCurrent()) RefreshAfterFileChange();
        return false;
    case acSaveImage:
        if (SaveAsDialog()) RefreshAfterFileChange();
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
    if (!HasActionHandler(code)) return false;
    return handlers_[std::size_t(code)](argument);
}

void TMainFrame::RunAction(int code, int argument) {
    host_.StopSlideshow();
    host_.EndEditState();
    // An exception from an operation or handler is shown as an error and skips Render; the status
    // is updated either way.
    try {
        if (RunOperation(code, argument)) Render();
    } catch (const std::exception& e) {
        host_.ShowError(QString::fromStdString(e.what()));
    }
    host_.UpdateStatus();
}

void TMainFrame::StepImage(TStep step) {
    TChangeFile& list = document_.FileList;
    switch (step) {
    case TStep::Previous:
        list.Previous();
        // When the list reports Wrapped after stepping, it jumps to the opposite end.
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
    // Remembered so PreloadNeighbour preloads in the same direction.
    lastStep_ = step;
    loader_.Load(list.FileName, ViewHint());
}

TViewHint TMainFrame::ViewHint() const {
    return {document_.Zoom, Image->size()};
}

void TMainFrame::ShowDecoded(const TImageLoader::TResult& loaded) {
    bool shown = false;
    try {
        document_.LoadDecoded(std::move(loaded->File));
        shown = true;
    } catch (const std::exception& e) {
        host_.ShowError(QString::fromStdString(e.what()));
    }
    // Renders even when LoadDecoded threw, so the view matches whatever the document now holds.
    Render();
    // The worker scaled what is visible already, for this very view.
    TBitmapLayer* layer = ImageLayer();
    // The worker's prepared pixels are adopted only if the layer ended up exactly where the worker
    // scaled for.
    if (shown && layer && layer->Location().toRect() == loaded->ViewShown)
        layer->AdoptPrepared(loaded->View, loaded->ViewRegion);
    host_.UpdateStatus();
    emit PictureShown();
    PreloadNeighbour();
}

void TMainFrame::PreloadNeighbour() {
    // Neighbours are kept only when the current picture suggests they fit the
    // loader's budget (pictures of one folder tend to be alike).
    const TBitmap32& current = document_.Bitmap;
    // Example: 4000 × 3000 × 7 = 84,000,000, which is below the default budget of 128 << 20 =
    // 134,217,728, so preloading goes ahead.
    const qint64 estimate = qint64(current.Width()) * current.Height() * 7;
    if (estimate > loader_.PreloadBudget()) return;
    const QStringList& files = document_.FileList.Files;
    if (files.size() < 2) return;
    const int index = document_.FileList.IndexOf(document_.FileList.FileName);
    const bool backward = lastStep_ == TStep::Previous || lastStep_ == TStep::Last;
    // Wraps around: backward from index 0 gives -1, which becomes the last index; forward past the
    // end becomes 0.
    int next = backward ? index - 1 : index + 1;
    if (next < 0) next = int(files.size()) - 1;
    if (next >= files.size()) next = 0;
    loader_.Preload(files.at(next), ViewHint());
}

QString TMainFrame::SaveFilter() const {
    QStringList filters;
    for (const TFilterEntry& entry : SaveFilters()) {
        QString pattern = QString::fromStdString(entry.Pattern);
        // Example: "*.jpg;*.jpeg" becomes "*.jpg *.jpeg", giving "JPEG (*.jpg *.jpeg)". The
        // entries are joined with ";;", which AskSaveFileNameWithDialog splits again.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(entry.Label), pattern);
    }
    return filters.join(QStringLiteral(";;"));
}

bool TMainFrame::SaveAsDialog() {
    const QString name = AskSaveFileName(ProposedSaveName(document_.FileName), SaveFilter());
    if (name.isEmpty()) return false;
    bool written = false;
    {
        // The wait cursor is scoped to the write alone, so it is gone before any message appears.
        TWaitCursor wait;
        written = document_.SaveToFile(name);
    }
    // A name typed with an extension that has no writer would otherwise write
    // nothing without a word.
    if (!written) host_.ShowMessage(QStringLiteral("Unsupported file format!"));
    return written;
}

void TMainFrame::RefreshAfterFileChange() {
    host_.RefreshAlbum();
    document_.FileList.SetFile(document_.FileName);
}

bool TMainFrame::RenameCurrent() {
    const QString answer =
        InputBox(QStringLiteral("Rename File"), QStringLiteral("New Filename"), document_.FileName);
    // An unchanged answer, including a cancelled input box, renames nothing.
    if (answer == document_.FileName) return false;
    return document_.RenameCurrent(answer);
}

bool TMainFrame::RecycleCurrent() {
    // A file missing on disk returns false without asking.
    if (!QFileInfo::exists(document_.FileName)) return false;
    if (!Confirm(TChangeFile::RecycleQuestion(document_.FileName))) return false;
    return document_.RecycleCurrent();
}

} // namespace vz
