#pragma once

#include "imaging/core/ImageError.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace vz {

// Errors of the chunk container. The hierarchy is part of the interface: the bad-ID,
// too-long, out-of-data and immutable errors are chunk errors (EIffChunkError); invalid
// arguments, malformed chunks and invalid reads stand beside them.
class EIffChunkError : public EImageError {
public:
    using EImageError::EImageError;
};
class EIffInvalidArgumentError : public EImageError {
public:
    using EImageError::EImageError;
};
class EIffMalformedError : public EImageError {
public:
    using EImageError::EImageError;
};
class EIffInvalidReadError : public EImageError {
public:
    using EImageError::EImageError;
};
class EIffBadIdError : public EIffChunkError {
public:
    using EIffChunkError::EIffChunkError;
};
class EIffStringTooLongError : public EIffChunkError {
public:
    using EIffChunkError::EIffChunkError;
};
class EIffOutOfDataError : public EIffChunkError {
public:
    using EIffChunkError::EIffChunkError;
};
class EIffImmutableError : public EIffChunkError {
public:
    using EIffChunkError::EIffChunkError;
};

// One chunk of an IFF-style file held in memory: a four-character ID and its data.
// Items (IDs, big-endian 32-bit integers, NUL-terminated strings, fixed string fields)
// are appended at the end of the data on an even offset, a zero pad byte keeping the
// alignment; raw bytes are appended as given. Reading takes the same items off the
// front in the same order. Reads are tolerant: reading past the end returns what is
// left. The serialised form is ID, big-endian length, data and a pad byte after odd
// data.
class TIffChunk {
public:
    static constexpr int kMaxStringLength = 255;
    static constexpr int kMaxStringField = 256;

    TIffChunk();
    explicit TIffChunk(const std::string& id); // CreateWithID

    // Checks an ID: printable ASCII only, exactly four characters, spaces only trailing.
    static std::string ValidateID(const std::string& text);

    const std::string& ID() const { return id_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::int32_t DataSize() const { return static_cast<std::int32_t>(data_.size()); }
    std::int32_t Remainder() const { return remainder_; }
    std::int32_t Position() const { return DataSize() - remainder_; }

    void Clear();
    void Rewind() { remainder_ = DataSize(); }
    bool AtEnd() const { return remainder_ < 1; }

    void SaveToStream(std::ostream& stream);
    void LoadFromStream(std::istream& stream);

    void WriteID(const std::string& text);
    void WriteInt32(std::int32_t value);
    void WriteString(const std::string& text);
    void WriteStringField(const std::string& text, int size);
    void WriteBytes(const void* buffer, std::int64_t count);
    void WriteFromStream(std::istream& stream, std::int64_t count);

    std::string ReadID();
    std::int32_t ReadInt32();
    std::string ReadString();
    std::string ReadStringField(int size);
    // Copies count bytes, or what remains when fewer do; returns the number copied.
    std::int64_t ReadBytes(void* buffer, std::int64_t count);
    // Appends count bytes to the stream; fewer remaining fails with "Stream read error".
    void ReadToStream(std::ostream& stream, std::int64_t count);
    // The next count bytes in place, without copying; the same checks as ReadToStream.
    std::span<const std::uint8_t> ReadView(std::int64_t count);
    void Skip(std::int64_t count);

private:
    void CheckInvariants(int line) const;
    // Positions the read for a fixed-size item and returns the start offset.
    std::int32_t PrepareToReadFixedData(std::int64_t count, bool aligned);
    void AlignForWrite();
    void AlignForRead();
    void Append(const void* bytes, std::int64_t count);

    std::string id_;
    std::vector<std::uint8_t> data_;
    std::int32_t remainder_ = 0;
};

} // namespace vz
