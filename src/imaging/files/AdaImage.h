#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/AdaHeader.h"
#include "imaging/files/IffChunk.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace vz {

// An ADA image file in memory: one "ION*" chunk holding the version record and a
// sequence of named image entries. Entries are appended from the working bitmap
// with the settings of `Header` (colour model, codec, channel size) and found and
// decoded by name and entry ID; a decoded entry is a 24-bit picture. An object is
// used either to write (set header and bitmap, add entries, save) or to read (open,
// load entries), once. Damaged data raises EImageError (or a chunk error).
class TAdaImage {
public:
    static constexpr const char* kNormalID = "NORI";
    static constexpr const char* kAlphaID = "ALPI";

    TAdaImage();
    virtual ~TAdaImage() = default;

    // False when the file does not exist or is not an ADA file (chunk ID or version).
    bool LoadFromFile(const std::string& fileName);
    bool LoadFromStream(std::istream& stream);
    void SaveToStream(std::ostream& stream);

    void SetBitmap(TPicture bitmap) { bitmap_ = std::move(bitmap); }
    const TPicture& Bitmap() const { return bitmap_; }
    // Hands the working bitmap over without copying it; the object's bitmap is empty.
    TPicture TakeBitmap() { return std::exchange(bitmap_, TPicture{}); }

    // Writes one entry from the working bitmap; an empty bitmap writes nothing.
    virtual void AddImage(const std::string& name, const std::string& entryID);
    void AddNormalImage(const std::string& name) { AddImage(name, kNormalID); }
    // A grey entry "ALPI" with 8-bit channels, whatever the header's model.
    void AddAlphaImage(const std::string& name);

    // Positions the chunk at the header of the entry with this name and entry ID.
    bool Find(const std::string& name, const std::string& entryID);
    // Decodes the entry into the working bitmap; false when it is not there. When
    // nothing is loaded or the name is empty the bitmap becomes empty. Entries
    // without a header ("INFO", "ITAC") hold no picture and leave the bitmap as it is.
    bool LoadEntry(const std::string& name, const std::string& entryID);

    bool Loaded() const { return loaded_; }
    std::uint8_t FlagByte() const { return flagByte_; }
    const TIffChunk& Chunk() const { return chunk_; }

    TAdaHeader Header = TAdaHeader::Defaults();
    std::uint8_t JpegQuality = 90;
    bool JpegProgressive = false;

protected:
    // Goes back to the first entry when a search left the read position elsewhere.
    virtual void RewindIfNeeded();
    // Called before the first entry of a search is read; false when there is none.
    virtual bool PrepareFind() { return true; }
    // Moves from the end of a skipped entry to the next one; false at the end.
    virtual bool ToNextEntry() { return !chunk_.AtEnd(); }

    void DecodeEntry(const std::string& entryID);
    // Reads past the header, size and data of an entry whose ID and name were read.
    void SkipEntry(const std::string& entryID);
    static bool HasHeader(const std::string& entryID);

    TIffChunk chunk_;
    TPicture bitmap_;
    std::uint8_t flagByte_ = 0;
    bool loaded_ = false;
    bool rewindNeeded_ = false;
    bool alphaMode_ = false;
    bool usePending_ = false;
    std::string pendingID_;
    std::string pendingName_;

private:
    TAdaHeader EntryHeaderFor(const TPicture& bitmap) const;
    void WriteEncodedEntry(TAdaHeader& header);
};

} // namespace vz
