/*
 * Tests that ICC profiles embedded in JPEG, PNG, TIFF and WebP files reach TPicture::IccProfile.
 * It also checks that CheckedIccProfile and IccProfileOfWebp drop damaged, oversized or absent
 * profiles while the picture itself still loads. Profiles are either fixed test profiles or
 * PlausibleProfile bytes that just pass the header checks. Files are built with libpng, libtiff,
 * the JPEG maker and a hand-written RIFF builder. Each dispatcher case writes its file into a
 * temporary folder and loads it through TFormatDispatcher.
 */
#include "imaging/files/IccProfile.h"

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/TiffFormat.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

namespace vz {
namespace {

using test::TBytes;

// Bytes that pass for a profile of `size` bytes: the header's size field and
// signature in place, the rest a pattern.
TBytes PlausibleProfile(std::size_t size) {
    // A filler pattern, truncated to a byte, so the data is not all one value.
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 13 + 7);
    // The ICC size field is big-endian at offset 0; for size 128 the bytes are 00 00 00 80.
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = std::uint8_t(size >> (24 - 8 * i));
    // "acsp" is the ICC signature at offset 36; only its four characters are copied, not the NUL.
    std::copy_n("acsp", 4, bytes.begin() + 36);
    return bytes;
}

// Rewrites only the size field, so the header's claim and the real length can disagree.
TBytes WithSizeField(TBytes profile, std::uint32_t size) {
    for (int i = 0; i < 4; ++i)
        profile[std::size_t(i)] = std::uint8_t(size >> (24 - 8 * i));
    return profile;
}

// libpng write callback; the io pointer is the vector passed to png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<TBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 2 x 1 RGB PNG carrying `profile` in its iCCP chunk.
TBytes PngWithProfile(const TBytes& profile) {
    TBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng checks profiles it writes; the reader must cope with what others write.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    // Benign errors become warnings, so a profile libpng dislikes is still written.
    png_set_benign_errors(png, 1);
    // Compression type 0 is the only one PNG defines; "test" is the profile name.
    png_set_iCCP(png, info, "test", 0, profile.data(), png_uint_32(profile.size()));
    png_write_info(png, info);
    // Two RGB pixels: (160,60,60) and (1,2,3).
    std::uint8_t row[6] = {160, 60, 60, 1, 2, 3};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void WriteTiffWithProfile(const std::string& fileName, const TBytes& profile) {
    TIFF* tiff = TIFFOpen(fileName.c_str(), "w");
    // ASSERT_NE in a void function returns early on failure, so no writes follow a null handle.
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1u);
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(profile.size()), profile.data());
    std::uint8_t row[6] = {160, 60, 60, 1, 2, 3};
    TIFFWriteScanline(tiff, row, 0, 0);
    TIFFClose(tiff);
}

// 65519 is the largest part per APP2 segment: 65535 minus 2 length bytes minus the 14-byte
// ICC_PROFILE header. A 150000-byte profile therefore needs 3 segments, since 2 x 65519 = 131038.
TBytes JpegWithProfile(const TBytes& profile, std::size_t part = 65519) {
    return test::TJpegMaker()
        .Size(4, 4)
        .Colours(test::TJpegColours::Rgb)
        .Sample(test::SolidSample({160, 60, 60}))
        .IccProfile(profile, part)
        .Make();
}

// Write creates the file at the given path; an empty Expected means no profile may come through.
struct TProfileCase {
    const char* Name;
    const char* File;
    std::function<void(const std::string&)> Write;
    TBytes Expected;
};

