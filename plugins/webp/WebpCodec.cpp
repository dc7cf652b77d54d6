/*
 * Decodes WebP files from memory into blue-green-red records, 24-bit or 32-bit with straight
 * alpha, reads their ICC profile, and encodes records back to WebP with libwebp. Still pictures
 * decode straight into a new buffer, while animations go through the animation decoder and keep
 * only their first composed frame. Each libwebp object is owned by a deleter or guard, so early
 * returns release it.
 */
#include "WebpCodec.h"

#include "common/PluginSupport.h"
#include "imaging/files/IccProfile.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <memory>

namespace vz::plugin {

namespace {

struct TAnimDecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The first frame of an animation, composed on the canvas as the file says.
std::int32_t DecodeFirstFrame(const std::uint8_t* data, std::size_t size, int width, int height,
                              TImageContainer& image) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return kBadData;
    // With BGRA the frame bytes match kPluginBgra32, so an animation always yields a 32-bit
    // record, whether or not it has alpha.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData whole{data, size};
    std::unique_ptr<WebPAnimDecoder, TAnimDecoderDeleter> decoder(
        WebPAnimDecoderNew(&whole, &options));
    if (!decoder) return kBadData;
    WebPAnimInfo info;
    // The canvas must match the header size the caller checked against maxPixels, because the copy
    // below relies on it.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != width ||
        int(info.canvas_height) != height)
        return kBadData;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    // The frame buffer belongs to the decoder and dies with it, hence the copy.
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame) return kBadData;
    std::uint8_t* pixels = NewPixels(width, height, 4);
    if (!pixels) return kTooLarge;
    std::memcpy(pixels, frame, std::size_t(width) * height * 4);
    HandOver(image, width, height, 4, kPluginBgra32, pixels);
    return kOk;
}

struct TDemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

struct TPictureGuard {
    WebPPicture* Picture;
    ~TPictureGuard() { WebPPictureFree(Picture); }
};

struct TWriterGuard {
    WebPMemoryWriter* Writer;
    ~TWriterGuard() { WebPMemoryWriterClear(Writer); }
};

} // namespace

std::vector<std::uint8_t> WebpIccProfile(const std::uint8_t* data, std::size_t size) {
    if (!data) return {};
    const WebPData whole{data, size};
    const std::unique_ptr<WebPDemuxer, TDemuxDeleter> demux(WebPDemux(&whole));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return {};
    WebPChunkIterator chunk;
    // Chunk numbers count from 1, so this is the first ICCP chunk.
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return {};
    std::vector<std::uint8_t> profile;
    // An oversized chunk yields an empty profile, but the iterator is still released.
    if (chunk.chunk.size <= kMaxIccProfileBytes)
        profile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

std::int32_t DecodeWebp(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                        long long maxPixels) {
    WebPBitstreamFeatures features;
    if (!data || WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return kBadData;
    const int width = features.width, height = features.height;
    if (const std::int32_t result = SizeResult(width, height, maxPixels)) return result;
    if (features.has_animation) return DecodeFirstFrame(data, size, width, height, image);
    const int bytes = features.has_alpha ? 4 : 3;
    std::uint8_t* pixels = NewPixels(width, height, bytes);
    if (!pixels) return kTooLarge;
    // The decode writes straight into this buffer. For 100x50 with alpha, the stride is 400 and
    // the total is 20000 bytes.
    const std::size_t total = std::size_t(width) * height * bytes;
    const int stride = width * bytes;
    const std::uint8_t* done = features.has_alpha
                                   ? WebPDecodeBGRAInto(data, size, pixels, total, stride)
                                   : WebPDecodeBGRInto(data, size, pixels, total, stride);
    if (!done) {
        delete[] pixels;
        return kBadData;
    }
    HandOver(image, width, height, bytes, features.has_alpha ? kPluginBgra32 : 3, pixels);
    return kOk;
}

std::int32_t EncodeWebp(const TImageContainer& image, std::vector<std::uint8_t>& out) {
    if (image.Width > WEBP_MAX_DIMENSION || image.Height > WEBP_MAX_DIMENSION) return kTooLarge;
    const bool alpha = image.PixelFormat == kPluginBgra32;
    std::vector<std::uint8_t> packed;
    // A failed pack counts as bad data when there are no pixels, and otherwise as an unsupported
    // format.
    if (!PackedBgr(image, alpha, packed)) return image.Pixels ? kBadFormat : kBadData;
    WebPConfig config;
    if (!WebPConfigInit(&config)) return kBadData;
    config.quality = float(NumberOption(image.Options, "quality", 90, 0, 100));
    // Any value of 1 or more turns lossless on, and exact then keeps the colour under fully
    // transparent pixels.
    config.lossless = NumberOption(image.Options, "lossless", 0, 0, 1) >= 1 ? 1 : 0;
    config.exact = config.lossless;
    if (!WebPValidateConfig(&config)) return kBadData;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return kBadData;
    picture.width = image.Width;
    picture.height = image.Height;
    picture.use_argb = config.lossless;
    // From here on, every return frees the picture's buffers, and the writer guard below is
    // destroyed first.
    TPictureGuard pictureGuard{&picture};
    const int ok = alpha ? WebPPictureImportBGRA(&picture, packed.data(), image.Width * 4)
                         : WebPPictureImportBGR(&picture, packed.data(), image.Width * 3);
    if (!ok) return kBadData;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    TWriterGuard writerGuard{&writer};
    // WebPMemoryWrite appends each piece of output to the writer passed as custom_ptr.
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    if (!WebPEncode(&config, &picture)) return kBadData;
    out.assign(writer.mem, writer.mem + writer.size);
    return kOk;
}

} // namespace vz::plugin
