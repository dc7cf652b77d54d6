/*
 * Decodes the primary image of a HEIF or AVIF file held in memory into a new 8-bit-per-channel
 * record, and encodes a record as AVIF into a byte vector, both through libheif. Decoding goes
 * context, primary handle, size checks, decoded interleaved RGB or RGBA plane, row copy into a
 * tightly packed buffer, channel swap, optional unpremultiply, then HandOver. Encoding runs the
 * same steps the other way, with the finished file collected by the WriteToVector callback. Every
 * libheif object is held by a unique_ptr with a matching deleter, so every early return releases
 * what was allocated so far.
 */
#include "HeifCodec.h"

#include "common/PluginSupport.h"

#include <libheif/heif.h>

#include <memory>

namespace vz::plugin {

namespace {

// Each deleter calls the libheif release function for its type, so the unique_ptr aliases below
// free contexts, handles, images, options and encoders on every return path.
struct TContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct THandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct TImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct TDecodingDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct TEncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
using TContext = std::unique_ptr<heif_context, TContextDeleter>;
using THandle = std::unique_ptr<heif_image_handle, THandleDeleter>;
using THeifImage = std::unique_ptr<heif_image, TImageDeleter>;

// Only the error code is tested; the sub-code and message are ignored.
bool Failed(const heif_error& error) {
    return error.code != heif_error_Ok;
}

// Premultiplied samples back to straight ones.
void Unpremultiply(std::uint8_t* bgra, std::size_t count) {
    // Pixels with alpha 0 are left as they are, which avoids a division by zero, and pixels with
    // alpha 255 are already straight.
    for (std::size_t i = 0; i < count; ++i, bgra += 4) {
        // Rounded division: colour 64 with alpha 128 gives (64*255+64)/128 = 128. A colour larger
        // than its alpha, such as 200 with alpha 100, would give 510, so the result is capped at
        // 255.
        const unsigned a = bgra[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            bgra[c] = std::uint8_t(std::min(255u, (bgra[c] * 255u + a / 2) / a));
    }
}

// A heif_writer callback: userdata is the output vector passed to heif_context_write, and each
// chunk libheif hands over is appended to it, so the vector must be empty beforehand.
heif_error WriteToVector(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(userdata);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

// heif_init runs on every call; the plug-in caches the result. With both decoders the filter ends
// in "*.heic;*.heif;*.hif;*.avif". With only AV1 it ends in "*.avif" with no leading separator,
// because patterns is still empty. With neither it is the empty string.
std::string HeifLoadFilter() {
    heif_init(nullptr);
    std::string patterns;
    if (heif_have_decoder_for_format(heif_compression_HEVC)) patterns = "*.heic;*.heif;*.hif";
    if (heif_have_decoder_for_format(heif_compression_AV1))
        patterns += std::string(patterns.empty() ? "" : ";") + "*.avif";
    return patterns.empty() ? std::string() : "HEIF/AVIF Image (32 bit)|" + patterns;
}

std::string HeifSaveFilter() {
    heif_init(nullptr);
    return heif_have_encoder_for_format(heif_compression_AV1) ? "AVIF Image (32 bit)|*.avif"
                                                              : std::string();
}

std::int32_t DecodeHeif(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                        long long maxPixels) {
    // Anything shorter than 12 bytes is refused before libheif sees it.
    if (!data || size < 12) return kBadData;
    TContext context(heif_context_alloc());
    if (!context) return kBadData;
    heif_context_set_maximum_image_size_limit(context.get(), kMaxImageSide);
    // The context reads the caller's buffer without copying it, so data must stay valid until the
    // context is freed when this function returns.
    if (Failed(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr)))
        return kBadData;
    heif_image_handle* rawHandle = nullptr;
    if (Failed(heif_context_get_primary_image_handle(context.get(), &rawHandle))) return kBadData;
    THandle handle(rawHandle);
    // Both the stored and the displayed (rotated) size must be within limits.
    for (const auto& [w, h] : {std::pair{heif_image_handle_get_width(handle.get()),
                                         heif_image_handle_get_height(handle.get())},
                               std::pair{heif_image_handle_get_ispe_width(handle.get()),
                                         heif_image_handle_get_ispe_height(handle.get())}})
        if (const std::int32_t result = SizeResult(w, h, maxPixels)) return result;
    // The alpha flag decides both the chroma asked of the decoder and the 3- or 4-byte layout of
    // the record.
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    std::unique_ptr<heif_decoding_options, TDecodingDeleter> options(heif_decoding_options_alloc());
    if (!options) return kBadData;
    // HDR sources are reduced to 8 bits here, so the 8-bit check after decoding accepts them.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    if (Failed(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                 options.get())))
        return kBadData;
    THeifImage decoded(rawImage);
    const int width = heif_image_get_primary_width(decoded.get()),
              height = heif_image_get_primary_height(decoded.get());
    // The decoded plane's size is checked again, because the handle's sizes were checked before
    // the image existed.
    if (const std::int32_t result = SizeResult(width, height, maxPixels)) return result;
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int bytes = alpha ? 4 : 3;
    // The stride must cover a full row of width*bytes, so each row copy below stays inside the
    // plane.
    if (!plane ||
        heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved) != 8 ||
        stride < width * bytes)
        return kBadData;
    std::uint8_t* pixels = NewPixels(width, height, bytes);
    // A failed allocation is reported as too large, not as bad data.
    if (!pixels) return kTooLarge;
    // Rows are copied one at a time to drop any padding libheif puts after each row of the plane.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + std::size_t(width) * bytes * y, plane + std::size_t(stride) * y,
                    std::size_t(width) * bytes);
    const std::size_t count = std::size_t(width) * height;
    SwapRedBlue(pixels, count, bytes);
    // Only premultiplied files are converted, after SwapRedBlue, which leaves the alpha byte in
    // place.
    if (alpha && heif_image_handle_is_premultiplied_alpha(handle.get()))
        Unpremultiply(pixels, count);
    HandOver(image, width, height, bytes, alpha ? kPluginBgra32 : 3, pixels);
    return kOk;
}

std::int32_t EncodeAvif(const TImageContainer& image, std::vector<std::uint8_t>& out) {
    const bool alpha = image.PixelFormat == kPluginBgra32;
    std::vector<std::uint8_t> packed;
    // A failed PackedBgr means a wrong format when pixels exist, and bad data when there are none.
    if (!PackedBgr(image, alpha, packed)) return image.Pixels ? kBadFormat : kBadData;
    const int bytes = alpha ? 4 : 3;
    SwapRedBlue(packed.data(), std::size_t(image.Width) * image.Height, bytes);

    TContext context(heif_context_alloc());
    if (!context) return kBadData;
    heif_encoder* rawEncoder = nullptr;
    // A missing AV1 encoder is reported as an unsupported format.
    if (Failed(
            heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &rawEncoder)))
        return kBadFormat;
    std::unique_ptr<heif_encoder, TEncoderDeleter> encoder(rawEncoder);
    // Quality is set first and lossless second; with lossless=1 the encoder is asked for lossless
    // output and the quality value is still passed.
    const bool lossless = NumberOption(image.Options, "lossless", 0, 0, 1) >= 1;
    heif_encoder_set_lossy_quality(encoder.get(),
                                   int(NumberOption(image.Options, "quality", 90, 0, 100)));
    heif_encoder_set_lossless(encoder.get(), lossless);

    heif_image* rawImage = nullptr;
    if (Failed(heif_image_create(image.Width, image.Height, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                 &rawImage)))
        return kBadData;
    THeifImage picture(rawImage);
    if (Failed(heif_image_add_plane(picture.get(), heif_channel_interleaved, image.Width,
                                    image.Height, 8)))
        return kBadData;
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    if (!plane) return kBadData;
    // Each packed row goes to the start of its plane row; the plane's stride may be larger than
    // width*bytes.
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(plane + std::size_t(stride) * y,
                    packed.data() + std::size_t(image.Width) * bytes * y,
                    std::size_t(image.Width) * bytes);
    if (Failed(heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr,
                                         nullptr)))
        return kBadData;
    // Version 1 of the writer interface, with the output vector as userdata.
    heif_writer writer{1, WriteToVector};
    // Earlier contents of out are dropped because the writer only appends.
    out.clear();
    if (Failed(heif_context_write(context.get(), &writer, &out))) return kBadData;
    return kOk;
}

} // namespace vz::plugin
