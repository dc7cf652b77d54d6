/*
 * Checks DecodeIlbm against ILBM files written by the Netpbm tool ppmtoilbm and against files
 * built byte by byte. Each Netpbm file comes from piping a PPM of a test picture through the tool,
 * and the decoded pixels must equal both the source picture and what ilbmtoppm reads back from the
 * same file. Handmade files come from Ilbm, and damaged or unsupported ones must raise EImageError
 * with a set message.
 */
#include "imaging/files/IlbmFormat.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

using test::OpaquePixelsOf;
using test::PixelsOf;
using test::Ppm;

// Builds a 24-bit picture with at most colors distinct colours, pixel i taking index c = (i * 7 +
// i / width) % colors; with width 19 and two colours, pixel 20 gives (140 + 1) % 2 = 1. Green is
// 255 - c, so indices below 256 stay distinct even where c * 11 wraps in the blue byte.
TPicture FewColors(int width, int height, int colors) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    for (int i = 0; i < width * height; ++i) {
        const int c = (i * 7 + i / width) % colors;
        picture.Data[3 * i] = std::uint8_t(c * 3);
        picture.Data[3 * i + 1] = std::uint8_t(255 - c);
        picture.Data[3 * i + 2] = std::uint8_t(c * 11);
    }
    return picture;
}

// Feeds the picture as PPM to the program's standard input, returns its output and records a
// failure when the exit code is not 0.
TBytes IlbmOf(std::vector<std::string> argv, const TPicture& picture) {
    int exitCode = 0;
    const TBytes file = test::RunProgram(argv, Ppm(picture), exitCode);
    EXPECT_EQ(exitCode, 0);
    return file;
}

