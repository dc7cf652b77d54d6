#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/files/AnimationDecoder.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace vz {

// Plays the animation of the picture the view shows. The frames are decoded one at
// a time on a worker thread, one frame ahead of the one shown, so the player never
// holds more than the frame shown, the next one and the decoder's canvas. Each
// frame stays for its delay from the file; the whole sequence plays as often as the
// file says, and then the last frame stays.
//
// The player follows the still picture it was started for (the document's first
// frame): the view asks Follows() to learn whether the document still shows it.
class TAnimationPlayer : public QObject {
    Q_OBJECT
public:
    explicit TAnimationPlayer(QObject* parent = nullptr);
    // A frame still being decoded finishes unseen.
    ~TAnimationPlayer() override;

    // Starts playing `fileName`, whose first frame the document holds as `still`.
    // Nothing plays when the file has one frame only, has no animated format, cannot
    // be decoded or is not the size of `still`.
    void Play(const QString& fileName, const TBitmap32& still);
    // Stops at once and forgets the file.
    void Stop();

    // Started for `picture` (playing, opening, or showing its last frame after the
    // last play).
    bool Follows(const TBitmap32& picture) const;
    bool Active() const { return !still_.Empty(); }
    // Frames are being shown one after another.
    bool Playing() const { return playing_; }
    // Where the view shows the picture (control pixels) and the control's rectangle:
    // the worker scales each frame for it too, so the view need not.
    void SetView(const QRect& shown, const QRect& viewport);

    // The frame to show; empty until the first one is decoded.
    const TBitmap32& Frame() const { return frame_; }
    // Frame() scaled for the view as it was when the frame was asked for: the part
    // FrameViewRegion() (displayed-picture pixels) of the picture shown at
    // FrameViewShown(). Null when the view was not known.
    const QImage& FrameView() const { return view_.Image; }
    const QRect& FrameViewShown() const { return view_.Shown; }
    const QRect& FrameViewRegion() const { return view_.Region; }
    int FrameIndex() const { return index_; }
    int FrameCount() const { return count_; }

signals:
    // Frame() is now frame `index` (from 0) of `count`.
    void FrameShown(int index, int count);
    // The last play ended, the file could not be decoded any further, or Stop.
    void Stopped();

private:
    // What a worker hands back: the decoder it opened (opening only) and a frame,
    // or nothing when the file is no animation or failed.
    struct TScaled {
        QImage Image;
        QRect Shown;
        QRect Region;
    };
    struct TWork {
        int Generation = 0;
        std::shared_ptr<TAnimationDecoder> Opened;
        std::optional<TAnimationFrame> Frame;
        TScaled View;
    };

    // Runs `work` on the worker and scales its frame for the view.
    void Run(std::function<TWork()> work);
    void Arrived(TWork work);
    bool Opened(const TWork& work);
    void ShowNext();
    void FrameTimeOver();
    bool LastFrameOfLastPlay() const;
    void Finish();
    void RequestNext();

    QThreadPool pool_;
    QTimer timer_;
    int generation_ = 0;
    TBitmap32 still_;
    std::shared_ptr<TAnimationDecoder> decoder_;
    int count_ = 0;
    int plays_ = 0; // 0: for ever
    int playsStarted_ = 0;
    TBitmap32 frame_;
    int index_ = -1;
    std::optional<TAnimationFrame> next_;
    TScaled nextView_;
    TScaled view_;
    QRect viewShown_;
    QRect viewport_;
    bool due_ = false; // the frame shown is over, the next one not decoded yet
    bool playing_ = false;
};

} // namespace vz
