#pragma once

#include "app/window/AnimationPlayer.h"
#include "app/window/FolderWatcher.h"
#include "app/window/ImageLoader.h"
#include "imaging/core/Bitmap32.h"

#include <QWidget>

#include <array>
#include <functional>

class QMouseEvent;

namespace vz {

class TBitmapLayer;
class TCustomLayer;
class TImageView;
class TDocument;
class TRubberbandLayer;

// The action codes of RunAction: menus, keys, toolbar, the wheel, the middle button
// and the Options dialog's mouse page all name viewer commands by them.
enum TAction : int {
    acAcquireImage = 0,
    acApplicationOptions = 1,
    acCenterImage = 2,
    acEffectBrowser = 3,
    acFullView = 4,
    acFullScreen = 5,
    acNextImage = 6,
    acPreviousImage = 7,
    acModificationWizard = 8,
    acMoveDown = 9,
    acMoveLeft = 10,
    acMoveRight = 11,
    acMoveUp = 12,
    acPrintImage = 13,
    acRecycleImage = 14,
    acRenameImage = 15,
    acSaveImage = 16,
    acSendMail = 17,
    acZoomIn = 18,
    acZoomOut = 19,
};
constexpr int kActionCount = 20;

// What the viewer frame needs from the window around it.
class TViewerFrameHost {
public:
    virtual void StopSlideshow() = 0;
    // Leaves selection mode and drops a floating paste.
    virtual void EndEditState() = 0;
    // Refreshes the caption, the status bar and the zoom label.
    virtual void UpdateStatus() = 0;
    virtual void ToggleFullScreen() = 0;
    // The album's list is read again after a file changed on disk.
    virtual void RefreshAlbum() = 0;
    virtual bool DropperShown() const = 0;
    virtual void DropperReadOut(TColor32 color) = 0;
    // The program's error display: the message in a message box, the program goes on.
    virtual void ShowError(const QString& message) = 0;
    // A message of the program ("Unsupported file format!"), shown the same way.
    virtual void ShowMessage(const QString& message) = 0;
    // Merges a floating paste, if there is one, into the picture (a press on the
    // picture does that).
    virtual void CommitPaste() {}
    // Rendering always leaves selection mode.
    virtual void SelectionModeOff() {}
    // Asked before another file replaces the picture; false keeps the picture (the
    // user chose to stay with unsaved edits).
    virtual bool MayLeavePicture() { return true; }

protected:
    ~TViewerFrameHost() = default;
};

// Save As proposes the current name without its extension and with the dots of the
// file name (not of the folders) replaced by "_".
QString ProposedSaveName(const QString& fileName);

// The View page: the picture control `Image` showing the document's picture over the
// checkerboard, the document's view operations (Render, MoveImage, PixelAt, ...), the
// action dispatcher RunAction, and stepping through the folder with the pictures
// decoded off the user-interface thread.
//
// Stepping reads ahead (TImageLoader::ReadAhead) in the direction of travel and one
// picture behind, in both directions after Home, End or opening a file. In Auto Zoom
// a reduced decode of a JPEG may be shown first (Preview); the document only ever
// gets the full picture, and commands other than stepping wait for it.
class TViewerFrame : public QWidget {
    Q_OBJECT
public:
    TViewerFrame(TDocument& document, TViewerFrameHost& host, QWidget* parent = nullptr);
    ~TViewerFrame() override;

    TImageView* const Image;
    TDocument& Document() const { return document_; }

    // --- the document's view operations ---
    // Rebuilds the layers for the current picture, zoom and centring.
    void Render();
    // Sizes the control's background to the control and paints it.
    void SetupBackground();
    void RefreshView();
    // Shifts the picture by the amounts in view pixels (positive: right, down); does
    // nothing in Auto Zoom. The next render puts it back.
    void MoveImage(int horizontal, int vertical);
    // ARGB of the document pixel under view point x, y; 0 outside the picture.
    TColor32 PixelAt(int x, int y) const;
    TBitmapLayer* ImageLayer() const;
    TRubberbandLayer* MoveLayer() const;

    // --- commands ---
    // Stops the slideshow, ends the edit state, runs the command, re-renders where
    // the command changes the view and refreshes the status bar. Errors are shown.
    void RunAction(int code, int argument = 0);
    // The operation behind a code whose feature lives elsewhere (scanner, options,
    // effects, tuning, printing, mail); it returns whether the view must be
    // rendered again. Without one the code does nothing.
    using TActionHandler = std::function<bool(int argument)>;
    void SetActionHandler(int code, TActionHandler handler);
    bool HasActionHandler(int code) const;

