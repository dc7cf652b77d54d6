/*
 * Turns thumbnail keys into paintable images. Request sends jobs to the worker queue and records
 * each path in flight under a fresh id. Deliver matches each result back by that id, converts it
 * to screen colours, stores it in the thumbnail cache, holds a decoded copy in a cost-limited
 * QCache and signals thumbnailReady. Lookup answers from the decoded copies first and then from
 * the cache. inFlight_ and pathOfId_ must change together, and a result whose id is no longer
 * current for its path is ignored.
 */
#include "app/album/AlbumThumbnails.h"

#include "widgets/DisplayColour.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <cstring>

namespace vz {

namespace {

// Memory for decoded thumbnails, in kilobytes (about 1500 thumbnails of 130 pixels).
constexpr qsizetype kDecodedBudgetKb = 100 * 1024;

} // namespace

QImage ToImage(const TBitmap32& bitmap) {
    if (bitmap.Empty()) return {};
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    // Each scan line is copied separately at 4 bytes per pixel, since both sides are addressed per
    // row.
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), std::size_t(bitmap.Width()) * 4);
    return image;
}

TAlbumThumbnails::TAlbumThumbnails(int workers, QObject* parent)
    : QObject(parent), decoded_(kDecodedBudgetKb) {
    // Results come from the workers; they are handed to this object's thread. A
    // result that arrives after this object is gone is dropped by Qt.
    queue_ = std::make_unique<TThumbnailQueue>(workers, [this](TThumbnailResult result) {
        // The worker's result is moved into a call queued on this object, so Deliver and all the
        // bookkeeping run on this object's thread.
        QMetaObject::invokeMethod(
            this, [this, r = std::move(result)] { Deliver(r); }, Qt::QueuedConnection);
    });
}

TAlbumThumbnails::~TAlbumThumbnails() {
    queue_.reset(); // no worker may call back into a half-destroyed object
}

void TAlbumThumbnails::Hold(const TThumbnailKey& key, const TCachedThumbnail& thumbnail) {
    auto* picture = new TPicture;
    picture->Key = key;
    picture->State = thumbnail.Failed ? TState::Failed : TState::Ready;
    picture->Bitmap = thumbnail.Bitmap;
    picture->Image = ToImage(thumbnail.Bitmap);
    picture->SourceWidth = thumbnail.SourceWidth;
    picture->SourceHeight = thumbnail.SourceHeight;
    // The cost counts the image twice, because the bitmap is held beside it, and adds 1 so that
    // even an empty failed picture counts. A 130x130 image of 67600 bytes costs 1 + 135200 / 1024
    // = 133 KB.
    const qsizetype costKb = 1 + qsizetype(picture->Image.sizeInBytes()) * 2 / 1024;
    // The QCache owns the picture and replaces any earlier one held for the same path.
    decoded_.insert(key.Path, picture, costKb);
}

TAlbumThumbnails::TPicture TAlbumThumbnails::Lookup(const TThumbnailKey& key) {
    if (const TPicture* held = decoded_.object(key.Path)) {
        if (SameKey(held->Key, key)) return *held;
        // A picture held for an older key of the same path is evicted, and the cache is consulted
        // for the new key instead.
        decoded_.remove(key.Path);
    }
    const std::optional<TCachedThumbnail> cached = cache_.Find(key);
    if (!cached) return {};
    Hold(key, *cached);
    // Read back rather than returned directly, because QCache deletes at once an object whose cost
    // exceeds its whole budget.
    const TPicture* held = decoded_.object(key.Path);
    return held ? *held : TPicture{};
}

bool TAlbumThumbnails::Known(const TThumbnailKey& key) const {
    if (const TPicture* held = decoded_.object(key.Path); held && SameKey(held->Key, key))
        return true;
    return cache_.Has(key);
}

void TAlbumThumbnails::Request(const std::vector<TThumbnailKey>& keys) {
    std::vector<TThumbnailJob> jobs;
    jobs.reserve(keys.size());
    for (const TThumbnailKey& key : keys) {
        auto it = inFlight_.find(key.Path);
        // A new id is issued only when the path is not in flight or its key changed; an unchanged
        // key keeps its id, so the queue can keep that job.
        if (it == inFlight_.end() || !SameKey(it->Key, key)) {
            const quint64 id = nextId_++;
            // Forgetting the old id makes a late result for it fail the lookup in Deliver.
            if (it != inFlight_.end()) pathOfId_.remove(it->Id);
            it = inFlight_.insert(key.Path, {id, key});
            pathOfId_.insert(id, key.Path);
        }
        jobs.push_back(
            {it->Id, QFile::encodeName(key.Path).toStdString(), key.BoxWidth, key.BoxHeight});
    }
    // Schedule reports the ids of jobs it discarded. A path is forgotten only while its entry
    // still carries that id, so a newer job for the same path survives.
    for (const std::uint64_t dropped : queue_->Schedule(std::move(jobs))) {
        const QString path = pathOfId_.take(dropped);
        if (const auto it = inFlight_.constFind(path);
            it != inFlight_.constEnd() && it->Id == dropped)
            inFlight_.erase(it);
    }
}

void TAlbumThumbnails::CancelAll() {
    // An empty request replaces every waiting job with none.
    Request({});
}

void TAlbumThumbnails::Deliver(const TThumbnailResult& result) {
    const QString path = pathOfId_.take(result.Id);
    const auto it = inFlight_.constFind(path);
    // An empty path means the id was already taken or dropped; a different id means a newer
    // request for the path superseded this one.
    if (path.isEmpty() || it == inFlight_.constEnd() || it->Id != result.Id) return;
    const TThumbnailKey key = it->Key;
    inFlight_.erase(it);
    TCachedThumbnail thumbnail;
    thumbnail.Failed = result.Failed;
    // Kept and cached in the screen's colours: the album only ever shows them.
    thumbnail.Bitmap = result.Thumbnail.Bitmap;
    ToDisplayColours(thumbnail.Bitmap, result.Thumbnail.IccProfile);
    thumbnail.SourceWidth = result.Thumbnail.SourceWidth;
    thumbnail.SourceHeight = result.Thumbnail.SourceHeight;
    cache_.Store(key, thumbnail);
    Hold(key, thumbnail);
    emit thumbnailReady(key.Path);
}

void TAlbumThumbnails::SetCacheFile(const QString& fileName) {
    if (fileName == cacheFile_) return;
    cacheFile_ = fileName;
    // Decoded pictures from the previous file are dropped, so Lookup reloads them from the new
    // cache.
    decoded_.clear();
    // Records whether Load accepted the file; SaveCache sets the flag once the file is written.
    cacheOnDisk_ = cache_.Load(fileName);
}

void TAlbumThumbnails::SaveCache() {
    if (cacheFile_.isEmpty() || !cache_.Changed()) return;
    cache_.Save(cacheFile_);
    cacheOnDisk_ = true;
}

void TAlbumThumbnails::DropIfCacheFileRemoved() {
    // Acts only when the file was known to hold the cache and is now gone; a cache that was never
    // on disk is kept.
    if (!cacheOnDisk_ || QFileInfo::exists(cacheFile_)) return;
    cacheOnDisk_ = false;
    cache_.Clear();
    decoded_.clear();
}

} // namespace vz