TEST(IlbmFormatTest, ReadsWhatNetpbmWritesLikeNetpbmReadsIt) {
    const struct {
        const char* Name;
        std::vector<std::string> Argv;
        TPicture Picture;
        TPixelFormat Format;
    } cases[] = {
        {"2 colours, byte run", {"ppmtoilbm"}, FewColors(19, 5, 2), TPixelFormat::Bit1},
        {"6 colours, stored",
         {"ppmtoilbm", "-nocompress"},
         FewColors(21, 6, 6),
         TPixelFormat::Bit4},
        {"200 colours, byte run",
         {"ppmtoilbm", "-mp", "8"},
         FewColors(40, 30, 200),
         TPixelFormat::Bit8},
        {"24 planes, byte run",
         {"ppmtoilbm", "-24force"},
         test::MakeTestPicture(33, 9),
         TPixelFormat::Bit24},
        {"24 planes, stored",
         {"ppmtoilbm", "-24force", "-nocompress"},
         test::MakeTestPicture(17, 4),
         TPixelFormat::Bit24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes file = IlbmOf(c.Argv, c.Picture);
        const TPicture ours = DecodeIlbm(file);
        EXPECT_EQ(ours.PixelFormat, c.Format);
        EXPECT_EQ(PixelsOf(ours), OpaquePixelsOf(c.Picture));
        EXPECT_EQ(PixelsOf(ours), OpaquePixelsOf(test::ProgramRead({"ilbmtoppm"}, file)));
    }
}

// FORM ILBM with a bitmap header, the given chunks and a BODY.
TBytes Ilbm(int width, int height, int planes, int masking, int compression, const TBytes& chunks,
            const TBytes& body, std::uint32_t bodyLength = 0xFFFFFFFF) {
    // The FORM length stays 0; BMHD is 20 bytes: width, height, a zero origin, planes, masking,
    // compression, a pad byte, a zero transparent colour, aspect 1:1 and a zero page size.
    TBytes out = {'F', 'O', 'R', 'M', 0,   0,   0, 0, 'I', 'L',
                  'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0,   20};
    PutBE16(out, unsigned(width));
    PutBE16(out, unsigned(height));
    out.insert(out.end(), {0, 0, 0, 0, std::uint8_t(planes), std::uint8_t(masking),
                           std::uint8_t(compression), 0, 0, 0, 1, 1, 0, 0, 0, 0});
    out.insert(out.end(), chunks.begin(), chunks.end());
    out.insert(out.end(), {'B', 'O', 'D', 'Y'});
    // The default 0xFFFFFFFF writes the real body size; any other value is written as given.
    PutBE32(out, bodyLength == 0xFFFFFFFF ? std::uint32_t(body.size()) : bodyLength);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(IlbmFormatTest, SkipsOddChunksAndTheMaskPlane) {
    // An odd-length chunk with its pad byte before CMAP, one plane plus a mask plane.
    const TBytes chunks = {'N', 'A', 'M', 'E', 0, 0, 0, 3,  'a', 'b', 'c', 0,   'C',
                           'M', 'A', 'P', 0,   0, 0, 6, 10, 20,  30,  200, 210, 220};
    // Width 4 still takes 2 bytes per plane row; 0xA0 starts with bits 1010, so row 0 reads
    // indices 1, 0, 1, 0, that is b, a, b, a, and 0x50 reverses that in row 1.
    const TBytes body = {0xA0, 0x00, 0xFF, 0xFF, 0x50, 0x00, 0xFF, 0xFF}; // per row: plane, mask
    const TPicture picture = DecodeIlbm(Ilbm(4, 2, 1, 1, 0, chunks, body));
    const TColor32 a = Color32(10, 20, 30), b = Color32(200, 210, 220);
    EXPECT_EQ(PixelsOf(picture), (std::vector<TColor32>{b, a, b, a, a, b, a, b}));
}

TEST(IlbmFormatTest, ByteRunAcrossRows) {
    // One run of 4 bytes fills the plane rows of both lines (2 bytes per row).
    const TPicture picture = DecodeIlbm(Ilbm(16, 2, 1, 0, 1, {}, {0xFD, 0x80}));
    // Compression 1 reads 0xFD as -3 and repeats 0x80 four times, filling both 2-byte rows, so
    // pixel (0, 1) takes palette entry 1.
    EXPECT_EQ(PicturePixel(picture, 0, 1), Color32(0, 0, 0)); // no CMAP: black palette
    EXPECT_EQ(picture.Palette.size(), 2u);
}

// Truncates to size; a larger size pads with zeros.
TBytes Cut(TBytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(IlbmFormatTest, BadInputGivesErrorsNotAnExit) {
    // The handmade header with an empty body is 48 bytes, so a cut to 44 keeps the BODY tag
    // without its length; 0x81 repeats one byte 128 times, far short of a 20000 by 20000 picture.
    const std::string notIlbm = "Error: No Electronic Arts IFF file!";
    const struct {
        TBytes File;
        std::string Message;
    } cases[] = {
        {{}, notIlbm},
        {TBytes(100, 0), notIlbm},
        {test::PeerWrite(FewColors(4, 4, 2), "PNG"), notIlbm},
        {Ilbm(16, 2, 1, 0, 1, {}, {0xFD}), "IFF Panic!"},       // run without its byte
        {Ilbm(16, 2, 1, 0, 1, {}, {0x05, 1, 2}), "IFF Panic!"}, // literal past the end
        {Ilbm(16, 2, 1, 0, 0, {}, {0, 0, 0}), "IFF Panic!"},    // stored rows too short
        {Ilbm(16, 2, 1, 0, 1, {'C', 'M', 'A', 'P', 0, 0, 9, 0}, {}),
         "IFF Panic!"},                                        // chunk beyond the end
        {Cut(Ilbm(16, 2, 1, 0, 1, {}, {}), 44), "IFF Panic!"}, // no BODY
        {Ilbm(16, 2, 12, 0, 1, {}, {0}), "Unsupported ILBM plane count 12"},
        {Ilbm(16, 2, 8, 0, 2, {}, {0}), "Unsupported ILBM compression 2"},
        {Ilbm(0, 2, 8, 0, 1, {}, {0}), "Invalid image size"},
        {Ilbm(30000, 30000, 8, 0, 1, {}, {0x81, 0}), "Image too large"},
        {Ilbm(20000, 20000, 24, 0, 1, {}, {0x81, 0}), "ILBM body: file is truncated"},
        {Ilbm(16, 2, 24, 0, 0, {}, {}), "IFF Panic!"}, // stored, zero body
    };
    for (const auto& c : cases) {
        try {
            DecodeIlbm(c.File);
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            // On a wrong message the first 60 bytes are printed in hex; the min keeps Cut from
            // padding shorter files.
            EXPECT_EQ(e.what(), c.Message)
                << test::Hex(Cut(c.File, std::min<std::size_t>(c.File.size(), 60)));
        }
    }
}

} // namespace
} // namespace vz
