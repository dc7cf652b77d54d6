/*
 * Decodes a JPEG XL file held in memory into an 8-bit 3- or 4-channel record, and encodes a record
 * into a JPEG XL byte vector, through libjxl. The decoder runs an event loop: basic info sets the
 * size check and channel count, the buffer request gets a newly allocated buffer, and the
 * full-image event ends decoding. The encoder takes a single sRGB frame, lossless or at a distance
 * from the options, and drains its output into a growing vector. TPixels frees the pixels on every
 * early return and gives them up only when they are handed over.
 */
#include "JxlCodec.h"

#include "common/PluginSupport.h"

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <cmath>
#include <memory>
#include <utility>

namespace vz::plugin {

namespace {

// Deleters for the decoder, encoder and thread runner, so every early return destroys them.
struct TDecoderDeleter {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct TEncoderDeleter {
    void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};
struct TRunnerDeleter {
    void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};
using TRunner = std::unique_ptr<void, TRunnerDeleter>;

// Uses libjxl's default worker count; a null result means the runner could not be created.
TRunner MakeRunner() {
    return TRunner(
        JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
}

// Pixels handed over when decoding succeeds, released otherwise.
struct TPixels {
    // Owns the buffer until Release; the destructor frees it with delete[] on every return that
    // does not hand it over.
    std::uint8_t* Data = nullptr;
    ~TPixels() { delete[] Data; }
    std::uint8_t* Release() { return std::exchange(Data, nullptr); }
};

} // namespace

// Three ranges: 100 or more gives 0, meaning lossless. From 30 to 100 the distance is linear: 90
// gives 0.1+10*0.09 = 1.0 and 30 gives 6.4. Below 30 it grows exponentially: 0 gives
// 6.4+2.5^6/6.25 = 45.46.
double JxlDistanceOfQuality(double quality) {
    if (quality >= 100) return 0;
    if (quality >= 30) return 0.1 + (100 - quality) * 0.09;
    return 6.4 + std::pow(2.5, (30 - quality) / 5.0) / 6.25;
}

std::int32_t DecodeJxl(const std::uint8_t* data, std::size_t size, bool threads,
                       TImageContainer& image, long long maxPixels) {
    // Only results of codestream or container are accepted; too few bytes and an invalid signature
    // are both refused.
    if (!data || JxlSignatureCheck(data, size) < JXL_SIG_CODESTREAM) return kBadData;
    std::unique_ptr<JxlDecoder, TDecoderDeleter> decoder(JxlDecoderCreate(nullptr));
    if (!decoder) return kBadData;
    // Threads are optional here: if the runner cannot be created, decoding continues on one
    // thread.
    TRunner runner = threads ? MakeRunner() : nullptr;
    if (runner && JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner,
                                              runner.get()) != JXL_DEC_SUCCESS)
        return kBadData;
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        return kBadData;
    // The whole file is already in memory, so a truncated file ends in an error status instead of
    // a request for more input.
    JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info{};
    // Three 8-bit channels in native order with no row alignment; the channel count is updated
    // once basic info is known.
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    TPixels pixels;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return kBadData;
            // The size is checked before any buffer is asked for.
            if (const std::int32_t result = SizeResult(info.xsize, info.ysize, maxPixels))
                return result;
            format.num_channels = info.alpha_bits > 0 ? 4 : 3;
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            // The decoder's required size must equal the tightly packed size. A second buffer
            // request finds pixels.Data already set and is refused.
            const std::size_t need = std::size_t(info.xsize) * info.ysize * format.num_channels;
            std::size_t wanted = 0;
            if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &wanted) != JXL_DEC_SUCCESS ||
                wanted != need || pixels.Data)
                return kBadData;
            pixels.Data = NewPixels(info.xsize, info.ysize, int(format.num_channels));
            if (!pixels.Data) return kTooLarge;
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.Data, need) !=
                JXL_DEC_SUCCESS)
                return kBadData;
        } else if (status == JXL_DEC_FULL_IMAGE) {
            // Only the first frame is decoded; further frames of an animation are ignored.
            break; // the first frame is the picture
        } else {
            return kBadData; // errors, truncated input, or a file without a frame
        }
    }
    if (!pixels.Data) return kBadData;
    const int bytes = int(format.num_channels);
    // The decoder turns the picture as the file says; the sizes are stored unturned.
    const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
    const int width = int(transposed ? info.ysize : info.xsize),
              height = int(transposed ? info.xsize : info.ysize);
    SwapRedBlue(pixels.Data, std::size_t(width) * height, bytes);
    // Release gives ownership of the buffer to the record, so TPixels no longer frees it.
    HandOver(image, width, height, bytes, bytes == 4 ? kPluginBgra32 : 3, pixels.Release());
    return kOk;
}

