/*
 * Keeps one IFF-style chunk in memory and serialises it. The data buffer grows only through
 * Append, and remainder_ counts the unread bytes from the end, so the read position is DataSize
 * minus remainder_. Appending leaves that position where it was, LoadFromStream and Rewind put it
 * at zero, and each read or Skip moves it forward. Items of more than one byte are written and
 * read on even offsets: one zero pad byte is inserted on write and skipped on read. The ID is
 * always four characters, either the blank ID or one that passed ValidateID.
 */
#include "imaging/files/IffChunk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace vz {

namespace {

// Four spaces pass ValidateID, since spaces may trail.
const std::string kBlankID = "    ";
// Keeping the data at most this many bytes lets DataSize, Position and remainder_ be 32-bit
// values.
constexpr std::int64_t kMaxDataSize = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void ThrowStreamReadError() {
    throw EImageError("Stream read error");
}

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
    out[0] = std::uint8_t(value >> 24);
    out[1] = std::uint8_t(value >> 16);
    out[2] = std::uint8_t(value >> 8);
    out[3] = std::uint8_t(value);
}

std::uint32_t GetBigEndian32(const std::uint8_t* in) {
    return (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) |
           (std::uint32_t(in[2]) << 8) | std::uint32_t(in[3]);
}

// Bytes from the stream's read position to its end; 0 when the stream cannot tell.
std::int64_t BytesLeftIn(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    // A stream that cannot report its position gives -1 here; on the normal path the read position
    // is restored before returning.
    if (here == std::istream::pos_type(-1)) return 0;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || end < here) return 0;
    return static_cast<std::int64_t>(end - here);
}

} // namespace

TIffChunk::TIffChunk() : id_(kBlankID) {}

TIffChunk::TIffChunk(const std::string& id) : id_(ValidateID(id)) {}

std::string TIffChunk::ValidateID(const std::string& text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Characters are checked before the length, so an ID with a control character gets this
        // message even when its length is also wrong.
        if (u < 0x20 || u > 0x7E)
            throw EIffBadIdError("A chunk or form ID must not have characters outside the range \" "
                                 "\"(0x20) to \"~\"(0x7E).");
    }
    if (text.size() != 4)
        throw EIffBadIdError("Invalid chunk or form ID '" + text +
                             "': An ID must have exactly four characters.");
    // A space may be followed only by another space: "AB  " and "    " pass, "A B " fails.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == ' ' && text[i + 1] != ' ')
            throw EIffBadIdError("Invalid chunk or form ID '" + text +
                                 "': Only trailing spaces are allowed.");
    }
    return text;
}

void TIffChunk::Clear() {
    data_.clear();
    remainder_ = 0;
}

void TIffChunk::SaveToStream(std::ostream& stream) {
    std::array<std::uint8_t, 8> head{};
    // id_ always holds four characters, so exactly four are copied.
    std::memcpy(head.data(), id_.data(), 4);
    PutBigEndian32(head.data() + 4, std::uint32_t(DataSize()));
    stream.write(reinterpret_cast<const char*>(head.data()), head.size());
    stream.write(reinterpret_cast<const char*>(data_.data()), std::streamsize(data_.size()));
    // The pad byte is not counted in the length: five data bytes write length 5 and 14 bytes in
    // all.
    if (data_.size() % 2 == 1) stream.put('\0');
    remainder_ = 0;
}

void TIffChunk::LoadFromStream(std::istream& stream) {
    Clear();
    // Emptied and given the blank ID first, so an early return with fewer than 8 bytes left leaves
    // an empty blank chunk.
    id_ = kBlankID;
    try {
        const std::int64_t left = BytesLeftIn(stream);
        if (left < 8) return;
        std::array<std::uint8_t, 8> head{};
        if (!stream.read(reinterpret_cast<char*>(head.data()), head.size())) ThrowStreamReadError();
        // An ID that fails validation throws before the assignment, so id_ stays blank and the
        // handler below empties the data.
        id_ = ValidateID(std::string(reinterpret_cast<const char*>(head.data()), 4));
        const std::uint32_t length = GetBigEndian32(head.data() + 4);
        // A length with its top bit set is larger than any stream we can hold.
        if (length <= std::uint32_t(kMaxDataSize) && std::int64_t(length) <= left - 8) {
            data_.resize(length);
            if (!stream.read(reinterpret_cast<char*>(data_.data()), std::streamsize(length)))
                ThrowStreamReadError();
        }
        // Reading starts at offset 0 of the loaded data.
        remainder_ = DataSize();
    } catch (...) {
        // A failed read leaves no partial data behind.
        Clear();
        throw;
    }
}

