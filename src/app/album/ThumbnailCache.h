#pragma once

#include "imaging/core/Bitmap32.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

namespace vz {

// What a cached thumbnail stands for: the file by its path, size and modification
// time, and the thumbnail box it was made for.
struct TThumbnailKey {
    QString Path;
    qint64 FileSize = 0;
    qint64 Modified = 0; // milliseconds since the epoch
    int BoxWidth = 0;
    int BoxHeight = 0;
};

bool SameKey(const TThumbnailKey& a, const TThumbnailKey& b);

struct TCachedThumbnail {
    bool Failed = false; // the file could not be read; the list shows its icon
    TBitmap32 Bitmap;
    int SourceWidth = 0;
    int SourceHeight = 0;
};

// The album's thumbnail cache, kept in memory and in the file "Thumbnails.Cache" of
// the data folder. One entry per path; an entry whose size, time or box differs from
// the key asked for is stale and dropped. Thumbnails are kept compressed (JPEG when
// opaque, deflated pixels when they have alpha) and checked by a CRC when used.
// The cache is bounded: when it grows beyond its byte budget the least recently used
// entries go first.
//
// Load takes a file written by Save; a file that is not one, or is damaged in its
// structure, is ignored (the cache is then empty and the next Save replaces it). A
// damaged entry found later is dropped on use. Save writes atomically and raises
// EFileError when it cannot.
class TThumbnailCache {
public:
    static constexpr char kFileName[] = "Thumbnails.Cache";
    static constexpr qint64 kDefaultBudget = 48LL * 1024 * 1024;

    explicit TThumbnailCache(qint64 budgetBytes = kDefaultBudget);

    // False when the file is missing, unreadable or rejected; the cache is empty then
    // (and Changed, when a file was there, so that Save replaces it).
    bool Load(const QString& fileName);
    void Save(const QString& fileName);

    std::optional<TCachedThumbnail> Find(const TThumbnailKey& key);
    // Whether an entry for exactly this key is held (nothing is decoded or checked).
    bool Has(const TThumbnailKey& key) const;
    void Store(const TThumbnailKey& key, const TCachedThumbnail& thumbnail);
    void Remove(const QString& path);
    void Clear();

    int Count() const { return int(entries_.size()); }
    qint64 Bytes() const { return bytes_; }
    qint64 Budget() const { return budget_; }
    // True when the content differs from what was last loaded or saved.
    bool Changed() const { return changed_; }

private:
    struct TEntry {
        TThumbnailKey Key;
        bool Failed = false;
        quint8 Codec = 0;
        int SourceWidth = 0, SourceHeight = 0;
        int Width = 0, Height = 0;
        quint32 Crc = 0;
        QByteArray Data;
    };
    using TList = std::list<TEntry>;

    static qint64 CostOf(const TEntry& entry);
    static std::optional<TBitmap32> Decode(const TEntry& entry);
    void Insert(TEntry entry);
    void Erase(TList::iterator it);
    void Trim();

    qint64 budget_;
    qint64 bytes_ = 0;
    bool changed_ = false;
    TList entries_; // least recently used first
    QHash<QString, TList::iterator> index_;
};

} // namespace vz