std::int32_t EncodeJxl(const TImageContainer& image, std::vector<std::uint8_t>& out) {
    const bool alpha = image.PixelFormat == kPluginBgra32;
    std::vector<std::uint8_t> packed;
    if (!PackedBgr(image, alpha, packed)) return image.Pixels ? kBadFormat : kBadData;
    const int bytes = alpha ? 4 : 3;
    SwapRedBlue(packed.data(), std::size_t(image.Width) * image.Height, bytes);

    // The distance defaults to 1 within 0 to 25; a "quality" option, when present, replaces it.
    double distance = NumberOption(image.Options, "distance", 1, 0, 25);
    if (!OptionValue(image.Options, "quality").empty())
        distance = JxlDistanceOfQuality(NumberOption(image.Options, "quality", 90, 0, 100));
    // A tiny distance also means lossless, so quality=100, which gives distance 0, is written
    // losslessly.
    const bool lossless = NumberOption(image.Options, "lossless", 0, 0, 1) >= 1 || distance < 0.01;

    std::unique_ptr<JxlEncoder, TEncoderDeleter> encoder(JxlEncoderCreate(nullptr));
    // Unlike decoding, encoding always uses a runner, and fails if none can be created.
    TRunner runner = MakeRunner();
    if (!encoder || !runner ||
        JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_ENC_SUCCESS)
        return kBadData;
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = std::uint32_t(image.Width);
    info.ysize = std::uint32_t(image.Height);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = alpha ? 8 : 0;
    info.num_extra_channels = alpha ? 1 : 0;
    // Lossless frames keep the original colour profile; lossy frames may convert it internally.
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS) return kBadData;
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    if (JxlEncoderSetColorEncoding(encoder.get(), &colour) != JXL_ENC_SUCCESS) return kBadData;
    // The frame settings belong to the encoder and are released with it.
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    if (!settings) return kBadData;
    if (lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE) != JXL_ENC_SUCCESS
                 : JxlEncoderSetFrameDistance(settings, float(distance)) != JXL_ENC_SUCCESS)
        return kBadData;
    const JxlPixelFormat format{std::uint32_t(bytes), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(settings, &format, packed.data(), packed.size()) != JXL_ENC_SUCCESS)
        return kBadData;
    // Closing the input after the single frame lets ProcessOutput finish the file.
    JxlEncoderCloseInput(encoder.get());
    // Output starts at 64 KiB and doubles whenever the encoder needs more. After the first 65536
    // bytes, used is 65536, the vector grows to 131072 and avail becomes 65536; next is rebuilt
    // because resizing may move the data.
    out.resize(64 * 1024);
    std::uint8_t* next = out.data();
    std::size_t avail = out.size();
    for (;;) {
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &avail);
        if (status == JXL_ENC_SUCCESS) break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT) return kBadData;
        const std::size_t used = std::size_t(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        avail = out.size() - used;
    }
    // The vector is trimmed to the bytes actually written.
    out.resize(std::size_t(next - out.data()));
    return kOk;
}

} // namespace vz::plugin
