/*
 * Encodes a TGifMaker into GIF bytes in memory with giflib. Bytes opens an encoder whose write
 * callback appends to a local buffer, then writes the screen descriptor with the global table, the
 * optional looping block and each frame in turn, and closes the encoder to finish the file. Every
 * giflib failure becomes a std::runtime_error.
 */
#include "support/GifMaker.h"

#include <algorithm>
#include <stdexcept>

#include <gif_lib.h>

namespace vz::test {

namespace {

// giflib's write callback: UserData is the TBytes handed to EGifOpen, and returning `length`
// reports every byte as written.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<TBytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Splits each 0xRRGGBB value into its bytes, so 0x336699 gives red 0x33, green 0x66 and blue 0x99;
// an empty list gives a null table, meaning none.
ColorMapObject* MakeMap(const std::vector<TRgb>& colours) {
    if (colours.empty()) return nullptr;
    std::vector<GifColorType> entries;
    for (TRgb c : colours)
        entries.push_back({GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
    return GifMakeMapObject(int(entries.size()), entries.data());
}

void Check(int result, const char* what) {
    if (result == GIF_ERROR) throw std::runtime_error(std::string("giflib: ") + what);
}

void PutLooping(GifFileType* gif, int loops) {
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "looping leader");
    Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "looping name");
    // The count goes low byte first: 300 loops give 44, then 1.
    const GifByteType count[3] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8)};
    Check(EGifPutExtensionBlock(gif, 3, count), "looping count");
    Check(EGifPutExtensionTrailer(gif), "looping trailer");
}

void PutFrame(GifFileType* gif, const TGifMakerFrame& f) {
    if (f.Control) {
        GraphicsControlBlock control{};
        control.DisposalMode = f.Disposal;
        control.DelayTime = f.DelayCs;
        control.TransparentColor = f.Transparent;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block), "control block");
    }
    ColorMapObject* local = MakeMap(f.LocalColours);
    const int put = EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlaced, local);
    // Freed before the result is checked, so a failing descriptor does not leak the table.
    if (local) GifFreeMapObject(local);
    Check(put, "image descriptor");
    if (f.Indices.size() != std::size_t(f.Width) * std::size_t(f.Height))
        throw std::runtime_error("frame indices do not match its size");
    // Rows in the order they are written. Interlaced, the four passes give rows 0, 8, 4, 2, 6, 1,
    // 3, 5, 7, 9 for a height of 10.
    std::vector<int> order;
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (f.Interlaced ? 4 : 1); ++pass)
        for (int y = f.Interlaced ? starts[pass] : 0; y < f.Height;
             y += f.Interlaced ? steps[pass] : 1)
            order.push_back(y);
    std::vector<GifPixelType> line(std::size_t(f.Width));
    for (int y : order) {
        std::copy_n(f.Indices.begin() + std::ptrdiff_t(y) * f.Width, f.Width, line.begin());
        Check(EGifPutLine(gif, line.data(), f.Width), "image line");
    }
}

} // namespace

TBytes TGifMaker::Bytes() const {
    TBytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
    if (!gif) throw std::runtime_error("giflib: cannot open the encoder");
    // Writes the 89 version, which the graphic control and application extensions belong to.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(Colours);
    const int screen = EGifPutScreenDesc(gif, Width, Height, 8, Background, global);
    if (global) GifFreeMapObject(global);
    // On any throw the encoder is closed before the exception goes on, so its handle is not left
    // open.
    try {
        Check(screen, "screen descriptor");
        if (Loops) PutLooping(gif, *Loops);
        for (const TGifMakerFrame& frame : Frames)
            PutFrame(gif, frame);
    } catch (...) {
        EGifCloseFile(gif, &error);
        throw;
    }
    // Closing writes the end of the file into `out`, so the bytes are complete only after this
    // call.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::runtime_error("giflib: close");
    return out;
}

TGifMakerFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index, int delayCs,
                          int disposal) {
    TGifMakerFrame frame;
    frame.Left = left;
    frame.Top = top;
    frame.Width = width;
    frame.Height = height;
    frame.Indices.assign(std::size_t(width) * std::size_t(height), index);
    frame.DelayCs = delayCs;
    frame.Disposal = disposal;
    return frame;
}

} // namespace vz::test
