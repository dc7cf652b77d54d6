#pragma once

#include "app/album/ThumbnailCache.h"
#include "imaging/files/ThumbnailQueue.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>

#include <memory>
#include <vector>

namespace vz {

// The album's thumbnails: made on worker threads by the thumbnail maker (each job
// with its own TFormatDispatcher), kept in the thumbnail cache, and held decoded for painting
// within a memory budget. Everything here runs on the user-interface thread; only
// the making runs on the workers, whose results come back as queued calls.
class TAlbumThumbnails : public QObject {
    Q_OBJECT
public:
    enum class TState { Missing, Ready, Failed };

    struct TPicture {
        TThumbnailKey Key; // what it was made for
        TState State = TState::Missing;
        TBitmap32 Bitmap; // when Ready
        QImage Image;     // Bitmap as an image, when Ready
        int SourceWidth = 0;
        int SourceHeight = 0;
    };

    // `workers` below 1: one per processor core.
    explicit TAlbumThumbnails(int workers = 0, QObject* parent = nullptr);
    ~TAlbumThumbnails() override;

    // The thumbnail for the key from memory or the cache; Missing when it must be made.
    TPicture Lookup(const TThumbnailKey& key);
    // Whether the thumbnail is in memory or in the cache (nothing is decoded).
    bool Known(const TThumbnailKey& key) const;
    // The thumbnails to make, the most wanted first; replaces every earlier request
    // (jobs no longer named are dropped unless already running).
    void Request(const std::vector<TThumbnailKey>& keys);
    void CancelAll();

    // Loads the cache file (a rejected one is replaced at the next save).
    void SetCacheFile(const QString& fileName);
    const QString& CacheFile() const { return cacheFile_; }
    // Writes the cache when it changed; EFileError when it cannot be written.
    void SaveCache();
    // After the cache file was deleted from outside (the Options dialog's "Clear
    // Cache"), the thumbnails in memory go too.
    void DropIfCacheFileRemoved();
    TThumbnailCache& Cache() { return cache_; }
    // Drops the thumbnails held in memory (the cache keeps its own).
    void ForgetDecoded() { decoded_.clear(); }
    // Waiting and running jobs.
    int Pending() const { return int(inFlight_.size()); }

signals:
    // A thumbnail was made (or failed) for the file.
    void thumbnailReady(const QString& path);

private:
    struct TInFlight {
        quint64 Id = 0;
        TThumbnailKey Key;
    };
    void Deliver(const TThumbnailResult& result);
    void Hold(const TThumbnailKey& key, const TCachedThumbnail& thumbnail);

    TThumbnailCache cache_;
    QString cacheFile_;
    bool cacheOnDisk_ = false; // the file held what the cache held when last loaded or saved
    QCache<QString, TPicture> decoded_;
    QHash<QString, TInFlight> inFlight_; // by path
    QHash<quint64, QString> pathOfId_;
    quint64 nextId_ = 1;
    std::unique_ptr<TThumbnailQueue> queue_; // last: its workers stop first
};

// A bitmap as a Qt image (0xAARRGGBB words are Format_ARGB32).
QImage ToImage(const TBitmap32& bitmap);

} // namespace vz