void TIffChunk::Append(const void* bytes, std::int64_t count) {
    if (count <= 0) return;
    // The sum is formed in 64 bits, so the check itself cannot overflow.
    if (std::int64_t(data_.size()) + count > kMaxDataSize)
        throw EIffChunkError("A chunk cannot hold more than 2147483647 bytes of data.");
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    data_.insert(data_.end(), p, p + count);
    // Growing remainder_ with the data keeps the position: at position 4 of 8 bytes, appending 4
    // gives 12 bytes with 8 unread, still position 4.
    remainder_ += static_cast<std::int32_t>(count);
}

void TIffChunk::AlignForWrite() {
    // Example: after 5 data bytes, WriteInt32 appends a zero pad, so the integer sits at offset 6
    // and the data ends at 10.
    if (data_.size() % 2 == 1) {
        const std::uint8_t pad = 0;
        Append(&pad, 1);
    }
}

void TIffChunk::WriteID(const std::string& text) {
    const std::string id = ValidateID(text);
    AlignForWrite();
    Append(id.data(), 4);
}

void TIffChunk::WriteInt32(std::int32_t value) {
    std::uint8_t bytes[4];
    PutBigEndian32(bytes, std::uint32_t(value));
    AlignForWrite();
    Append(bytes, 4);
}

void TIffChunk::WriteString(const std::string& text) {
    if (text.size() > std::size_t(kMaxStringLength))
        throw EIffStringTooLongError("An IFF string within chunk data cannot be longer than " +
                                     std::to_string(kMaxStringLength) + " characters.");
    // One byte longer than the text so the NUL terminator is written.
    WriteStringField(text, int(text.size()) + 1);
}

void TIffChunk::WriteStringField(const std::string& text, int size) {
    if (size > kMaxStringField)
        throw EIffStringTooLongError("An IFF string field cannot be larger than " +
                                     std::to_string(kMaxStringField) + " bytes.");
    if (size < 1)
        throw EIffInvalidArgumentError(
            "An IFF string field cannot be smaller than 1 byte, including the NUL terminator.");
    AlignForWrite();
    // The zero-filled buffer supplies the NUL and any padding: "abc" in a 6-byte field writes a,
    // b, c and three zeros, while a field no longer than the text cuts it and carries no NUL.
    std::array<char, kMaxStringField> field{};
    std::memcpy(field.data(), text.data(), std::min<std::size_t>(text.size(), kMaxStringLength));
    Append(field.data(), size);
}

void TIffChunk::WriteBytes(const void* buffer, std::int64_t count) {
    if (count < 0)
        throw EIffInvalidArgumentError("Cannot add a negative number of bytes to a chunk.");
    Append(buffer, count);
}

void TIffChunk::WriteFromStream(std::istream& stream, std::int64_t count) {
    if (count < 0)
        throw EIffInvalidArgumentError("Cannot add a negative number of bytes to a chunk.");
    if (count == 0) {
        // A count of 0 takes the whole stream from its start, not from the current read position.
        stream.seekg(0);
        count = BytesLeftIn(stream);
    }
    // Checked before the buffer is allocated; a short read throws before anything is appended, so
    // the chunk is left unchanged.
    if (count > kMaxDataSize - std::int64_t(data_.size()))
        throw EIffChunkError("A chunk cannot hold more than 2147483647 bytes of data.");
    std::vector<char> bytes(static_cast<std::size_t>(count));
    if (!stream.read(bytes.data(), std::streamsize(count))) ThrowStreamReadError();
    Append(bytes.data(), count);
}

void TIffChunk::CheckInvariants(int line) const {
    // The data size is the buffer's size by construction; only the read position can drift.
    const std::string where = " (VegeIFF, line " + std::to_string(line) + ")";
    if (remainder_ < 0)
        throw EImageError("tChunk.PrepareToReadFixedData: Remainder is less than zero!" + where);
    if (remainder_ > DataSize())
        throw EImageError("tChunk.PrepareToReadFixedData: Remainder is greater than Data Size!" +
                          where);
}

