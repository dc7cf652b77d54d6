/*
 * Keeps thumbnails compressed in a list ordered from least to most recently used, with a hash from
 * path to list position so that each path has one entry. Store encodes a bitmap, as JPEG when
 * fully opaque or as deflated raw pixels otherwise. Insert appends the entry at the recent end,
 * then evicts from the old end until the total cost fits the budget. Find checks the whole key,
 * verifies the CRC and decodes; it drops the entry on any mismatch and moves a hit to the recent
 * end. Save and Load turn the list into a little-endian file and back, keeping its order so
 * recency survives a restart.
 */
#include "app/album/ThumbnailCache.h"

#include "base/FileError.h"
#include "imaging/core/Picture.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/ZlibStream.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <zlib.h>

namespace vz {

namespace {

constexpr char kMagic[8] = {'V', 'Z', 'T', 'H', 'U', 'M', 'B', '1'};
constexpr int kMaxSide = 1024; // no thumbnail is larger (the box is at most 500)
constexpr int kMaxPathBytes = 16384;
constexpr qint64 kEntryOverhead = 64; // bookkeeping counted per entry besides its data
constexpr int kJpegQuality = 90;

enum : quint8 { kCodecNone = 0, kCodecJpeg = 1, kCodecDeflate = 2 };

// zlib's CRC-32 seeded with 0. Store records it and Decode compares it before any decoding, so
// damaged data is dropped instead of decoded.
quint32 Crc(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// True only when every pixel has alpha 255. A single translucent pixel sends the thumbnail to the
// deflate codec, since JPEG would lose the alpha.
bool Opaque(const TBitmap32& b) {
    const TColor32* p = b.Bits();
    const std::size_t n = std::size_t(b.Width()) * b.Height();
    for (std::size_t i = 0; i < n; ++i)
        if (AlphaOf(p[i]) != 255) return false;
    return true;
}

QByteArray ToBytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

std::span<const std::uint8_t> AsSpan(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()), std::size_t(a.size())};
}

// Little-endian writing and bounds-checked reading of the cache file.
class TWriter {
public:
    void Raw(const void* p, qsizetype n) { out_.append(static_cast<const char*>(p), n); }
    void U8(quint8 v) { Raw(&v, 1); }
    // Least significant byte first: 0x11223344 is written as 44 33 22 11, the order TReader::U32
    // reassembles.
    void U32(quint32 v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        Raw(b, 4);
    }
    // The low 32 bits are written first, then the high ones, matching TReader::I64.
    void I64(qint64 v) {
        U32(quint32(quint64(v)));
        U32(quint32(quint64(v) >> 32));
    }
    // A 32-bit length prefix followed by the bytes; Load caps the length it accepts for each
    // field.
    void Bytes(const QByteArray& a) {
        U32(quint32(a.size()));
        out_.append(a);
    }
    QByteArray Result() const { return out_; }

private:
    QByteArray out_;
};

class TReader {
public:
    explicit TReader(const QByteArray& in) : in_(in) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == in_.size(); }
    // Failure is sticky: once a read overruns, ok_ stays false and every later read yields zeros,
    // so a parse can run to its end and test Ok once. The check compares n with the bytes left
    // instead of adding n to pos_, which cannot overflow.
    bool Raw(void* p, qsizetype n) {
        if (!ok_ || n < 0 || in_.size() - pos_ < n) return ok_ = false;
        std::memcpy(p, in_.constData() + pos_, std::size_t(n));
        pos_ += n;
        return true;
    }
    quint8 U8() {
        quint8 v = 0;
        Raw(&v, 1);
        return v;
    }
    quint32 U32() {
        unsigned char b[4] = {};
        Raw(b, 4);
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
    qint64 I64() {
        // The low half is read in its own statement because two U32 calls inside one expression
        // would run in an unspecified order.
        const quint64 low = U32();
        return qint64(low | quint64(U32()) << 32);
    }
    // A length-prefixed block of at most `limit` bytes, checked against what is left.
    QByteArray Bytes(qint64 limit) {
        const quint32 n = U32();
        // The length is checked against the caller's limit and against what is left before mid is
        // called. For example, a length of 5000 with 100 bytes left fails the reader.
        if (!ok_ || n > limit || in_.size() - pos_ < qint64(n)) {
            ok_ = false;
            return {};
        }
        QByteArray a = in_.mid(pos_, n);
        pos_ += n;
        return a;
    }
    void Fail() { ok_ = false; }

private:
    // A reference, so the reader must not outlive the array it was given.
    const QByteArray& in_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

bool SideOk(int v) {
    return v >= 1 && v <= kMaxSide;
}

} // namespace

TThumbnailCache::TThumbnailCache(qint64 budgetBytes) : budget_(budgetBytes) {}

// Approximates the bytes held: the encoded data, the path at two bytes per UTF-16 unit, and the
// fixed overhead. A 10000-byte JPEG for a 50-character path costs 10000 + 100 + 64 = 10164.
qint64 TThumbnailCache::CostOf(const TEntry& entry) {
    return entry.Data.size() + entry.Key.Path.size() * 2 + kEntryOverhead;
}

// Single-entry removals go through here so that bytes_, index_ and the list stay in step.
void TThumbnailCache::Erase(TList::iterator it) {
    bytes_ -= CostOf(*it);
    index_.remove(it->Key.Path);
    entries_.erase(it);
    changed_ = true;
}

void TThumbnailCache::Insert(TEntry entry) {
    // A previous entry for the same path is erased first, which keeps one entry per path and keeps
    // its cost out of bytes_.
    if (const auto old = index_.constFind(entry.Key.Path); old != index_.constEnd()) Erase(*old);
    bytes_ += CostOf(entry);
    entries_.push_back(std::move(entry));
    // std::list iterators stay valid while other entries are added, erased or spliced, so the
    // stored iterator remains usable until its own entry is erased.
    index_.insert(entries_.back().Key.Path, std::prev(entries_.end()));
    changed_ = true;
    // Trim can evict the entry just added when its cost alone exceeds the budget.
    Trim();
}

void TThumbnailCache::Trim() {
    // Eviction starts at the front, the least recently used end.
    while (bytes_ > budget_ && !entries_.empty())
        Erase(entries_.begin());
}

void TThumbnailCache::Clear() {
    // A change is marked only when there was something to drop.
    changed_ = changed_ || !entries_.empty();
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

void TThumbnailCache::Remove(const QString& path) {
    if (const auto it = index_.constFind(path); it != index_.constEnd()) Erase(*it);
}

void TThumbnailCache::Store(const TThumbnailKey& key, const TCachedThumbnail& thumbnail) {
    TEntry entry;
    entry.Key = key;
    entry.Failed = thumbnail.Failed;
    entry.SourceWidth = thumbnail.SourceWidth;
    entry.SourceHeight = thumbnail.SourceHeight;
    if (!thumbnail.Failed) {
        const TBitmap32& b = thumbnail.Bitmap;
        if (!SideOk(b.Width()) || !SideOk(b.Height())) return; // nothing a list would show
        entry.Width = b.Width();
        entry.Height = b.Height();
        if (Opaque(b)) {
            entry.Codec = kCodecJpeg;
            entry.Data = ToBytes(EncodeJpeg(b, kJpegQuality, false));
        } else {
            entry.Codec = kCodecDeflate;
            const auto* raw = reinterpret_cast<const std::uint8_t*>(b.Bits());
            // Raw pixels are width × height × 4 bytes, deflated at zlib level 6; a 160 × 120
            // bitmap gives 76800 bytes before compression.
            entry.Data = ToBytes(ZlibCompress({raw, std::size_t(b.Width()) * b.Height() * 4}, 6));
        }
        entry.Crc = Crc(entry.Data);
    }
    Insert(std::move(entry));
}

std::optional<TBitmap32> TThumbnailCache::Decode(const TEntry& entry) {
    // The CRC is checked first, so data that does not match never reaches the decoders.
    if (Crc(entry.Data) != entry.Crc) return std::nullopt;
    try {
        TBitmap32 bitmap;
        if (entry.Codec == kCodecJpeg) {
            bitmap = PictureToBitmap32([&] {
                TPicture p = DecodeJpeg(AsSpan(entry.Data));
                NormalizeTo24Or32(p);
                return p;
            }());
        } else if (entry.Codec == kCodecDeflate) {
            const std::size_t size = std::size_t(entry.Width) * entry.Height * 4;
            const std::vector<std::uint8_t> raw = ZlibInflate(AsSpan(entry.Data), size);
            // The inflated size must be exactly width × height × 4; any other length is rejected.
            if (raw.size() != size) return std::nullopt;
            bitmap.SetSize(entry.Width, entry.Height);
            std::memcpy(bitmap.Bits(), raw.data(), size);
        }
        // This also rejects an unknown codec, which leaves the bitmap empty while stored sides are
        // at least 1, and a JPEG whose size differs from the one recorded.
        if (bitmap.Width() != entry.Width || bitmap.Height() != entry.Height) return std::nullopt;
        return bitmap;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool SameKey(const TThumbnailKey& a, const TThumbnailKey& b) {
    return a.Path == b.Path && a.FileSize == b.FileSize && a.Modified == b.Modified &&
           a.BoxWidth == b.BoxWidth && a.BoxHeight == b.BoxHeight;
}

// Read-only: it neither decodes nor verifies, and it leaves the recency order alone.
bool TThumbnailCache::Has(const TThumbnailKey& key) const {
    const auto found = index_.constFind(key.Path);
    return found != index_.constEnd() && SameKey((*found)->Key, key);
}

std::optional<TCachedThumbnail> TThumbnailCache::Find(const TThumbnailKey& key) {
    const auto found = index_.constFind(key.Path);
    if (found == index_.constEnd()) return std::nullopt;
    const TList::iterator it = *found;
    // The same path with another size, time or box is stale, so the entry is dropped now instead
    // of waiting for eviction.
    if (!SameKey(it->Key, key)) {
        Erase(it);
        return std::nullopt;
    }
    TCachedThumbnail result;
    result.Failed = it->Failed;
    result.SourceWidth = it->SourceWidth;
    result.SourceHeight = it->SourceHeight;
    if (!it->Failed) {
        std::optional<TBitmap32> bitmap = Decode(*it);
        if (!bitmap) {
            Erase(it);
            return std::nullopt;
        }
        result.Bitmap = std::move(*bitmap);
    }
    // splice relinks the node without copying it, so the iterator held in index_ stays valid.
    entries_.splice(entries_.end(), entries_, it); // now the most recently used
    return result;
}

void TThumbnailCache::Save(const QString& fileName) {
    TWriter w;
    w.Raw(kMagic, sizeof kMagic);
    // The layout is the magic, the count, then for each entry its path, key, flags, sizes, CRC and
    // data. Load reads the fields in this same order.
    w.U32(quint32(entries_.size()));
    // Entries are written from least to most recently used, so Load's Insert calls rebuild the
    // same recency order.
    for (const TEntry& e : entries_) {
        w.Bytes(e.Key.Path.toUtf8());
        w.I64(e.Key.FileSize);
        w.I64(e.Key.Modified);
        w.U32(quint32(e.Key.BoxWidth));
        w.U32(quint32(e.Key.BoxHeight));
        w.U8(e.Failed ? 1 : 0);
        w.U8(e.Codec);
        w.U32(quint32(e.SourceWidth));
        w.U32(quint32(e.SourceHeight));
        w.U32(quint32(e.Width));
        w.U32(quint32(e.Height));
        w.U32(e.Crc);
        w.Bytes(e.Data);
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    WriteFileAtomically(fileName, w.Result());
    // Reached only when neither the folder creation nor the write threw, so a failed Save leaves
    // Changed set.
    changed_ = false;
}

bool TThumbnailCache::Load(const QString& fileName) {
    Clear();
    // Clear may have set changed_; it is reset so that a missing file does not count as a change.
    changed_ = false;
    QFile file(fileName);
    if (!file.exists()) return false;
    // From here on a file that is not taken is marked for replacement by the next Save.
    changed_ = true;
    // A cache several times its budget was not written by this program.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * budget_ + 4096) return false;
    // With the default budget the size limit is 4 × 50331648 + 4096 = 201330688 bytes.
    const QByteArray data = file.readAll();
    TReader r(data);
    char magic[sizeof kMagic] = {};
    r.Raw(magic, sizeof magic);
    if (!r.Ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
    const quint32 count = r.U32();
    TList loaded;
    // The loop stops at the first failed read, and count is never used to reserve anything up
    // front.
    for (quint32 i = 0; i < count && r.Ok(); ++i) {
        TEntry e;
        e.Key.Path = QString::fromUtf8(r.Bytes(kMaxPathBytes));
        e.Key.FileSize = r.I64();
        e.Key.Modified = r.I64();
        e.Key.BoxWidth = int(r.U32());
        e.Key.BoxHeight = int(r.U32());
        const quint8 failed = r.U8();
        e.Codec = r.U8();
        e.SourceWidth = int(r.U32());
        e.SourceHeight = int(r.U32());
        e.Width = int(r.U32());
        e.Height = int(r.U32());
        e.Crc = r.U32();
        // The limit is 1024 × 1024 × 4 + 1024 = 4195328 bytes, room for the uncompressed pixels of
        // the largest thumbnail plus a margin.
        e.Data = r.Bytes(qint64(kMaxSide) * kMaxSide * 4 + 1024);
        e.Failed = failed == 1;
        // A failed entry must carry no codec and no data; any other entry needs a known codec and
        // sides from 1 to 1024. A bad entry or a flag byte above 1 rejects the whole file, not
        // just that entry.
        const bool shapeOk = e.Failed ? e.Codec == kCodecNone && e.Data.isEmpty()
                                      : (e.Codec == kCodecJpeg || e.Codec == kCodecDeflate) &&
                                            SideOk(e.Width) && SideOk(e.Height);
        if (failed > 1 || !shapeOk || e.Key.Path.isEmpty()) r.Fail();
        if (r.Ok()) loaded.push_back(std::move(e));
    }
    // Trailing bytes after the last entry also reject the file, and nothing read is kept unless
    // the whole file parsed.
    if (!r.Ok() || !r.AtEnd()) return false;
    // Going through Insert means a duplicate path keeps the later entry, and the budget is
    // enforced as if each entry were stored again.
    for (TEntry& e : loaded)
        Insert(std::move(e));
    changed_ = false;
    return true;
}

} // namespace vz