    enum class TStep { Previous, Next, First, Last };
    // Moves the navigator (wrapping for Previous and Next) and shows that file once
    // it is decoded; the window stays live meanwhile. Nothing happens when the host
    // keeps the picture (MayLeavePicture).
    void StepImage(TStep step);
    // A stepped-to picture is still being decoded.
    bool Loading() const { return loader_.Busy(); }
    TImageLoader& Loader() { return loader_; }
    // The reduced picture shown while the stepped-to file is decoded in full; null
    // when the document's picture is shown.
    const TPreviewPicture* Preview() const { return preview_.get(); }
    // Waits for the full picture while a preview is shown, so that a command works on
    // the document's real picture.
    void FinishLoading();
    // Forgets the stepped-to file, its preview and what was read ahead.
    void CancelLoading();
    // Lists the navigator's folder off the interface thread from now on and keeps the
    // listing up to date; for a file just opened with FileList.SetFileUnlisted, whose
    // picture is shown without waiting for the listing. Stepping before the listing
    // arrived waits for it.
    void ListFolder();
    // Memory the pictures read ahead may hold.
    void SetReadAheadBudget(qint64 bytes) { loader_.SetBudget(bytes); }

    // --- animation ---
    // A document picture freshly read from an animated file plays in the view (the
    // document keeps the first frame); any change of the document's picture stops it.
    void SetAnimationEnabled(bool on);
    bool AnimationEnabled() const { return animationEnabled_; }
    // Stops the animation and shows the document's picture, for an edit about to
    // start on it.
    void StopAnimation();
    const TAnimationPlayer& Animation() const { return animation_; }

    // Each returns whether the file changed on disk; the navigator's list and the
    // album follow the change without the folder being read again here.
    bool SaveAsDialog();
    bool RenameCurrent();
    bool RecycleCurrent();

    void FrameMouseWheelUp();
    void FrameMouseWheelDown();

    // The dialogs of the commands; replaceable so the commands can run unattended.
    // AskSaveFileName returns "" when cancelled; InputBox returns the offered text.
    std::function<QString(const QString& proposed, const QString& filter)> AskSaveFileName;
    std::function<QString(const QString& title, const QString& prompt, const QString& text)>
        InputBox;
    std::function<bool(const QString& question)> Confirm;

signals:
    // A stepped-to picture is now the document's and has been rendered.
    void PictureShown();
    // A preview of the stepped-to picture has been rendered.
    void PreviewShown();
    // Frame `index` (from 0) of `count` of the document's animation is shown.
    void AnimationFrameShown(int index, int count);
    // The animation stopped (ended, stopped by an edit, or another picture came).
    void AnimationStopped();

private:
    void ImageMouseDown(QMouseEvent* event, TCustomLayer* layer);
    void ImageMouseMove(QMouseEvent* event, TCustomLayer* layer);
    void LayerMouseDown(TCustomLayer& layer, QMouseEvent& event);
    void ShowDecoded(const TImageLoader::TResult& decoded);
    void FollowAnimation();
    const TBitmap32& ShownPicture() const;
    void ShowAnimationFrame(int index, int count);
    void ShowPreview(const TImageLoader::TPreview& preview);
    void RenderPreview();
    void ApplyListing(const QString& folder, const QString& masks, const QStringList& files);
    void WaitForListing();
    void UpdateReadAhead();
    void RefreshAfterFileChange(const QString& removed, const QString& added);
    QStringList ReadAheadFiles() const;
    TViewHint ViewHint() const;
    bool RunOperation(int code, int argument);
    QString SaveFilter() const;

    TDocument& document_;
    TViewerFrameHost& host_;
    TImageLoader loader_;
    TFolderWatcher folderWatcher_;
    TImageLoader::TPreview preview_;
    std::array<TActionHandler, kActionCount> handlers_;
    TRubberbandLayer* moveLayer_ = nullptr;
    // Read-ahead follows the travel: forward, backward, or both ways after a jump.
    enum class TTravel { Forward, Backward, Both };
    TTravel travel_ = TTravel::Both;
    TAnimationPlayer animation_;
    bool animationEnabled_ = true;
    // The document's load the animation was last considered for.
    std::uint64_t animatedLoad_ = 0;
};

} // namespace vz