TEST(IccProfile, ReadersCarryTheEmbeddedProfileWithThePicture) {
    const TBytes proPhoto = test::ProPhotoProfile();
    const TBytes adobe = test::AdobeRgbProfile();
    const TBytes large = PlausibleProfile(150000);
    // The inner lambda captures the bytes by value, so each case owns its file content.
    const auto bytes = [](TBytes content) {
        return [content](const std::string& name) { test::WriteBytes(name, content); };
    };
    const TProfileCase cases[] = {
        {"JPEG, one segment", "x.jpg", bytes(JpegWithProfile(proPhoto)), proPhoto},
        {"JPEG, a large profile over three segments", "x.jpg", bytes(JpegWithProfile(large)),
         large},
        {"JPEG, small parts", "x.jpg", bytes(JpegWithProfile(adobe, 100)), adobe},
        {"JPEG without profile",
         "x.jpg",
         bytes(test::TJpegMaker().Colours(test::TJpegColours::Rgb).Make()),
         {}},
        {"PNG", "x.png", bytes(PngWithProfile(adobe)), adobe},
        {"TIFF", "x.tif", [&](const std::string& n) { WriteTiffWithProfile(n, proPhoto); },
         proPhoto},
        // Damage and excess: the picture loads, the profile is left out.
        {"JPEG, profile whose size field lies",
         "x.jpg",
         bytes(JpegWithProfile(WithSizeField(proPhoto, std::uint32_t(proPhoto.size() + 4)))),
         {}},
        {"JPEG, a segment missing",
         "x.jpg",
         bytes([&] {
             TBytes file = JpegWithProfile(large);
             // Drop the second of the three APP2 segments.
             const TBytes marker = {0xFF, 0xE2};
             // 0xFF 0xE2 is the APP2 marker. The search for the second starts 2 bytes past the
             // first.
             auto first = std::search(file.begin(), file.end(), marker.begin(), marker.end());
             auto second = std::search(first + 2, file.end(), marker.begin(), marker.end());
             // The big-endian segment length counts its own two bytes but not the marker, hence 2
             // + length to erase the whole segment.
             const std::size_t length = std::size_t(second[2]) << 8 | second[3];
             file.erase(second, second + 2 + long(length));
             return file;
         }()),
         {}},
        {"PNG, noise for a profile", "x.png", bytes(PngWithProfile(TBytes(300, 0x41))), {}},
        {"TIFF, a profile beyond the size limit",
         "x.tif",
         [&](const std::string& n) {
             // Four bytes past the limit, otherwise well-formed.
             WriteTiffWithProfile(n, PlausibleProfile(kMaxIccProfileBytes + 4));
         },
         {}},
        {"TIFF, a header without the signature",
         "x.tif",
         [&](const std::string& n) {
             TBytes noSignature = proPhoto;
             noSignature[36] = 'X';
             WriteTiffWithProfile(n, noSignature);
         },
         {}},
    };
    test::TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = folder / c.File;
        c.Write(name);
        TFormatDispatcher images;
        ASSERT_TRUE(images.LoadImage(name));
        EXPECT_EQ(images.Picture.IccProfile, c.Expected);
        // Every case, even a rejected profile, must still load a picture.
        EXPECT_FALSE(images.Picture.Empty());
    }
}

// The limit is inclusive: exactly kMaxIccProfileBytes passes and one more is refused. A length one
// short of the size field, or a field one short of the length, both fail, as does empty input.
TEST(IccProfile, ChecksTheHeaderAndTheSize) {
    const TBytes good = PlausibleProfile(128);
    EXPECT_EQ(CheckedIccProfile(good), good);
    EXPECT_TRUE(CheckedIccProfile(TBytes(good.begin(), good.end() - 1)).empty());
    EXPECT_TRUE(CheckedIccProfile(WithSizeField(good, 127)).empty());
    EXPECT_TRUE(CheckedIccProfile({}).empty());
    const TBytes largest = PlausibleProfile(kMaxIccProfileBytes);
    EXPECT_EQ(CheckedIccProfile(largest).size(), kMaxIccProfileBytes);
    EXPECT_TRUE(CheckedIccProfile(PlausibleProfile(kMaxIccProfileBytes + 1)).empty());
}

// A WebP container: the header, then chunks with their names, sizes and data,
// each padded to an even length.
TBytes Riff(const std::vector<std::pair<std::string, TBytes>>& chunks) {
    // RIFF sizes are little-endian, unlike the ICC header. The pad byte after odd data is not
    // counted in the chunk size.
    TBytes body = test::BytesOf("WEBP");
    for (const auto& [name, data] : chunks) {
        test::Append(body, test::BytesOf(name));
        const std::uint32_t size = std::uint32_t(data.size());
        for (int i = 0; i < 4; ++i)
            body.push_back(std::uint8_t(size >> (8 * i)));
        test::Append(body, data);
        if (data.size() & 1) body.push_back(0);
    }
    TBytes file = test::BytesOf("RIFF");
    // The RIFF size covers the body, including the "WEBP" form type.
    for (int i = 0; i < 4; ++i)
        file.push_back(std::uint8_t(body.size() >> (8 * i)));
    test::Append(file, body);
    return file;
}

TEST(IccProfile, WebpIccpChunkIsFound) {
    const TBytes profile = test::AdobeRgbProfile();
    const TBytes odd = PlausibleProfile(129);
    // Dropping the final byte leaves the last chunk shorter than the file layout requires.
    TBytes truncated = Riff({{"VP8X", TBytes(10, 0)}, {"ICCP", profile}});
    truncated.resize(truncated.size() - 1);
    const struct {
        const char* Name;
        TBytes File;
        TBytes Expected;
    } cases[] = {
        {"after VP8X", Riff({{"VP8X", TBytes(10, 0)}, {"ICCP", profile}, {"VP8L", TBytes(9, 1)}}),
         profile},
        {"after an odd-sized chunk", Riff({{"EXIF", TBytes(3, 2)}, {"ICCP", odd}}), odd},
        {"none", Riff({{"VP8X", TBytes(10, 0)}, {"VP8L", TBytes(9, 1)}}), {}},
        {"chunk cut short", truncated, {}},
        {"not WebP", test::BytesOf(std::string("RIFF\x04\x00\x00\x00WAVE", 12)), {}},
        {"damaged profile", Riff({{"ICCP", WithSizeField(profile, 1)}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IccProfileOfWebp(c.File), c.Expected);
    }
}

} // namespace
} // namespace vz
