// Every extension the album lists opens a real file of its format through TFormatDispatcher,
// and every extension of the save dialog writes a file that another program reads
// back with the same pixels (where the format is lossless).

#include "imaging/files/FormatDispatcher.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/ByteOrder.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/IconFormat.h"
#include "imaging/files/RsbFormat.h"
#include "imaging/files/SgiWriter.h"
#include "imaging/files/SimpleFormats.h"
#include "imaging/files/WbmpFormat.h"
#include "imaging/files/XpmFormat.h"
#include "unit/imaging/files/FormatTestSupport.h"
#include "unit/imaging/files/PspTestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace vz {
namespace {

using test::OpaquePixelsOf;
using test::PixelsOf;
using test::Ppm;
using test::TBytes;

// Fills a Bit24 picture with at most `colors` values: pixel i gets c = (i*7 + i/width) % colors,
// and each row shifts the pattern by one. With 12 colours, pixel 1 gets c = 7 and bytes (35, 234,
// 77).
TPicture FewColors(int width, int height, int colors) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    for (int i = 0; i < width * height; ++i) {
        const int c = (i * 7 + i / width) % colors;
        picture.Data[3 * i] = std::uint8_t(c * 5);
        picture.Data[3 * i + 1] = std::uint8_t(255 - c * 3);
        picture.Data[3 * i + 2] = std::uint8_t(c * 11);
    }
    return picture;
}

TPicture Grey(int width, int height) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    // Grey levels i*9 wrap at 256, so in a 10×7 picture pixel 29 gets 261 mod 256 = 5.
    for (int i = 0; i < width * height; ++i)
        picture.Data[3 * i] = picture.Data[3 * i + 1] = picture.Data[3 * i + 2] =
            std::uint8_t(i * 9);
    return picture;
}

TBytes Tool(const std::vector<std::string>& argv, const TBytes& input) {
    int exitCode = 0;
    TBytes out = test::RunProgram(argv, input, exitCode);
    // A non-zero exit throws with the program's name, so a failing tool does not yield an empty
    // sample file.
    if (exitCode != 0) throw std::runtime_error(argv[0] + " failed");
    return out;
}

