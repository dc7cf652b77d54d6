/*
 * Shared GIF helpers. It provides a giflib decoder reading from a span through a cursor, and
 * raises giflib errors and other problems as EImageError with a common prefix. It also has the
 * signature check, the stored row order of plain and interlaced images, and palette building from
 * a giflib colour table.
 */
#include "imaging/files/GifStream.h"

#include "imaging/core/ImageError.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

// giflib has no text for some codes (0 among them).
std::string ErrorText(int code) {
    const char* text = GifErrorString(code);
    // Falls back to the numeric code so the message is never empty.
    return text ? text : "error " + std::to_string(code);
}

} // namespace

void FailGif(const std::string& problem) {
    throw EImageError("Invalid GIF file: " + problem);
}

void CheckGifSignature(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) FailGif("the file is empty");
    if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0)
        FailGif("missing GIF signature");
}

TGifStream::TGifStream(std::span<const std::uint8_t> bytes) : input_{bytes, 0} {
    int error = 0;
    gif_ = DGifOpen(&input_, Read, &error);
    // The handle points at input_, a member, so it reads from this object's own cursor.
    if (!gif_) FailGif(ErrorText(error));
}

TGifStream::~TGifStream() {
    int error = 0;
    DGifCloseFile(gif_, &error);
}

void TGifStream::FailLast() const {
    FailGif(ErrorText(gif_->Error));
}

int TGifStream::Read(GifFileType* gif, GifByteType* out, int count) {
    auto* input = static_cast<TInput*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(std::size_t(std::max(count, 0)), input->Bytes.size() - input->At);
    std::memcpy(out, input->Bytes.data() + input->At, n);
    input->At += n;
    return int(n);
}

std::vector<int> GifRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    // A height of zero or less gives an empty order.
    order.reserve(std::size_t(std::max(height, 0)));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

std::vector<TColor32> GifPalette(const ColorMapObject* map) {
    std::vector<TColor32> palette(256, 0xFF000000u);
    if (!map) return palette;
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        palette[std::size_t(i)] =
            Color32(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    return palette;
}

} // namespace vz
