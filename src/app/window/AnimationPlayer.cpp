/*
 * Plays an animation one frame ahead on a single worker thread. Play opens the file; Run decodes
 * and scales on the worker; Arrived receives the result on the owner's thread. ShowNext then shows
 * the waiting frame, starts its delay timer and asks for the next one. FrameTimeOver either shows
 * the next frame or marks it due. The generation counter ties each result to the request that
 * asked for it: Stop, Finish and a new Play raise it, so results already in flight are dropped.
 */
#include "app/window/AnimationPlayer.h"

#include "app/view/BitmapLayer.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace vz {

TAnimationPlayer::TAnimationPlayer(QObject* parent) : QObject(parent) {
    // One thread keeps NextFrame calls on the shared decoder strictly in order, never two at once.
    pool_.setMaxThreadCount(1);
    // Single-shot: ShowNext restarts the timer with each frame's own delay.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TAnimationPlayer::FrameTimeOver);
}

TAnimationPlayer::~TAnimationPlayer() {
    ++generation_;
    // Blocks until the worker's current job ends, so no worker runs once the player is gone.
    pool_.waitForDone();
}

void TAnimationPlayer::Play(const QString& fileName, const TBitmap32& still) {
    Stop();
    // With an empty still the player stays inactive, since Stop already cleared still_.
    if (still.Empty()) return;
    still_ = still;
    const std::string path = fileName.toStdString();
    // Read after Stop's increment, so this opening's result is the one Arrived accepts.
    const int generation = generation_;
    Run([path, generation] {
        TWork work{generation, nullptr, std::nullopt, {}};
        std::shared_ptr<TAnimationDecoder> decoder = OpenAnimation(path);
        // No frame comes back, so Arrived calls Finish. Stopped is not emitted, because nothing
        // was playing.
        if (!decoder || decoder->FrameCount() < 2) return work;
        work.Frame = decoder->NextFrame();
        work.Opened = std::move(decoder);
        return work;
    });
}

void TAnimationPlayer::Stop() {
    ++generation_;
    timer_.stop();
    // Stopped is emitted only when frames were being shown; stopping an idle or opening player is
    // silent.
    const bool wasPlaying = playing_;
    still_ = TBitmap32();
    decoder_.reset();
    count_ = plays_ = playsStarted_ = 0;
    frame_ = TBitmap32();
    index_ = -1;
    next_.reset();
    nextView_ = view_ = {};
    due_ = playing_ = false;
    if (wasPlaying) emit Stopped();
}

bool TAnimationPlayer::Follows(const TBitmap32& picture) const {
    return still_.SharesPixelsWith(picture);
}

void TAnimationPlayer::SetView(const QRect& shown, const QRect& viewport) {
    viewShown_ = shown;
    viewport_ = viewport;
}

void TAnimationPlayer::Run(std::function<TWork()> work) {
    const int generation = generation_;
    // The view is copied at request time; a later SetView affects only the next request.
    const QRect shown = viewShown_, viewport = viewport_;
    QtConcurrent::run(&pool_, [work = std::move(work), generation, shown, viewport] {
        try {
            TWork done = work();
            // An empty shown rectangle means the view is unknown, and FrameView stays a null
            // image.
            if (done.Frame && !shown.isEmpty()) {
                const QRect region = TBitmapLayer::PreparedRegion(shown, viewport);
                if (!region.isEmpty())
                    done.View = {TBitmapLayer::ScaledRegion(done.Frame->Picture, shown.size(),
                                                            region, TResampler::Lanczos,
                                                            TDrawMode::Blend),
                                 shown, region};
            }
            return done;
        } catch (const std::exception&) {
            // A damaged file ends its animation; the still picture stays.
            return TWork{generation, nullptr, std::nullopt, {}};
        }
    }).then(this, [this](TWork result) { Arrived(std::move(result)); });
}

void TAnimationPlayer::Arrived(TWork work) {
    if (work.Generation != generation_) return;
    if (!work.Frame) {
        Finish();
        return;
    }
    // Only the first result carries the decoder. For example, a 640x480 decoder against a 640x481
    // still ends the play.
    if (!decoder_ && !Opened(work)) return;
    next_ = std::move(work.Frame);
    nextView_ = std::move(work.View);
    // The first frame shows at once. due_ means the previous frame's time ran out while this one
    // was still decoding.
    if (index_ < 0 || due_) ShowNext();
}

bool TAnimationPlayer::Opened(const TWork& work) {
    if (!work.Opened || work.Opened->Width() != still_.Width() ||
        work.Opened->Height() != still_.Height()) {
        Finish();
        return false;
    }
    decoder_ = work.Opened;
    count_ = decoder_->FrameCount();
    plays_ = decoder_->PlayCount();
    return true;
}

void TAnimationPlayer::ShowNext() {
    due_ = false;
    frame_ = std::move(next_->Picture);
    index_ = next_->Index;
    const int delay = next_->DelayMs;
    next_.reset();
    view_ = std::move(nextView_);
    nextView_ = {};
    // Plays are counted as frame 0 starts. With plays_ 2 and count_ 3, showing index 2 for the
    // second time makes LastFrameOfLastPlay true.
    if (index_ == 0) ++playsStarted_;
    playing_ = true;
    timer_.start(delay);
    // The view may move or stop the play while it shows the frame; the next frame is
    // asked for afterwards, for the view as it is then.
    const int generation = generation_;
    emit FrameShown(index_, count_);
    // Skipped if a FrameShown handler stopped or restarted the player.
    if (generation == generation_ && decoder_ && !LastFrameOfLastPlay()) RequestNext();
}

void TAnimationPlayer::FrameTimeOver() {
    // The last frame stays for its own delay, and Finish then leaves it shown.
    if (LastFrameOfLastPlay()) {
        Finish();
        return;
    }
    if (next_)
        ShowNext();
    else
        due_ = true;
}

bool TAnimationPlayer::LastFrameOfLastPlay() const {
    return plays_ != 0 && playsStarted_ >= plays_ && index_ == count_ - 1;
}

// The frame shown stays, and so does the still picture it belongs to.
void TAnimationPlayer::Finish() {
    ++generation_;
    timer_.stop();
    decoder_.reset();
    next_.reset();
    nextView_ = {};
    due_ = false;
    // Stopped is emitted once, even when Finish follows Stop or another Finish.
    if (!playing_) return;
    playing_ = false;
    emit Stopped();
}

void TAnimationPlayer::RequestNext() {
    std::shared_ptr<TAnimationDecoder> decoder = decoder_;
    const int generation = generation_;
    // The worker holds its own reference, so the decoder survives Finish resetting decoder_.
    Run([decoder, generation] { return TWork{generation, nullptr, decoder->NextFrame(), {}}; });
}

} // namespace vz
