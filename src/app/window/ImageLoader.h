#pragma once

#include "app/document/Document.h"
#include "imaging/core/Bitmap32.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vz {

// The view a picture is decoded for: its zoom and the size of the picture control.
struct TViewHint {
    int Zoom = -1;
    QSize Viewport;
};

// A decoded file and, when it was read, the part of it the view shows first, already
// scaled: the picture centred at ViewShown (control pixels), ViewRegion of it (in
// displayed-picture pixels) in View.
struct TLoadedFile {
    TDecodedFile File;
    QRect ViewShown;
    QRect ViewRegion;
    QImage View;
};

// A reduced first look at a file shown while its full decode runs: Bitmap is the
// upright picture at a fraction of its size, Width x Height its full upright size.
struct TPreviewPicture {
    QString FileName;
    TBitmap32 Bitmap;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> IccProfile;
    TFileTimes Times; // the file's dates, read with the preview
};

// Decodes picture files off the user-interface thread (TDocument::DecodeFile), scales
// what the view will show of them there too, and hands each result to Loaded on the
// thread that owns the loader.
//
// Load asks for the picture to show. Only the latest Load counts: the result of a
// superseded one is dropped. When the hint is Auto Zoom and a JPEG is larger than the
// view, a scaled decode of it (DecodeJpegForView) runs beside the full one and
// PreviewReady hands it over first, unless the full picture came sooner.
//
// ReadAhead names the files likely to be wanted next, nearest first; they are decoded
// one at a time while the decodes of Load leave room, and kept as long as the kept
// pictures fit Budget() bytes (the nearest one is kept even when it alone exceeds
// it). A new list drops the kept pictures and abandons the decodes of files it no
// longer names. A Load of a kept file is answered from it unless the file changed on
// disk since it was read.
class TImageLoader : public QObject {
    Q_OBJECT
public:
    using TResult = std::shared_ptr<TLoadedFile>;
    using TPreview = std::shared_ptr<const TPreviewPicture>;
    static constexpr qint64 kDefaultBudget = 512ll << 20;

    explicit TImageLoader(QObject* parent = nullptr);
    // Waits for the decodes still running.
    ~TImageLoader() override;

    void Load(const QString& fileName, const TViewHint& hint = {});
    void ReadAhead(const QStringList& files, const TViewHint& hint = {});
    // ReadAhead of one file.
    void Preload(const QString& fileName, const TViewHint& hint = {});
    // Forgets the waiting Load, the read-ahead list and the kept pictures; running
    // decodes finish unseen.
    void Cancel();
    // A Load is waiting for its result.
    bool Busy() const { return !wanted_.isEmpty(); }
    // Blocks until the waiting Load has its result and delivers it before returning.
    void FinishLoad();

    qint64 Budget() const { return budget_; }
    void SetBudget(qint64 bytes) { budget_ = bytes; }
    // Files read ahead and kept, nearest first, and the memory they hold.
    QStringList Kept() const;
    qint64 KeptBytes() const;
    // Whether a read-ahead decode of `fileName` is running.
    bool ReadingAhead(const QString& fileName) const;
    // A decode runs, wanted or not.
    bool Decoding() const { return !running_.empty(); }
    void SetPreviewsEnabled(bool on) { previews_ = on; }

    // Memory a decoded file holds.
    static qint64 DecodedBytes(const TLoadedFile& loaded);
    // Decodes a file and prepares its view; what the worker runs.
    static TLoadedFile LoadFile(const QString& fileName, const TViewHint& hint);

signals:
    void Loaded(vz::TImageLoader::TResult decoded);
    void PreviewReady(vz::TImageLoader::TPreview preview);
    // A full decode of `fileName` ran to its end, whether its result is used or not.
    void DecodeFinished(const QString& fileName);

private:
    struct TStamp {
        qint64 Size = -1;
        QDateTime Modified;
        bool operator==(const TStamp&) const = default;
    };
    struct TJob {
        std::uint64_t Id = 0;
        QString Name;
        TStamp Stamp;
        bool Preview = false;
        std::shared_ptr<std::atomic<bool>> Cancelled;
        QFuture<void> Future;
    };
    struct TKept {
        QString Name;
        TStamp Stamp;
        TResult Result;
    };
    static TStamp StampOf(const QString& fileName);

    void Start(const QString& fileName, bool preview, const TViewHint& hint);
    void Finished(std::uint64_t id, const TResult& result, const TPreview& preview);
    void FullFinished(const TJob& job, const TResult& result);
    void Pump();
    void StartNextReadAhead();
    bool TakeKept(const QString& fileName);
    void Keep(const QString& fileName, const TStamp& stamp, TResult result);
    void DropUnlisted();
    const TJob* Running(const QString& fileName, bool preview) const;
    bool WantsPreview(const QString& fileName, const TViewHint& hint) const;

    QThreadPool pool_;
    std::vector<TJob> running_;
    std::uint64_t nextId_ = 1;
    // Counts Load and Cancel calls: an answer from a kept picture still waiting in the
    // event queue is void once another request came.
    std::uint64_t requests_ = 0;
    QString wanted_;
    TViewHint wantedHint_;
    QStringList ahead_;
    TViewHint aheadHint_;
    // Read ahead but not kept for want of room, until the next list.
    QStringList refused_;
    std::vector<TKept> kept_;
    qint64 budget_ = kDefaultBudget;
    // Memory of the latest full decode: what the next one will likely need.
    qint64 estimate_ = 0;
    bool previews_ = true;
};

} // namespace vz