std::int32_t TIffChunk::PrepareToReadFixedData(std::int64_t count, bool aligned) {
    CheckInvariants(__LINE__);
    if (count < 0)
        throw EIffInvalidArgumentError("Cannot read a negative number of bytes from a chunk.");
    std::int32_t start = Position();
    // Single-byte items are not aligned; at odd position 5 with data left, a multi-byte item
    // starts at 6 and the pad byte counts as read.
    if (aligned && count > 1 && start % 2 == 1 && remainder_ > 0) {
        ++start;
        --remainder_;
    }
    return start;
}

void TIffChunk::AlignForRead() {
    if (Position() % 2 == 1 && remainder_ > 0) --remainder_;
}

std::string TIffChunk::ReadID() {
    const std::int32_t start = PrepareToReadFixedData(4, true);
    // With fewer than four bytes left the string is short and ValidateID refuses it.
    const std::int32_t n = std::min<std::int32_t>(4, remainder_);
    remainder_ -= n;
    return ValidateID(std::string(reinterpret_cast<const char*>(data_.data()) + start, n));
}

std::int32_t TIffChunk::ReadInt32() {
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    const std::int32_t start = PrepareToReadFixedData(4, true);
    const std::int32_t n = std::min<std::int32_t>(4, remainder_);
    // Missing bytes stay zero and become the low-order bytes: the two remaining bytes 0x12 0x34
    // read as 0x12340000.
    std::memcpy(bytes, data_.data() + start, std::size_t(n));
    remainder_ -= n;
    return static_cast<std::int32_t>(GetBigEndian32(bytes));
}

std::string TIffChunk::ReadString() {
    // Saved before alignment, so an unterminated string also undoes the skipped pad byte.
    const std::int32_t before = remainder_;
    AlignForRead();
    const std::uint8_t* begin = data_.data() + Position();
    const std::uint8_t* end = data_.data() + data_.size();
    const std::uint8_t* nul = std::find(begin, end, std::uint8_t(0));
    std::string text(reinterpret_cast<const char*>(begin), std::size_t(nul - begin));
    if (nul == end)
        remainder_ = before; // unterminated: the string stays unread
    else
        remainder_ -= static_cast<std::int32_t>(nul - begin) + 1;
    return text;
}

std::string TIffChunk::ReadStringField(int size) {
    if (size < 0)
        throw EIffInvalidArgumentError("Cannot read a negative number of bytes from a chunk.");
    AlignForRead();
    const std::uint8_t* begin = data_.data() + Position();
    const std::uint8_t* end = data_.data() + data_.size();
    const std::uint8_t* nul = std::find(begin, end, std::uint8_t(0));
    // The position moves by the field size, or by what remains, wherever the NUL lies; a 6-byte
    // field holding "abc" and three NULs returns "abc" and advances 6.
    remainder_ -= std::min<std::int32_t>(size, remainder_);
    return std::string(reinterpret_cast<const char*>(begin), std::size_t(nul - begin));
}

std::int64_t TIffChunk::ReadBytes(void* buffer, std::int64_t count) {
    // Not aligned, since raw bytes are appended without padding; a negative count throws in
    // PrepareToReadFixedData.
    const std::int32_t start = PrepareToReadFixedData(count, false);
    const std::int64_t n = std::min<std::int64_t>(count, remainder_);
    if (n > 0) std::memcpy(buffer, data_.data() + start, std::size_t(n));
    remainder_ -= static_cast<std::int32_t>(n);
    return n;
}

std::span<const std::uint8_t> TIffChunk::ReadView(std::int64_t count) {
    const std::int32_t start = PrepareToReadFixedData(count, false);
    // Throws before the position moves; the span points into the data buffer and stays valid only
    // while that buffer is unchanged.
    if (count > remainder_) ThrowStreamReadError();
    remainder_ -= static_cast<std::int32_t>(count);
    return {data_.data() + start, std::size_t(count)};
}

void TIffChunk::ReadToStream(std::ostream& stream, std::int64_t count) {
    const std::span<const std::uint8_t> bytes = ReadView(count);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void TIffChunk::Skip(std::int64_t count) {
    if (count < 0)
        throw EIffInvalidArgumentError("Cannot skip a negative number of bytes in a chunk.");
    // Skipping past the end stops at the end.
    remainder_ -= static_cast<std::int32_t>(std::min<std::int64_t>(count, remainder_));
}

} // namespace vz
