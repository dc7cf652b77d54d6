// Files for the general image library whose headers promise more than they hold:
// each must be refused with a clear message in well under a second, before the
// library allocates or loops by the header's numbers; honest files of every coder
// still load.

#include "imaging/files/MagickHeaderCheck.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/MagickBridge.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vz {
namespace {

void Be16(TBytes& out, unsigned v) {
    PutBE16(out, v);
}
void Be32(TBytes& out, std::uint32_t v) {
    PutBE32(out, v);
}
void Le16(TBytes& out, unsigned v) {
    PutLE16(out, v);
}
void Le32(TBytes& out, std::uint32_t v) {
    PutLE32(out, v);
}
TBytes Padded(TBytes bytes, std::size_t size) {
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}
TBytes Text(const std::string& text) {
    return TBytes(text.begin(), text.end());
}

TBytes Sun(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t length,
           std::uint32_t type, std::size_t size) {
    TBytes b;
    for (std::uint32_t v : {0x59A66A95u, width, height, depth, length, type, 0u, 0u})
        Be32(b, v);
    return Padded(b, size);
}

TBytes Targa(unsigned width, unsigned height, unsigned type, std::size_t size,
             unsigned idLength = 0, unsigned mapLength = 0) {
    TBytes b = {std::uint8_t(idLength), std::uint8_t(mapLength ? 1 : 0), std::uint8_t(type)};
    Le16(b, 0), Le16(b, mapLength), b.push_back(mapLength ? 24 : 0);
    Le16(b, 0), Le16(b, 0), Le16(b, width), Le16(b, height);
    b.push_back(32), b.push_back(8);
    return Padded(b, size);
}

TBytes Pcx(unsigned xMax, unsigned yMax, unsigned bytesPerLine, std::size_t size) {
    TBytes b = {0x0A, 5, 1, 8};
    Le16(b, 0), Le16(b, 0), Le16(b, xMax), Le16(b, yMax);
    b = Padded(b, 65);
    b.push_back(3);
    Le16(b, bytesPerLine);
    return Padded(b, std::max<std::size_t>(size, 128));
}

TBytes Sgi(unsigned width, unsigned height, bool runLength, std::size_t size) {
    TBytes b;
    Be16(b, 474), b.push_back(runLength ? 1 : 0), b.push_back(1);
    Be16(b, 3), Be16(b, width), Be16(b, height), Be16(b, 3);
    return Padded(b, std::max<std::size_t>(size, 512));
}

TBytes Photoshop(std::uint32_t width, std::uint32_t height, std::uint32_t resources,
                 std::size_t size) {
    TBytes b = Text("8BPS");
    Be16(b, 1);
    b.resize(12, 0);
    Be16(b, 3), Be32(b, height), Be32(b, width), Be16(b, 8), Be16(b, 3);
    Be32(b, 0), Be32(b, resources), Be32(b, 0), Be16(b, 0);
    return Padded(b, size);
}

TBytes Halo(unsigned width, unsigned height, std::size_t size) {
    TBytes b;
    Le16(b, width), Le16(b, height), Le16(b, 0);
    return Padded(b, size);
}

TBytes MngChunk(const std::string& type, const TBytes& data, std::uint32_t length) {
    TBytes b;
    Be32(b, length);
    test::Append(b, Text(type));
    test::Append(b, data);
    Be32(b, 0); // the CRC is not what is checked
    return b;
}

TBytes Mng(std::uint32_t width, std::uint32_t height, const TBytes& more = {}) {
    TBytes b = {0x8A, 'M', 'N', 'G', 13, 10, 26, 10};
    TBytes header;
    Be32(header, width), Be32(header, height);
    header.resize(28, 0);
    test::Append(b, MngChunk("MHDR", header, 28));
    test::Append(b, more);
    return b;
}

TBytes MngImage(std::uint32_t width, std::uint32_t height) {
    TBytes ihdr;
    Be32(ihdr, width), Be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    TBytes b = MngChunk("IHDR", ihdr, 13);
    test::Append(b, MngChunk("IDAT", TBytes(20, 0), 20));
    test::Append(b, MngChunk("IEND", {}, 0));
    return b;
}

TBytes Metafile(int left, int right, int bottom, std::uint32_t words, std::size_t size) {
    TBytes b;
    Le32(b, 0x9AC6CDD7u), Le16(b, 0);
    Le16(b, unsigned(left)), Le16(b, 0), Le16(b, unsigned(right)), Le16(b, unsigned(bottom));
    Le16(b, 1440), Le32(b, 0), Le16(b, 0);
    Le16(b, 1), Le16(b, 9), Le16(b, 0x300), Le32(b, words), Le16(b, 0), Le32(b, 3), Le16(b, 0);
    Le32(b, 3), Le16(b, 0); // the end record
    return Padded(b, size);
}

TBytes Icon(std::uint32_t dataSize) {
    TBytes b;
    Le16(b, 0), Le16(b, 1), Le16(b, 1);
    b.insert(b.end(), {16, 16, 0, 0});
    Le16(b, 1), Le16(b, 32), Le32(b, dataSize), Le32(b, 22);
    Le32(b, 40), Le32(b, 16), Le32(b, 32);
    return Padded(b, 80);
}

// A one-strip 8-bit grey TIFF whose strip is wherever the file ends.
TBytes Tiff(std::uint32_t width, std::uint32_t height) {
    TBytes b = {'I', 'I', 42, 0};
    Le32(b, 8);
    const std::pair<unsigned, std::uint32_t> tags[] = {{256, width},  {257, height}, {258, 8},
                                                       {259, 1},      {262, 1},      {273, 200},
                                                       {278, height}, {279, 64}};
    Le16(b, 8);
    for (const auto& [tag, value] : tags) {
        Le16(b, tag), Le16(b, 4), Le32(b, 1), Le32(b, value); // one LONG each
    }
    Le32(b, 0);
    return Padded(b, 264);
}

std::string LoadError(const std::string& fileName) {
    try {
        TFormatDispatcher images;
        images.LoadImage(fileName);
        return "(loaded)";
    } catch (const EImageError& e) {
        return e.what();
    }
}

TEST(MagickHeaderCheckTest, LyingHeadersOfEveryExtensionAreRefusedAtOnce) {
    const std::string tooLarge = "Image too large";
    const auto cut = [](const std::string& coder) { return coder + " image: file is truncated"; };
    struct TCase {
        const char* Name;
        TBytes Bytes;
        std::string Error;
    };
    const TCase cases[] = {
        // 210 bytes of run-length raster whose length field claims 2 GB.
        {"length.ras", Sun(40, 30, 8, 0x7FFFFFFF, 2, 210), cut("SUN")},
        {"length4g.ras", Sun(40, 30, 8, 0xF0000000u, 2, 210), cut("SUN")},
        {"wide.ras", Sun(100000, 1, 8, 0, 1, 64), tooLarge},
        {"rows.ras", Sun(4000, 4000, 24, 0, 1, 400), cut("SUN")},
        {"huge.tga", Targa(65535, 65535, 2, 64), tooLarge},
        {"huge.vst", Targa(40000, 2, 2, 64), tooLarge},
        {"huge.icb", Targa(2, 40000, 10, 64), tooLarge},
        {"runs.vda", Targa(20000, 20000, 10, 400), cut("TGA")},
        {"raw.win", Targa(4000, 4000, 2, 400), cut("TGA")},
        {"colourmap.tga", Targa(2, 2, 1, 60, 200, 65535), cut("TGA")},
        {"wide.pcx", Pcx(59999, 0, 60000, 200), tooLarge},
        {"runs.pcc", Pcx(19999, 19999, 20000, 300), cut("PCX")},
        {"runs.scr", Pcx(9999, 9999, 10000, 300), cut("PCX")},
        {"huge.sgi", Sgi(65535, 65535, false, 600), tooLarge},
        {"plain.rgb", Sgi(5000, 5000, false, 600), cut("SGI")},
        {"tables.rgba", Sgi(20000, 20000, true, 600), cut("SGI")},
        {"tables.bw", Sgi(4000, 100, true, 600), cut("SGI")},
        {"wide.psd", Photoshop(300000, 10, 0, 100), tooLarge},
        {"samples.psd", Photoshop(20000, 20000, 0, 200), cut("PSD")},
        {"resources.pdd", Photoshop(10, 10, 0x7FFFFFFF, 200), cut("PSD")},
        {"wide.ppm", Text("P6\n100000 2\n255\n"), tooLarge},
        {"samples.pgm", Padded(Text("P5\n# made up\n20000 20000\n255\n"), 100), cut("PNM")},
        {"bits.pbm", Text("P4 20000 20000\n"), cut("PNM")},
        {"pixels.pbm", Text("P4 30000 30000\n"), tooLarge},
        {"digits.pnm", Text("P1\n20000 20000\n0 1 0 1\n"), cut("PNM")},
        {"tuples.pnm", Text("P7\nWIDTH 20000\nHEIGHT 20000\nDEPTH 4\nMAXVAL 255\nENDHDR\n"),
         cut("PNM")},
        {"small.pcd", Padded(Text("PCD_IPI"), 3 * 0x800), cut("PCD")},
        {"wide.cut", Halo(65535, 2, 100), tooLarge},
        {"runs.cut", Halo(20000, 20000, 100), cut("CUT")},
        {"frame.mng", Mng(100000, 10), tooLarge},
        {"image.mng", Mng(100, 100, MngImage(40000, 2)), tooLarge},
        {"idat.mng", Mng(20000, 20000, MngImage(20000, 20000)), cut("MNG")},
        {"chunk.mng", Mng(10, 10, MngChunk("tEXt", TBytes(10, 'a'), 0x10000)), cut("MNG")},
        {"bounds.wmf", Metafile(-20000, 20000, 10, 30, 60), tooLarge},
        {"words.wmf", Metafile(0, 100, 100, 0x7FFFFFFF, 60), cut("WMF")},
        {"entry.ico", Icon(0x7FFFFFF0), cut("ICO")},
        {"wide.fax", Tiff(100000, 1), tooLarge},
        {"strip.fax", Tiff(20000, 20000),
         "Invalid TIFF file: the data is too short for a 20000 x 20000 image"},
    };
    test::TTempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / c.Name, c.Bytes);
        const auto start = std::chrono::steady_clock::now();
        const std::string error = LoadError(folder / c.Name);
        EXPECT_EQ(error, c.Error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(MagickHeaderCheckTest, HonestFilesOfEveryCoderPass) {
    const TPicture picture = test::MakeTestPicture(37, 23);
    for (const char* coder : {"SUN", "TGA", "PCX", "SGI", "PSD", "PNM", "MNG", "ICO", "TIFF"}) {
        SCOPED_TRACE(coder);
        const TBytes file = EncodeWithMagick(picture, coder);
        EXPECT_NO_THROW(CheckHeaderForMagick(file, coder));
        const TPicture back = DecodeWithMagick(file, coder, TMagickDepth::WithoutAlpha);
        EXPECT_EQ(back.Width, 37);
        EXPECT_EQ(back.Height, 23);
    }
    // Cut to a little more than half, files still load partly (as the own readers do).
    const TBytes whole = EncodeWithMagick(test::MakeTestPicture(64, 64), "PNM");
    const std::size_t header = whole.size() - 64 * 64 * 3;
    EXPECT_NO_THROW(CheckHeaderForMagick(TBytes(whole.begin(), whole.end() - 6000), "PNM"));
    EXPECT_THROW(CheckHeaderForMagick(TBytes(whole.begin(), whole.begin() + header + 6000), "PNM"),
                 EImageError);
}

// A header the checks cannot fault, for a picture the library's pixel cache cannot
// hold within its limits: refused as too large, quickly, instead of decoding
// gigabytes through a disk cache.
TEST(MagickHeaderCheckTest, TheLibraryStaysWithinItsResourceLimits) {
    constexpr unsigned kSide = 20000;
    TBytes file = Targa(kSide, kSide, 10, 18);
    const TBytes packet = {0xFF, 1, 2, 3, 4}; // 128 pixels of one colour
    const std::size_t packets = std::size_t(kSide) * kSide / 128;
    file.reserve(file.size() + packets * packet.size());
    for (std::size_t i = 0; i < packets; ++i)
        test::Append(file, packet);
    EXPECT_NO_THROW(CheckHeaderForMagick(file, "TGA"));
    const auto start = std::chrono::steady_clock::now();
    try {
        DecodeWithMagick(file, "TGA", TMagickDepth::Stored);
        ADD_FAILURE() << "a picture of 3 GB of pixel cache was decoded";
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Image too large");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace vz