// Alias/Wavefront RLA: the 740-byte header, the scan line table (bottom line
// first), and per scan line each channel as literal packets with its byte count.
TBytes Rla(const TPicture& picture) {
    const bool alpha = picture.PixelFormat == TPixelFormat::Bit32;
    TBytes out;
    // Two copies of the window (0, w-1, 0, h-1), then fields giving three colour channels and one
    // matte channel when the picture has alpha.
    for (int v :
         {0, picture.Width - 1, 0, picture.Height - 1, 0, picture.Width - 1, 0, picture.Height - 1})
        PutBE16(out, unsigned(v));
    for (int v : {0, 0, 3, alpha ? 1 : 0, 0, 0xFFFE})
        PutBE16(out, unsigned(v));
    out.resize(740, 0);
    // The channel names go at 580 and the bits per channel, a big-endian 8, at 658.
    out[580] = 'r', out[581] = 'g', out[582] = 'b';
    out[658] = 0, out[659] = 8; // bits per channel
    const std::size_t table = out.size();
    out.resize(table + 4 * std::size_t(picture.Height));
    // Lines are stored bottom first: table entry 0 holds the big-endian offset of the picture's
    // last row.
    for (int y = picture.Height - 1, line = 0; y >= 0; --y, ++line) {
        const std::uint32_t offset = std::uint32_t(out.size());
        for (int i = 0; i < 4; ++i)
            out[table + 4 * line + i] = std::uint8_t(offset >> (24 - 8 * i));
        for (int channel = 0; channel < (alpha ? 4 : 3); ++channel) {
            TBytes data;
            for (int x = 0; x < picture.Width; x += 100) {
                const int n = std::min(100, picture.Width - x);
                // A negative count marks n literal bytes. For 13 pixels the count byte is 256 - 13
                // = 243, and the channel takes 14 bytes, the count written before it.
                data.push_back(std::uint8_t(-n));
                for (int i = 0; i < n; ++i) {
                    const TColor32 c = PicturePixel(picture, x + i, y);
                    const unsigned values[4] = {RedOf(c), GreenOf(c), BlueOf(c), AlphaOf(c)};
                    data.push_back(std::uint8_t(values[channel]));
                }
            }
            PutBE16(out, unsigned(data.size()));
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    return out;
}

// Dr. Halo CUT: width, height, reserved, then per row its byte count and packets
// (a count with the top bit set repeats the next byte, otherwise that many bytes
// follow), ended by a zero count.
TBytes Cut(const TPicture& grey) {
    TBytes out;
    PutLE16(out, unsigned(grey.Width));
    PutLE16(out, unsigned(grey.Height));
    PutLE16(out, 0);
    // Each row is one literal packet whose count byte is the width, with its top bit clear,
    // followed by the grey values.
    for (int y = 0; y < grey.Height; ++y) {
        TBytes row;
        row.push_back(std::uint8_t(grey.Width));
        for (int x = 0; x < grey.Width; ++x)
            row.push_back(std::uint8_t(RedOf(PicturePixel(grey, x, y))));
        row.insert(row.end(), {0x83, 7, 0}); // a run of three 7s, then the end of the row
        // A row takes width + 4 bytes: for width 10, 1 + 10 + 3 = 14.
        PutLE16(out, unsigned(row.size()));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Autodesk Animator cel: header, 6-bit palette, pixels.
TBytes Cel(const TPicture& picture, std::vector<TColor32>& palette) {
    TBytes out;
    // Header: the cel magic, width, height, a zero 32-bit field, 8 and 0, and the pixel count,
    // padded to 32 bytes. After it come 256 palette entries of three bytes and one index byte per
    // pixel.
    PutLE16(out, 0x9119);
    PutLE16(out, unsigned(picture.Width));
    PutLE16(out, unsigned(picture.Height));
    PutLE32(out, 0);
    out.insert(out.end(), {8, 0});
    PutLE32(out, std::uint32_t(picture.Width * picture.Height));
    out.resize(32, 0);
    palette.clear();
    TBytes pixels;
    for (TColor32 c : PixelsOf(picture)) {
        // The palette holds 6-bit values, so each channel loses its low two bits; colours that
        // agree in the top six bits share one entry.
        const TColor32 six = Color32(RedOf(c) >> 2, GreenOf(c) >> 2, BlueOf(c) >> 2);
        auto it = std::find(palette.begin(), palette.end(), six);
        if (it == palette.end()) it = palette.insert(palette.end(), six);
        pixels.push_back(std::uint8_t(it - palette.begin()));
    }
    for (int i = 0; i < 256; ++i) {
        const TColor32 c = i < int(palette.size()) ? palette[i] : 0;
        out.insert(out.end(),
                   {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)), std::uint8_t(BlueOf(c))});
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    // The returned palette is widened back to 8 bits by repeating the top bits: 63 becomes 255 and
    // 10 becomes 40.
    for (TColor32& c : palette)
        c = Color32((RedOf(c) << 2) | (RedOf(c) >> 4), (GreenOf(c) << 2) | (GreenOf(c) >> 4),
                    (BlueOf(c) << 2) | (BlueOf(c) >> 4));
    return out;
}

TBytes Hips(const TPicture& picture, int format) {
    // Format 0 writes one byte per pixel (red); any other format writes red, green and blue.
    const int channels = format == 0 ? 1 : 3;
    // The header lines give the height before the width, 8 or 24 bits, and the format number. The
    // description ends in a backslash and goes on to a second line before the closing dot line.
    std::string header = "photo\nseq\n1\ntoday\n" + std::to_string(picture.Height) + "\n" +
                         std::to_string(picture.Width) + "\n" + std::to_string(8 * channels) +
                         "\n0\n" + std::to_string(format) + "\nmade by hand |\\\nstill\n.\n";
    TBytes out(header.begin(), header.end());
    for (TColor32 c : PixelsOf(picture)) {
        if (channels == 1)
            out.push_back(std::uint8_t(RedOf(c)));
        else
            out.insert(out.end(),
                       {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)), std::uint8_t(BlueOf(c))});
    }
    return out;
}

// EPS with a binary header: a little PostScript and a TIFF preview.
TBytes Eps(const TBytes& tiff) {
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
    // Four magic bytes, six 32-bit fields and one 16-bit field make a 30-byte header. The
    // PostScript therefore starts at 30 and the TIFF right after it, and the two zero fields leave
    // the other preview slot empty.
    TBytes out = {0xC5, 0xD0, 0xD3, 0xC6};
    PutLE32(out, 30);
    PutLE32(out, std::uint32_t(ps.size()));
    PutLE32(out, 0);
    PutLE32(out, 0);
    PutLE32(out, std::uint32_t(30 + ps.size()));
    PutLE32(out, std::uint32_t(tiff.size()));
    PutLE16(out, 0xFFFF);
    out.insert(out.end(), ps.begin(), ps.end());
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

// One file to open: Make builds its bytes and Label is the expected DepthLabel. Expected, when
// set, gives the pixels for those bytes, and Width and Height are compared for every sample.
struct TSample {
    std::string Extension;
    std::function<TBytes()> Make;
    std::string Label;
    std::function<std::vector<std::uint32_t>(const TBytes&)>
        Expected; // null: only the size is checked
    int Width, Height;
};

TEST(FormatDispatcherAllFormatsTest, EveryAlbumExtensionOpensARealFile) {
    const TPicture rgb = test::MakeTestPicture(13, 9);
    const TPicture rgba = test::MakeTestPicture(12, 8, TPixelFormat::Bit32);
    const TPicture few = FewColors(14, 10, 12);
    const TPicture grey = Grey(10, 7);
    // same ignores the file and expects the picture with alpha forced opaque, and exact expects
    // its alpha too. peer expects whatever ImageMagick decodes from the same bytes, for lossy or
    // thresholded files.
    auto same = [](const TPicture& p) {
        return [v = OpaquePixelsOf(p)](const TBytes&) { return v; };
    };
    auto exact = [](const TPicture& p) { return [v = PixelsOf(p)](const TBytes&) { return v; }; };
    auto peer = [](std::string coder) {
        return [coder](const TBytes& file) { return OpaquePixelsOf(test::PeerRead(file, coder)); };
    };
    std::vector<TColor32> celPalette;
    const TBytes cel = Cel(few, celPalette);
    TPicture celPicture = few;
    for (int i = 0; i < few.Width * few.Height; ++i) {
        const TColor32 c = PicturePixel(few, i % few.Width, i / few.Width);
        const unsigned r = RedOf(c) >> 2, g = GreenOf(c) >> 2, b = BlueOf(c) >> 2;
        // The expected cel picture goes through the same 6-bit cut and widening as the palette,
        // with blue written to the first byte of each pixel.
        celPicture.Data[3 * i] = std::uint8_t((b << 2) | (b >> 4));
        celPicture.Data[3 * i + 1] = std::uint8_t((g << 2) | (g >> 4));
        celPicture.Data[3 * i + 2] = std::uint8_t((r << 2) | (r >> 4));
    }
    // The CUT rows hold the 10 grey values plus three 7s, so the expected picture is 13 wide with
    // 7 in columns 10 to 12.
    TPicture cutExpected;
    cutExpected.SetSize(TPixelFormat::Bit24, 13, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            const unsigned v = x < 10 ? RedOf(PicturePixel(grey, x, y)) : 7;
            std::fill_n(cutExpected.ScanLine(y) + 3 * x, 3, std::uint8_t(v));
        }
    TPicture cutSource = cutExpected; // the packets above widen each row by three 7s
    const TBytes cutFile = [&] {
        TBytes f = Cut(grey);
        // The header's width is patched from 10 to 13 to match the widened rows.
        f[0] = 13;
        return f;
    }();

    const std::vector<TSample> samples = {
        {".dib",
         [&] {
             return test::Convert(few, {"-colors", "12"}, "BMP3");
         },
         "4 bit Pal Colors", same(few), 14, 10},
        {".bmp",
         [&] {
             return test::Convert(rgb, {"-type", "TrueColor"}, "BMP3");
         },
         "24 bit True Colors", same(rgb), 13, 9},
        {".rle",
         [&] {
             return test::Convert(few, {"-colors", "12", "-compress", "RLE"}, "BMP3");
         },
         "8 bit Pal Colors", same(few), 14, 10},
        {".png", [&] { return test::PeerWrite(rgba, "PNG"); }, "32 bit True Colors", exact(rgba),
         12, 8},
        {".jpg", [&] { return test::PeerWrite(rgb, "JPEG"); }, "24 bit True Colors", peer("JPEG"),
         13, 9},
        {".jpeg",
         [&] {
             return test::Convert(rgb, {"-colorspace", "Gray"}, "JPEG");
         },
         "8 bit Pal Colors", peer("JPEG"), 13, 9},
        {".ico",
         [&] {
             return TIconFormat::EncodeIcon(test::MakeTestPicture(16, 16, TPixelFormat::Bit32));
         },
         "32 bit True Colors", exact(test::MakeTestPicture(16, 16, TPixelFormat::Bit32)), 16, 16},
        {".tif", [&] { return test::PeerWrite(few, "TIFF"); }, "32 bit True Colors", same(few), 14,
         10},
        {".tiff", [&] { return test::PeerWrite(rgb, "TIFF"); }, "32 bit True Colors", same(rgb), 13,
         9},
        {".ras", [&] { return Tool({"pnmtorast"}, Ppm(few)); }, "8 bit Pal Colors", same(few), 14,
         10},
        {".tga",
         [&] {
             return Tool({"pamtotga", "-rgb"}, Ppm(rgb));
         },
         "24 bit True Colors", same(rgb), 13, 9},
        {".vst", [&] { return Tool({"pamtotga"}, Ppm(few)); }, "8 bit Pal Colors", same(few), 14,
         10},
        {".icb", [&] { return test::PeerWrite(rgba, "TGA"); }, "32 bit True Colors", nullptr, 12,
         8},
        {".vda",
         [&] {
             return Tool({"pamtotga", "-norle", "-rgb"}, Ppm(rgb));
         },
         "24 bit True Colors", same(rgb), 13, 9},
        {".win",
         [&] {
             return Tool({"pamtotga", "-norle"}, Ppm(few));
         },
         "8 bit Pal Colors", same(few), 14, 10},
        {".gif", [&] { return test::PeerWrite(few, "GIF"); }, "8 bit Pal Colors", same(few), 14,
         10},
        {".pnm", [&] { return Ppm(rgb); }, "24 bit True Colors", same(rgb), 13, 9},
        {".pgm", [&] { return Tool({"ppmtopgm"}, Ppm(grey)); }, "8 bit Pal Colors", same(grey), 10,
         7},
        {".ppm", [&] { return Tool({"pnmtoplainpnm"}, Ppm(rgb)); }, "24 bit True Colors", same(rgb),
         13, 9},
        {".pbm",
         [&] {
             return Tool({"pgmtopbm", "-threshold"}, Tool({"ppmtopgm"}, Ppm(grey)));
         },
         "1 bit Black && White", peer("PNM"), 10, 7},
        {".hips", [&] { return Hips(rgb, 35); }, "24 bit True Colors", same(rgb), 13, 9},
        {".pcd", [&] { return test::PeerWrite(test::MakeTestPicture(192, 128), "PCD"); },
         "24 bit True Colors", nullptr, 192, 128},
        {".bw",
         [&] {
             return test::Convert(grey, {"-type", "Grayscale"}, "SGI");
         },
         "8 bit Pal Colors", same(grey), 10, 7},
        {".rgb", [&] { return Tool({"pnmtosgi"}, Ppm(rgb)); }, "24 bit True Colors", same(rgb), 13,
         9},
        {".rgba", [&] { return test::PeerWrite(rgba, "SGI"); }, "32 bit True Colors", exact(rgba),
         12, 8},
        {".sgi", [&] { return EncodeSgi(rgb); }, "24 bit True Colors", same(rgb), 13, 9},
        {".psd", [&] { return test::PeerWrite(rgb, "PSD"); }, "24 bit True Colors", same(rgb), 13,
         9},
        {".pdd", [&] { return EncodeSimpleFormat(".PSD", rgb); }, "24 bit True Colors", same(rgb),
         13, 9},
        {".rla", [&] { return Rla(rgb); }, "24 bit True Colors", same(rgb), 13, 9},
        {".rpf", [&] { return Rla(rgba); }, "32 bit True Colors", exact(rgba), 12, 8},
        {".cel", [&] { return cel; }, "8 bit Pal Colors", same(celPicture), 14, 10},
        {".pic", [&] { return cel; }, "8 bit Pal Colors", same(celPicture), 14, 10},
        {".pcx", [&] { return test::PeerWrite(rgb, "PCX"); }, "24 bit True Colors", same(rgb), 13,
         9},
        {".pcc", [&] { return Tool({"ppmtopcx"}, Ppm(few)); }, "8 bit Pal Colors", same(few), 14,
         10},
        {".scr",
         [&] {
             return test::Convert(few, {"-colors", "12"}, "PCX");
         },
         "8 bit Pal Colors", same(few), 14, 10},
        {".cut", [&] { return cutFile; }, "8 bit Pal Colors", same(cutExpected), 13, 7},
        {".fax",
         [&] {
             return test::Convert(grey, {"-threshold", "50%", "-compress", "Group4"}, "TIFF");
         },
         "1 bit Black && White", peer("TIFF"), 10, 7},
        {".mng", [&] { return test::PeerWrite(test::MakeTestPicture(40, 30), "MNG"); },
         "24 bit True Colors", same(test::MakeTestPicture(40, 30)), 40, 30},
        {".eps",
         [&] {
             return Eps(test::Convert(few, {"-colors", "12"}, "TIFF"));
         },
         "8 bit Pal Colors", same(few), 14, 10},
        {".wbmp", [&] { return EncodeWbmp(grey); }, "1 bit Black && White", peer("WBMP"), 10, 7},
        {".xpm", [&] { return test::PeerWrite(few, "XPM"); }, "8 bit Pal Colors", same(few), 14,
         10},
        {".rsb", [&] { return EncodeRsb(grey); }, "24 bit True Colors", nullptr, 10, 7},
        {".lbm", [&] { return Tool({"ppmtoilbm"}, Ppm(few)); }, "4 bit Pal Colors", same(few), 14,
         10},
        {".iff",
         [&] {
             return Tool({"ppmtoilbm", "-24force"}, Ppm(rgb));
         },
         "24 bit True Colors", same(rgb), 13, 9},
        {".mtv", [&] { return EncodeSimpleFormat(".MTV", rgb); }, "24 bit True Colors", same(rgb),
         13, 9},
        {".pix",
         [&] {
             // Header: big-endian width 13 and height 9, four zero bytes and 24 bits. Each pixel
             // then follows as a run of length 1 with blue, green, red.
             TBytes pix = {0, 13, 0, 9, 0, 0, 0, 0, 0, 24};
             for (TColor32 c : PixelsOf(rgb))
                 pix.insert(pix.end(), {1, std::uint8_t(BlueOf(c)), std::uint8_t(GreenOf(c)),
                                        std::uint8_t(RedOf(c))});
             return pix;
         },
         "24 bit True Colors", same(rgb), 13, 9},
        {".img", [&] { return TBytes{0, 2, 0, 1, 0, 0, 0, 0, 0, 24, 2, 1, 2, 3}; },
         "24 bit True Colors",
         [](const TBytes&) {
             // The file's single run of length 2, with blue 1, green 2 and red 3, gives two pixels
             // Color32(3, 2, 1).
             return std::vector<std::uint32_t>{Color32(3, 2, 1), Color32(3, 2, 1)};
         },
         2, 1},
        {".pat", [&] { return EncodeSimpleFormat(".PAT", rgb); }, "24 bit True Colors", same(rgb),
         13, 9},
        {".mif", [&] { return EncodeSimpleFormat(".MIF", rgb); }, "24 bit True Colors", same(rgb),
         13, 9},
        {".psp",
         [&] {
             test::TPspFile psp;
             psp.Compression = 1;
             psp.Width = 13;
             psp.Height = 9;
             test::TPspLayer layer;
             layer.Width = 13;
             layer.Height = 9;
             layer.Pixels = PixelsOf(rgb);
             psp.Layers.push_back(layer);
             return test::MakePsp(psp);
         },
         "24 bit True Colors", same(rgb), 13, 9},
    };

    test::TTempFolder folder;
    // ADA and JPEG 2000 are tested elsewhere.
    std::set<std::string> covered = {".ada", ".jp2", ".jpc", ".j2k"};
    for (const TSample& sample : samples) {
        SCOPED_TRACE(sample.Extension);
        covered.insert(sample.Extension);
        const TBytes file = sample.Make();
        const std::string name = folder / ("sample" + sample.Extension);
        test::WriteBytes(name, file);
        TFormatDispatcher images;
        // A reader's error is recorded as a failure and the loop moves on, so one failing format
        // does not hide the rest.
        try {
            ASSERT_TRUE(images.LoadImage(name));
        } catch (const EImageError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(images.DepthLabel, sample.Label);
        EXPECT_EQ(images.Picture.Width, sample.Width);
        EXPECT_EQ(images.Picture.Height, sample.Height);
        // Readers must give 24- or 32-bit pictures, and alpha is compared only for 32-bit results.
        const bool is32 = images.Picture.PixelFormat == TPixelFormat::Bit32;
        EXPECT_TRUE(is32 || images.Picture.PixelFormat == TPixelFormat::Bit24);
        if (sample.Expected) {
            EXPECT_EQ(is32 ? PixelsOf(images.Picture) : OpaquePixelsOf(images.Picture),
                      sample.Expected(file));
        }
    }
    // The metafiles are made by our own writers and checked in the save test below.
    covered.insert({".emf", ".wmf"});
    // Every format listed for the album needs a sample; the table's extensions are lowercased
    // before lookup so they match the sample extensions.
    for (const TFormatEntry& entry : FormatTable()) {
        if (!entry.InAllFiles) continue;
        std::string ext = entry.Extension;
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(covered.count(ext)) << ext << " has no sample";
    }
}

TEST(FormatDispatcherAllFormatsTest, EverySaveExtensionWritesWhatOtherProgramsRead) {
    // A 22×22 bitmap with alpha 128 wherever x + y is a multiple of 4, so a writer that keeps
    // alpha can be told from one that drops it.
    TBitmap32 bitmap(22, 22);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            bitmap.SetPixel(x, y,
                            Color32(x * 11, y * 9, (x * y) & 255, (x + y) % 4 == 0 ? 128 : 255));
    const TPicture picture32 = Bitmap32ToPicture(bitmap);
    const std::vector<std::uint32_t> opaque = OpaquePixelsOf(picture32);
    struct TCase {
        const char* Extension;
        std::function<std::vector<std::uint32_t>(const TBytes&)> Peer;
        bool KeepsAlpha;
    };
    // magick decodes through an ImageMagick coder and tool through a separate converter program;
    // both return the pixels with their alpha.
    auto magick = [](std::string coder) {
        return [coder](const TBytes& f) { return PixelsOf(test::PeerRead(f, coder)); };
    };
    auto tool = [](std::vector<std::string> argv) {
        return [argv](const TBytes& f) { return PixelsOf(test::ProgramRead(argv, f)); };
    };
    // nullptr marks formats with no pixel-for-pixel peer check here. KeepsAlpha means the peer
    // must also see the half-transparent pixels.
    const TCase cases[] = {
        {".bmp", magick("BMP"), true},
        {".emf", nullptr, false}, // no other reader of metafiles here; ours reads it below
        {".gif", nullptr, false}, // reduced to 256 colours: the bridge tests check it
        {".ico", magick("ICO"), true},
        {".mif", magick("MIFF"), false},
        {".mng", tool({"gm", "convert", "MNG:-", "PPM:-"}), false},
        {".mtv", nullptr, false}, // its zero byte after the header shifts other readers' pixels
        {".pat", nullptr, false},
        {".pcx", tool({"pcxtoppm"}), false},
        {".png", magick("PNG"), true},
        {".psd", magick("PSD"), false},
        {".ras", magick("SUN"), true},
        {".raw", nullptr, false},
        {".rgba", magick("SGI"), true},
        {".rsb", nullptr, false},
        {".sgi", tool({"sgitopnm"}), false},
        {".tga", tool({"tgatoppm"}), false},
        {".tif", nullptr, false}, // the TIFF tests check the TIFF writer
        {".wbmp", nullptr, false},
        {".wmf", nullptr, false}, // the metafile renderer needs a file name: checked below
        {".xpm", tool({"xpmtoppm"}), false},
    };
    // For formats without alpha, both sides are compared with every pixel forced opaque.
    auto opaqueOf = [](std::vector<std::uint32_t> pixels) {
        for (auto& p : pixels)
            p |= 0xFF000000u;
        return pixels;
    };
    test::TTempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Extension);
        TFormatDispatcher images;
        images.AskSaveOptions = false;
        images.SetBitmap(bitmap);
        const std::string name = folder / (std::string("out") + c.Extension);
        try {
            // A save error fails this case only, and the loop continues.
            ASSERT_TRUE(images.SaveImage(name));
        } catch (const EImageError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        const TBytes file = test::ReadBytes(name);
        if (c.Peer) {
            const std::vector<std::uint32_t> seen = c.Peer(file);
            if (c.KeepsAlpha)
                EXPECT_EQ(seen, PixelsOf(picture32));
            else
                EXPECT_EQ(opaqueOf(seen), opaque);
        }
        const std::string ext = c.Extension;
        // WMF goes through convert by file name at density 96, as in the metafile test.
        if (ext == ".wmf") {
            int exitCode = 0;
            test::RunProgram(
                {"/usr/bin/convert", "-density", "96", "WMF:" + name, "PPM:" + name + ".ppm"}, {},
                exitCode);
            EXPECT_EQ(OpaquePixelsOf(test::PeerRead(test::ReadBytes(name + ".ppm"), "PNM")),
                      opaque);
        }
        // RAW is three bytes per pixel with no header: 3 × 22 × 22 = 1452 bytes, and pixel (1, 1)
        // starts at 3 × (22 + 1) = 69 with red first.
        if (ext == ".raw") {
            EXPECT_EQ(file.size(), 3u * 22 * 22);
            EXPECT_EQ(file[3 * 23], RedOf(bitmap.Pixel(1, 1)));
        }
        // Our own reader agrees too, where the extension is readable and lossless.
        if (ReadKindOfExtension(ExtensionOf(name)) != TReadKind::None && ext != ".wbmp" &&
            ext != ".gif") {
            TFormatDispatcher back;
            ASSERT_TRUE(back.LoadImage(name));
            std::vector<std::uint32_t> expected = opaque;
            // RSB keeps fewer bits: the mask drops the low three bits of two channels and the low
            // two bits of the middle one.
            if (ext == ".rsb")
                for (auto& p : expected)
                    p &= 0xFFF8FCF8u;
            EXPECT_EQ(OpaquePixelsOf(back.Picture), expected);
        }
    }
}

} // namespace
} // namespace vz
