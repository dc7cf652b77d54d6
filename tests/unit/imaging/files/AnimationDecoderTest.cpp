/*
 * Tests the animation decoders. TGifAnimation composes GIF frames onto a canvas as their disposal
 * and transparency require, reports each frame's delay and the play count, and copes with cut or
 * damaged files; TWebpAnimation decodes animated WebP built here with libwebp's encoder. NextFrame
 * hands out frames in order and wraps to index 0 on a fresh canvas. CheckAnimationSize holds the
 * canvas limits, and OpenAnimation chooses a decoder by file extension. GIF files come from
 * TGifMaker with a four-colour global table, so frame indices 0 to 3 stand for R, G, B and Y.
 */
#include "imaging/files/AnimationDecoder.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/GifAnimation.h"
#include "imaging/files/WebpAnimation.h"
#include "support/GifMaker.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <webp/encode.h>
#include <webp/mux.h>

#include <stdexcept>

namespace vz {
namespace {

using test::SolidFrame;
using test::TBytes;
using test::TGifMaker;
using test::TGifMakerFrame;

// Colours are 0xAARRGGBB; T is fully transparent black.
constexpr TColor32 R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, Y = 0xFFFFFF00, T = 0;
// The global table in 0xRRGGBB, in the same order as R, G, B, Y, so index 0 shows as R.
const std::vector<test::TRgb> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// Reads Width x Height colours from Bits() row by row; the size_t cast keeps the product out of
// int arithmetic.
std::vector<TColor32> PixelsOf(const TBitmap32& bitmap) {
    return std::vector<TColor32>(bitmap.Bits(),
                                 bitmap.Bits() + std::size_t(bitmap.Width()) * bitmap.Height());
}

// Frames that give no disposal use 0, and frames that give no transparent index keep -1.
TGifMakerFrame Frame(int left, int top, int width, int height, std::vector<std::uint8_t> indices,
                     int disposal = 0, int transparent = -1) {
    TGifMakerFrame frame;
    frame.Left = left;
    frame.Top = top;
    frame.Width = width;
    frame.Height = height;
    frame.Indices = std::move(indices);
    frame.Disposal = disposal;
    frame.Transparent = transparent;
    return frame;
}

TGifMaker Gif(int width, int height, std::vector<TGifMakerFrame> frames) {
    TGifMaker gif;
    gif.Width = width;
    gif.Height = height;
    gif.Colours = kColours;
    gif.Frames = std::move(frames);
    return gif;
}

// Each case lists every frame as it should look after composition. With disposal 3 and transparent
// index 3, the second frame shows R through its first pixel; its area is then restored to R, G
// before the third frame, whose only pixel is transparent. In the grow case the first frame sits
// at x = 1 on a 1x1 screen, so the canvas becomes 2 wide with a transparent left pixel.
TEST(GifAnimation, ComposesFramesAsTheirDisposalAndTransparencySay) {
    TGifMakerFrame interlaced = Frame(0, 0, 1, 9, {0, 1, 2, 3, 0, 1, 2, 3, 0});
    interlaced.Interlaced = true;
    TGifMakerFrame local = Frame(1, 0, 1, 1, {1});
    local.LocalColours = {0x000000, 0x123456};
    const struct {
        const char* Name;
        TGifMaker File;
        std::vector<std::vector<TColor32>> Frames; // every frame as shown, row by row
    } cases[] = {
        {"the transparent index leaves the frame below",
         Gif(3, 1, {Frame(0, 0, 3, 1, {0, 0, 0}), Frame(0, 0, 3, 1, {1, 3, 2}, 0, 3)}),
         {{R, R, R}, {G, R, B}}},
        {"disposal 0 and 1 keep the frame for the next one",
         Gif(3, 1,
             {Frame(0, 0, 3, 1, {0, 0, 0}, 0), Frame(0, 0, 1, 1, {1}, 1), Frame(2, 0, 1, 1, {2})}),
         {{R, R, R}, {G, R, R}, {G, R, B}}},
        {"disposal 2 clears the frame's area to transparent",
         Gif(3, 1,
             {Frame(0, 0, 3, 1, {0, 0, 0}), Frame(1, 0, 1, 1, {1}, 2), Frame(2, 0, 1, 1, {2})}),
         {{R, R, R}, {R, G, R}, {R, T, B}}},
        {"disposal 3 puts back what was there before the frame",
         Gif(3, 1,
             {Frame(0, 0, 3, 1, {0, 0, 0}), Frame(0, 0, 2, 1, {1, 1}, 3), Frame(2, 0, 1, 1, {2})}),
         {{R, R, R}, {G, G, R}, {R, R, B}}},
        {"disposal 3 with transparency restores the pixels it let through too",
         Gif(2, 1,
             {Frame(0, 0, 2, 1, {0, 1}), Frame(0, 0, 2, 1, {3, 2}, 3, 3),
              Frame(0, 0, 1, 1, {3}, 0, 3)}),
         {{R, G}, {R, B}, {R, G}}},
        {"the screen outside the first frame starts transparent",
         Gif(2, 2, {Frame(1, 1, 1, 1, {3}), Frame(0, 0, 1, 1, {2})}),
         {{T, T, T, Y}, {B, T, T, Y}}},
        {"frame offsets and local colours",
         Gif(2, 2, {Frame(0, 0, 2, 2, {0, 0, 0, 0}), local, Frame(0, 1, 2, 1, {2, 3})}),
         {{R, R, R, R}, {R, 0xFF123456, R, R}, {R, 0xFF123456, B, Y}}},
        {"interlaced rows come back in order",
         Gif(1, 9, {interlaced, Frame(0, 0, 1, 1, {3})}),
         {{R, G, B, Y, R, G, B, Y, R}, {Y, G, B, Y, R, G, B, Y, R}}},
        {"a later frame reaching outside the screen is cut off",
         Gif(2, 1, {Frame(0, 0, 2, 1, {0, 0}), Frame(1, 0, 3, 2, {1, 2, 3, 3, 3, 3})}),
         {{R, R}, {R, G}}},
        {"the screen grows to hold the first frame, as the still reader does",
         Gif(1, 1, {Frame(1, 0, 1, 1, {2}), Frame(0, 0, 1, 1, {1})}),
         {{T, B}, {G, B}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGifAnimation animation(c.File.Bytes());
        ASSERT_EQ(animation.FrameCount(), int(c.Frames.size()));
        // Twice through: after the last frame the first one starts on a fresh canvas.
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < c.Frames.size(); ++i) {
                SCOPED_TRACE("round " + std::to_string(round) + ", frame " + std::to_string(i));
                const TAnimationFrame frame = animation.NextFrame();
                EXPECT_EQ(frame.Index, int(i));
                // Every frame is as wide as the whole canvas, whatever the size of the frame it
                // came from.
                EXPECT_EQ(frame.Picture.Width(), animation.Width());
                EXPECT_EQ(PixelsOf(frame.Picture), c.Frames[i]);
            }
        }
    }
}

// Each handed-out picture keeps its pixels: the third frame clears pixel 0 to T (disposal 2 of the
// second frame), yet the second still shows G.
TEST(GifAnimation, FramesHandedOutStayAsTheyWere) {
    TGifAnimation animation(
        Gif(2, 1, {Frame(0, 0, 2, 1, {0, 0}), Frame(0, 0, 1, 1, {1}, 2), Frame(1, 0, 1, 1, {2})})
            .Bytes());
    const TAnimationFrame first = animation.NextFrame();
    const TAnimationFrame second = animation.NextFrame();
    const TAnimationFrame third = animation.NextFrame();
    EXPECT_EQ(PixelsOf(first.Picture), (std::vector<TColor32>{R, R}));
    EXPECT_EQ(PixelsOf(second.Picture), (std::vector<TColor32>{G, R}));
    EXPECT_EQ(PixelsOf(third.Picture), (std::vector<TColor32>{T, B}));
}

// Delays are in hundredths of a second, multiplied by 10; the first frame's 30 gives 300 ms. A
// delay of 0 or a missing control block gives kMinFrameDelayMs.
TEST(GifAnimation, DelaysComeFromTheFileWithATenMillisecondFloor) {
    const struct {
        const char* Name;
        int DelayCs;
        bool Control;
        int DelayMs;
    } cases[] = {
        {"no delay", 0, true, kMinFrameDelayMs}, {"one hundredth", 1, true, 10},
        {"two hundredths", 2, true, 20},         {"half a second", 50, true, 500},
        {"longest", 65535, true, 655350},        {"no control block", 70, false, kMinFrameDelayMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGifMakerFrame frame = SolidFrame(0, 0, 1, 1, 0, c.DelayCs);
        frame.Control = c.Control;
        TGifAnimation animation(Gif(1, 1, {SolidFrame(0, 0, 1, 1, 1, 30), frame}).Bytes());
        EXPECT_EQ(animation.NextFrame().DelayMs, 300);
        EXPECT_EQ(animation.NextFrame().DelayMs, c.DelayMs);
    }
}

// With no looping block the file plays once. A loop count n gives n + 1 plays, except 0, which
// plays for ever and is reported as 0.
TEST(GifAnimation, PlayCountFollowsTheLoopingBlock) {
    const struct {
        const char* Name;
        std::optional<int> Loops;
        int Plays;
    } cases[] = {
        {"no looping block plays once", std::nullopt, 1},
        {"0 loops for ever", 0, 0},
        {"1 repeats once", 1, 2},
        {"5 repeats five times", 5, 6},
        {"the largest count", 65535, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGifMaker file = Gif(1, 1, {SolidFrame(0, 0, 1, 1, 0), SolidFrame(0, 0, 1, 1, 1)});
        file.Loops = c.Loops;
        const TGifAnimation animation(file.Bytes());
        EXPECT_EQ(animation.PlayCount(), c.Plays);
        EXPECT_EQ(animation.FrameCount(), 2);
    }
}

// An 8x8 file with one full frame and two 4x4 frames, looping for ever.
TBytes ThreeFrames() {
    TGifMaker file = Gif(8, 8,
                         {SolidFrame(0, 0, 8, 8, 0, 5), SolidFrame(2, 2, 4, 4, 1, 5, 2),
                          SolidFrame(4, 4, 4, 4, 2, 5, 3)});
    file.Loops = 0;
    return file.Bytes();
}

// Cuts the file at every length from 0 to one byte short. Both counters must end above zero, so
// both the refusal path and the shortened path are exercised.
TEST(GifAnimation, TruncatedFilesFailOrKeepTheirWholeFrames) {
    const TBytes whole = ThreeFrames();
    const TGifAnimation reference(whole);
    ASSERT_EQ(reference.FrameCount(), 3);
    // Every cut: either refused with EImageError, or fewer frames that all decode
    // exactly like the whole file's.
    int refused = 0, shortened = 0;
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        const TBytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        std::unique_ptr<TGifAnimation> animation;
        try {
            animation = std::make_unique<TGifAnimation>(cut);
        } catch (const EImageError&) {
            ++refused;
            continue;
        }
        ++shortened;
        ASSERT_GE(animation->FrameCount(), 1);
        // Only the trailer missing still leaves every frame whole.
        ASSERT_LT(animation->FrameCount(), size + 1 == whole.size() ? 4 : 3);
        TGifAnimation full(whole);
        std::vector<TBitmap32> expected;
        for (int i = 0; i < animation->FrameCount(); ++i)
            expected.push_back(full.NextFrame().Picture);
        for (int i = 0; i < 2 * animation->FrameCount(); ++i)
            EXPECT_EQ(PixelsOf(animation->NextFrame().Picture),
                      PixelsOf(expected[std::size_t(i % animation->FrameCount())]));
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(shortened, 0);
}

TEST(GifAnimation, RefusesWhatIsNoAnimation) {
    // Bytes 6 and 7 hold the little-endian screen width: 0x9C40 = 40000.
    TBytes huge = Gif(1, 1, {SolidFrame(0, 0, 1, 1, 0)}).Bytes();
    huge[6] = 0x40; // logical screen width 40000
    huge[7] = 0x9C;
    TBytes empty = Gif(1, 1, {SolidFrame(0, 0, 1, 1, 0)}).Bytes();
    // 0x0BB8 = 3000 for both width and height.
    empty[6] = 0xB8; // logical screen 3000 x 3000 for a file of a few bytes
    empty[7] = 0x0B;
    empty[8] = 0xB8;
    empty[9] = 0x0B;
    // A canvas above the animation limit, with data enough to justify it.
    TGifMakerFrame noise = Frame(0, 0, 200, 200, {});
    // A linear congruential sequence gives indices that LZW cannot pack small. The assertion makes
    // the file large enough that a data-size check does not refuse it, so the refusal must come
    // from the canvas limit (8000 x 4001 pixels).
    std::uint32_t random = 1;
    for (int i = 0; i < 200 * 200; ++i) {
        random = random * 1103515245u + 12345u;
        noise.Indices.push_back(std::uint8_t((random >> 16) % 4));
    }
    const TBytes large = Gif(8000, 4001, {noise, SolidFrame(0, 0, 1, 1, 1)}).Bytes();
    ASSERT_GT(large.size() * 4096, 8000u * 4001u);
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Message;
    } cases[] = {
        {"empty file", {}, "Invalid GIF file: the file is empty"},
        {"screen larger than the data can fill", empty,
         "Invalid GIF file: the data is too short for a 3000 x 3000 image"},
        {"canvas above the animation limit", large, "Image too large"},
        {"no signature", test::BytesOf("PNG89a......"), "Invalid GIF file: missing GIF signature"},
        {"no image", Gif(1, 1, {}).Bytes(), "Invalid GIF file: the file holds no image"},
        {"screen too large", huge, "Image too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            TGifAnimation animation(c.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// The last frame fails while decoding; the call after the failure starts over at index 0 and gives
// the same picture as the first time.
TEST(GifAnimation, DamagedPixelDataStopsThatFrameAndStartsOverAfterwards) {
    TBytes bytes = ThreeFrames();
    // The LZW data of the last frame (the bytes just before its block terminator and
    // the trailer) turned into codes that point nowhere.
    ASSERT_GE(bytes.size(), 8u);
    for (std::size_t i = bytes.size() - 6; i < bytes.size() - 2; ++i)
        bytes[i] = 0xFF;
    TGifAnimation animation(bytes);
    ASSERT_EQ(animation.FrameCount(), 3);
    const TBitmap32 first = animation.NextFrame().Picture;
    animation.NextFrame();
    EXPECT_THROW(animation.NextFrame(), EImageError);
    const TAnimationFrame again = animation.NextFrame();
    EXPECT_EQ(again.Index, 0);
    EXPECT_EQ(again.Picture, first);
}

// Each side may be at most 30000, and the pixel count may not exceed 8000 x 4000 = 32,000,000:
// 5657 x 5657 = 32,001,649 is refused while 30000 x 1000 passes. A zero side is invalid rather
// than too large.
TEST(AnimationDecoder, CanvasSizeLimits) {
    const struct {
        long long Width, Height;
        const char* Message; // nullptr: accepted
    } cases[] = {
        {8000, 4000, nullptr},         {1, 1, nullptr},
        {30000, 1000, nullptr},        {5657, 5657, "Image too large"},
        {30001, 1, "Image too large"}, {0, 10, "Invalid image size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        try {
            CheckAnimationSize(c.Width, c.Height);
            EXPECT_EQ(c.Message, nullptr);
        } catch (const EImageError& e) {
            ASSERT_NE(c.Message, nullptr);
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// --- WebP ---

struct TWebpFrame {
    std::vector<TColor32> Pixels; // width x height, 0xAARRGGBB
    int DurationMs;
};

// Encodes lossless with exact set, so colour under transparent pixels is not altered by the
// encoder. Each frame starts at the sum of the earlier durations; the final Add with no picture
// sets the end time, which gives the last frame its duration. Every libwebp failure throws, and
// the output buffer is freed after it is copied.
TBytes MakeAnimatedWebp(int width, int height, int loops, const std::vector<TWebpFrame>& frames) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) throw std::runtime_error("libwebpmux version");
    options.anim_params.loop_count = loops;
    options.allow_mixed = 0;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    config.exact = 1;
    int timestamp = 0;
    for (const TWebpFrame& f : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        WebPPictureAlloc(&picture);
        for (int i = 0; i < width * height; ++i)
            picture.argb[i] = f.Pixels[std::size_t(i)];
        const int added = WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!added) throw std::runtime_error("WebPAnimEncoderAdd");
        timestamp += f.DurationMs;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    const int assembled = WebPAnimEncoderAssemble(encoder, &data);
    WebPAnimEncoderDelete(encoder);
    if (!assembled) throw std::runtime_error("WebPAnimEncoderAssemble");
    TBytes bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

// The second frame mixes fully transparent, half-transparent and opaque pixels; the third lasts 5
// ms, so it is reported with the floor delay.
const std::vector<TWebpFrame> kWebpFrames = {
    {{R, G, B, Y}, 30},
    {{0x00000000, 0x80102030, B, Y}, 70},
    {{Y, Y, R, 0x00000000}, 5},
};

// Unlike GIF, the loop count is reported unchanged as PlayCount (0 for ever, 3 for three plays).
// Each frame must match its source picture and reappear unchanged on the second round.
TEST(WebpAnimation, DecodesFramesWithTheirTimesAndAlpha) {
    const struct {
        const char* Name;
        int Loops;
    } cases[] = {{"for ever", 0}, {"three plays", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebpAnimation animation(MakeAnimatedWebp(2, 2, c.Loops, kWebpFrames));
        EXPECT_EQ(animation.Width(), 2);
        EXPECT_EQ(animation.Height(), 2);
        EXPECT_EQ(animation.FrameCount(), 3);
        EXPECT_EQ(animation.PlayCount(), c.Loops);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < kWebpFrames.size(); ++i) {
                SCOPED_TRACE("round " + std::to_string(round) + ", frame " + std::to_string(i));
                const TAnimationFrame frame = animation.NextFrame();
                EXPECT_EQ(frame.Index, int(i));
                EXPECT_EQ(frame.DelayMs, std::max(kWebpFrames[i].DurationMs, kMinFrameDelayMs));
                const std::vector<TColor32> pixels = PixelsOf(frame.Picture);
                for (std::size_t p = 0; p < pixels.size(); ++p) {
                    const TColor32 want = kWebpFrames[i].Pixels[p];
                    // Fully transparent pixels carry no colour.
                    if (AlphaOf(want) == 0)
                        EXPECT_EQ(AlphaOf(pixels[p]), 0u) << p;
                    else
                        EXPECT_EQ(pixels[p], want) << p;
                }
            }
        }
    }
}

// The fixed cases must throw EImageError. After them, every cut is either refused or played one
// frame past its count, so the wrap-around runs on damaged data as well.
TEST(WebpAnimation, RefusesDamagedFiles) {
    const TBytes whole = MakeAnimatedWebp(2, 2, 0, kWebpFrames);
    const struct {
        const char* Name;
        TBytes Bytes;
    } cases[] = {
        {"empty", {}},
        {"not WebP", test::BytesOf("GIF89a not a webp file at all")},
        {"header only", TBytes(whole.begin(), whole.begin() + 30)},
        {"half", TBytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
        {"last byte missing", TBytes(whole.begin(), whole.end() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(TWebpAnimation animation(c.Bytes), EImageError);
    }
    // Every shorter cut is refused or plays, but never crashes.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        try {
            TWebpAnimation animation(TBytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
            for (int i = 0; i < animation.FrameCount() + 1; ++i)
                animation.NextFrame();
        } catch (const EImageError&) {
        }
    }
}

// --- choosing the decoder ---

TEST(AnimationDecoder, OpensAnimatedFormatsByExtension) {
    // Only .gif and .webp open, in any letter case; other names give no decoder even when the
    // content is GIF. A missing file throws, and so do GIF bytes under a .webp name, because the
    // decoder follows the extension and not the content.
    test::TTempFolder folder;
    const TBytes gif = ThreeFrames();
    const TBytes webp = MakeAnimatedWebp(2, 2, 0, kWebpFrames);
    const struct {
        const char* Name;
        TBytes Bytes;
        int Frames; // 0: no decoder
    } cases[] = {
        {"a.gif", gif, 3}, {"B.GIF", gif, 3}, {"c.webp", webp, 3},   {"d.WebP", webp, 3},
        {"e.png", gif, 0}, {"gif", gif, 0},   {"f.gif.bak", gif, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / c.Name, c.Bytes);
        const std::unique_ptr<TAnimationDecoder> decoder = OpenAnimation(folder / c.Name);
        EXPECT_EQ(decoder ? decoder->FrameCount() : 0, c.Frames);
    }
    EXPECT_THROW(OpenAnimation(folder / "missing.gif"), EImageError);
    test::WriteBytes(folder / "gif.webp", gif);
    EXPECT_THROW(OpenAnimation(folder / "gif.webp"), EImageError);
}

} // namespace
} // namespace vz
