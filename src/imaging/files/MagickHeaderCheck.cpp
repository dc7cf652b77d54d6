/*
 * Inspects a file's header for the coder the file is about to be given to. CheckHeaderForMagick
 * picks one check by coder name, and TIFF goes to the TIFF header check. Each check first tests
 * its format's signature or minimum header size and returns quietly when that fails. It then
 * passes declared sides to TChecker::Sides and declared sections to Section. It also passes the
 * amount of decoded data to Data, which weighs it through CheckDataPresent against the bytes left
 * after an offset and the most one byte of that coding can expand to. Coders without an entry are
 * not checked.
 */
#include "imaging/files/MagickHeaderCheck.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/TiffFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace vz {

namespace {

// Largest number of bytes one byte of each coding may stand for: run-length
// packets of at most 128 (PackBits, Targa, SGI, Sun), PCX runs of 63, deflate
// at best about 1032.
constexpr unsigned kRunLength = 128;
constexpr unsigned kPcxRuns = 64;
constexpr unsigned kDeflate = 1032;

// Holds references to the bytes and the coder name, so it must not outlive them;
// CheckHeaderForMagick keeps it local.
class TChecker {
public:
    TChecker(const TBytes& bytes, const std::string& coder) : b_(bytes), coder_(coder) {}

    std::size_t Size() const { return b_.size(); }
    const std::uint8_t* At(std::size_t offset) const { return b_.data() + offset; }
    bool Has(std::size_t offset, std::size_t count) const {
        // Compares `count` with the bytes left after `offset`, so a huge offset plus count cannot
        // wrap around.
        return offset <= b_.size() && count <= b_.size() - offset;
    }

    // Sides beyond the program's limits; zero sides are the library's to refuse.
    void Sides(std::uint64_t width, std::uint64_t height) const {
        if (width > std::uint64_t(kMaxImageSide) || height > std::uint64_t(kMaxImageSide) ||
            width * height > std::uint64_t(kMaxImagePixels))
            throw EImageError("Image too large");
    }
    // `promised` bytes of decoded data must be able to come from the bytes from
    // `offset` on.
    void Data(std::uint64_t promised, std::uint64_t offset, unsigned expansion) const {
        // An offset at or past the end leaves zero bytes to supply the promised data.
        CheckDataPresent(promised, offset >= b_.size() ? 0 : b_.size() - offset, expansion,
                         coder_ + " image");
    }
    // A section of `length` bytes at `offset` must lie inside the file.
    void Section(std::uint64_t offset, std::uint64_t length) const {
        // Uses the same non-wrapping form as Has, and raises the truncation error instead of
        // returning false.
        if (offset > b_.size() || length > b_.size() - offset) Truncated();
    }
    [[noreturn]] void Truncated() const { throw EImageError(coder_ + " image: file is truncated"); }

private:
    const TBytes& b_;
    const std::string& coder_;
};

void CheckSun(const TChecker& c) {
    // A Sun raster header is eight big-endian words: width, height, depth, data length, type, map
    // type at 24 (unused here) and map length at 28.
    if (!c.Has(0, 32) || GetBE32(c.At(0)) != 0x59A66A95u) return;
    const std::uint64_t width = GetBE32(c.At(4)), height = GetBE32(c.At(8));
    const std::uint64_t depth = GetBE32(c.At(12)), length = GetBE32(c.At(16));
    const std::uint32_t type = GetBE32(c.At(20)), mapLength = GetBE32(c.At(28));
    c.Sides(width, height);
    c.Section(32, mapLength);
    const std::uint64_t data = 32 + std::uint64_t(mapLength);
    const unsigned expansion = type == 2 ? kRunLength : 1; // 2: byte-encoded runs
    // The header's own data length must be present byte for byte after the colour map.
    c.Data(length, data, 1);
    // Rows are padded to 16 bits. Width 3 at depth 24 gives (72 + 15) / 16 × 2 = 10 bytes. The
    // depth is capped at 32, so a huge depth cannot inflate the promise.
    const std::uint64_t rowBytes = ((width * std::min<std::uint64_t>(depth, 32) + 15) / 16) * 2;
    c.Data(rowBytes * height, data, expansion);
}

void CheckTarga(const TChecker& c) {
    // Targa has no signature, so every file of at least 18 bytes is checked.
    if (!c.Has(0, 18)) return;
    const std::uint8_t* h = c.At(0);
    const unsigned type = h[2];
    // The map's length at 5 is multiplied by its entry bits at 7, rounded up to bytes: 256 entries
    // of 24 bits make 768 bytes. This only counts when the map-type byte is nonzero.
    const std::uint64_t mapBytes = h[1] ? std::uint64_t(GetLE16(h + 5)) * ((h[7] + 7) / 8) : 0;
    const std::uint64_t width = GetLE16(h + 12), height = GetLE16(h + 14);
    c.Sides(width, height);
    c.Section(18, std::uint64_t(h[0]) + mapBytes); // identification and colour map
    const std::uint64_t data = 18 + std::uint64_t(h[0]) + mapBytes;
    if (type == 0) return; // no picture data
    const std::uint64_t pixelBytes = (std::uint64_t(h[16]) + 7) / 8;
    // Image types 9 and above are run-length coded. Pixel bits are rounded up to bytes, with at
    // least one: 16 bits gives 2.
    c.Data(width * height * std::max<std::uint64_t>(pixelBytes, 1), data,
           type >= 9 ? kRunLength : 1);
}

void CheckPcx(const TChecker& c) {
    // PCX starts with the byte 0x0A and has a 128-byte header.
    if (!c.Has(0, 128) || c.At(0)[0] != 0x0A) return;
    const std::uint8_t* h = c.At(0);
    const int xMin = GetLE16(h + 4), yMin = GetLE16(h + 6);
    const int xMax = GetLE16(h + 8), yMax = GetLE16(h + 10);
    // An inverted window is left for the library to refuse.
    if (xMax < xMin || yMax < yMin) return;
    const std::uint64_t width = std::uint64_t(xMax - xMin) + 1;
    const std::uint64_t height = std::uint64_t(yMax - yMin) + 1;
    c.Sides(width, height);
    // Bytes per line per plane (at 66) times the planes (at 65). width / 8 is a floor in case the
    // stated line is too short; encoding byte 1 means runs.
    const std::uint64_t rowBytes = std::uint64_t(GetLE16(h + 66)) * std::max<unsigned>(h[65], 1);
    c.Data(std::max(rowBytes, width / 8) * height, 128, h[2] == 1 ? kPcxRuns : 1);
}

void CheckSgi(const TChecker& c) {
    // The SGI magic is 474, and pixel data starts after the 512-byte header.
    if (!c.Has(0, 512) || GetBE16(c.At(0)) != 474) return;
    const std::uint8_t* h = c.At(0);
    const unsigned dimension = GetBE16(h + 4);
    const std::uint64_t width = GetBE16(h + 6);
    // Dimension 1 means a single row; below 3 means a single plane.
    const std::uint64_t height = dimension < 2 ? 1 : GetBE16(h + 8);
    const std::uint64_t planes = dimension < 3 ? 1 : std::max<unsigned>(GetBE16(h + 10), 1);
    c.Sides(width, height);
    // h[3] is bytes per sample, taken as at least 1.
    const std::uint64_t samples = width * height * planes * std::max<unsigned>(h[3], 1);
    if (h[2] == 1) { // run-length: a start and a length for every row of every plane
        // The run tables, a 4-byte start and a 4-byte length per row of every plane, must follow
        // the header uncompressed.
        c.Data(8 * height * planes, 512, 1);
        c.Data(samples, 512, kRunLength);
    } else {
        c.Data(samples, 512, 1);
    }
}

void CheckPhotoshop(const TChecker& c) {
    // After "8BPS", version 2 marks the large-document variant, whose layer section has an 8-byte
    // length.
    if (!c.Has(0, 26) || std::memcmp(c.At(0), "8BPS", 4) != 0) return;
    const std::uint8_t* h = c.At(0);
    const bool big = GetBE16(h + 4) == 2;
    const std::uint64_t channels = std::max<unsigned>(GetBE16(h + 12), 1);
    const std::uint64_t height = GetBE32(h + 14), width = GetBE32(h + 18);
    const std::uint64_t depth = std::max<unsigned>(GetBE16(h + 22), 1);
    c.Sides(width, height);
    std::uint64_t at = 26;
    // Each section is a length prefix followed by that many bytes; every section must lie inside
    // the file before `at` moves past it.
    for (int section = 0; section < 3; ++section) { // colour data, resources, layers
        const bool wide = big && section == 2;
        c.Section(at, wide ? 8 : 4);
        const std::uint64_t length =
            wide ? (std::uint64_t(GetBE32(c.At(at))) << 32) | GetBE32(c.At(at + 4))
                 : GetBE32(c.At(at));
        at += wide ? 8 : 4;
        c.Section(at, length);
        if (section == 1) {
            // Every picture needs its samples once, in the layers or the composite:
            // compressed at best as well as deflate does.
            c.Data(channels * height * ((width * depth + 7) / 8), at, kDeflate);
        }
        at += length;
    }
}

// Netpbm: the header's numbers, with comments and whitespace between them.
class TNetpbmHeader {
public:
    explicit TNetpbmHeader(const TChecker& c) : c_(c) {}
    // Digits are capped at 2^40, so a long digit run cannot overflow; no digit at all marks the
    // header as bad.
    std::uint64_t Number() {
        SkipSpace();
        std::uint64_t value = 0;
        bool any = false;
        while (pos_ < c_.Size() && std::isdigit(*c_.At(pos_))) {
            value = std::min<std::uint64_t>(value * 10 + (*c_.At(pos_++) - '0'), 1ull << 40);
            any = true;
        }
        if (!any) ok_ = false;
        return value;
    }
    // Reads at most 16 characters, so a keyword cannot grow without limit.
    std::string Word() {
        SkipSpace();
        std::string word;
        while (pos_ < c_.Size() && !std::isspace(*c_.At(pos_)) && word.size() < 16)
            word += char(*c_.At(pos_++));
        return word;
    }
    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }

private:
    // A '#' comment runs to the end of its line, and the next pass of the loop then skips the line
    // break as whitespace.
    void SkipSpace() {
        while (pos_ < c_.Size()) {
            if (*c_.At(pos_) == '#') {
                while (pos_ < c_.Size() && *c_.At(pos_) != '\n' && *c_.At(pos_) != '\r')
                    ++pos_;
            } else if (std::isspace(*c_.At(pos_))) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    const TChecker& c_;
    // Starts after the two-byte magic, such as "P6".
    std::size_t pos_ = 2;
    bool ok_ = true;
};

void CheckNetpbm(const TChecker& c) {
    if (!c.Has(0, 2) || *c.At(0) != 'P') return;
    const char kind = char(*c.At(1));
    TNetpbmHeader header(c);
    std::uint64_t width = 0, height = 0, planes = 1, maxValue = 1, sampleBytes = 1;
    if (kind == '7') {
        // PAM keywords are read until ENDHDR or the end of the file. A keyword such as TUPLTYPE
        // leaves its value to be read as the next key, which then matches nothing.
        for (std::string key = header.Word(); !key.empty() && key != "ENDHDR";
             key = header.Word()) {
            if (key == "WIDTH")
                width = header.Number();
            else if (key == "HEIGHT")
                height = header.Number();
            else if (key == "DEPTH")
                planes = std::max<std::uint64_t>(header.Number(), 1);
            else if (key == "MAXVAL")
                maxValue = header.Number();
        }
    } else if (kind >= '1' && kind <= '6') {
        width = header.Number();
        height = header.Number();
        // The bitmap kinds P1 and P4 have no maximum value.
        if (kind != '1' && kind != '4') maxValue = header.Number();
        planes = kind == '3' || kind == '6' ? 3 : 1;
    } else if (kind == 'F' || kind == 'f') {
        width = header.Number();
        height = header.Number();
        planes = kind == 'F' ? 3 : 1;
        sampleBytes = 4;
    } else {
        return;
    }
    // A missing number leaves the header to the library.
    if (!header.Ok()) return; // the library names the bad header
    c.Sides(width, height);
    // A maximum above 255 takes two bytes per sample.
    if (maxValue > 255 && sampleBytes == 1) sampleBytes = 2;
    const std::uint64_t samples = width * height * planes;
    std::uint64_t promised = samples * sampleBytes; // binary kinds
    // P4 packs each row into whole bytes: width 10 takes 2 bytes per row.
    if (kind == '4') promised = (width + 7) / 8 * height;
    // The plain kinds need at least one digit per sample.
    if (kind == '1' || kind == '2' || kind == '3') promised = samples; // a digit each at least
    c.Data(promised, header.Position(), 1);
}

void CheckPhotoCd(const TChecker& c) {
    // An overview file holds 192 x 128 thumbnails, an image pack its 768 x 512 base
    // picture after the 0x30000 bytes of header and smaller versions.
    if (c.Has(0, 12) && std::memcmp(c.At(0), "PCD_OPA", 7) == 0) {
        // The thumbnail count sits at byte 10. Each 192 × 128 thumbnail at 1.5 bytes per pixel
        // needs 36864 bytes.
        c.Data(std::uint64_t(GetBE16(c.At(10))) * 192 * 128 * 3 / 2, 0, 1);
        return;
    }
    // Any other PCD file needs 196608 + 589824 = 786432 bytes.
    c.Data(0x30000 + 768 * 512 * 3 / 2, 0, 1);
}

void CheckHalo(const TChecker& c) {
    if (!c.Has(0, 6)) return;
    // The CUT header holds a 16-bit width and height; data follows at byte 6.
    const std::uint64_t width = GetLE16(c.At(0)), height = GetLE16(c.At(2));
    c.Sides(width, height);
    c.Data(width * height, 6, kRunLength);
}

void CheckMng(const TChecker& c) {
    static const std::uint8_t kSignature[8] = {0x8A, 'M', 'N', 'G', 13, 10, 26, 10};
    if (!c.Has(0, 8) || std::memcmp(c.At(0), kSignature, 8) != 0) return;
    std::uint64_t at = 8, promised = 0, compressed = 0;
    while (c.Has(at, 8)) {
        const std::uint64_t length = GetBE32(c.At(at));
        const std::string type(reinterpret_cast<const char*>(c.At(at + 4)), 4);
        // PNG chunk lengths may be at most 2^31 − 1.
        if (length > 0x7FFFFFFF) throw EImageError("MNG image: invalid chunk length");
        // The section covers the chunk data and its 4-byte CRC.
        c.Section(at + 8, length + 4);
        const std::uint8_t* d = c.At(at + 8);
        if ((type == "MHDR" || type == "IHDR" || type == "JHDR") && length >= 8)
            c.Sides(GetBE32(d), GetBE32(d + 4));
        if (type == "IHDR" && length >= 10) {
            static const unsigned kSamples[7] = {1, 1, 3, 1, 2, 1, 4}; // by colour type
            const std::uint64_t width = GetBE32(d), bits = std::max<unsigned>(d[8], 1);
            // Colour types above 6 are taken as 4 samples, the largest count in the table.
            const std::uint64_t samples = d[9] < 7 ? kSamples[d[9]] : 4;
            // Each row is one filter byte plus its packed samples. Width 100, 8 bits and colour
            // type 2 (3 samples) give 301 bytes per row.
            promised = GetBE32(d + 4) * (1 + (width * bits * samples + 7) / 8);
            compressed = 0;
        }
        if (type == "IDAT") compressed += length;
        // Each embedded picture's IDAT total is weighed at its IEND and then reset, so pictures
        // are checked one by one.
        if (type == "IEND" && promised) {
            CheckDataPresent(promised, compressed, kDeflate, "MNG image");
            promised = 0;
        }
        if (type == "MEND") return;
        // The 12 bytes are the length, the type and the CRC.
        at += 12 + length;
    }
}

void CheckMetafile(const TChecker& c) {
    std::uint64_t at = 0;
    // A placeable metafile has a 22-byte prefix whose bounding box holds signed 16-bit corners at
    // 6, 8, 10 and 12.
    if (c.Has(0, 22) && GetLE32(c.At(0)) == 0x9AC6CDD7u) {
        const auto side = [&](std::size_t from, std::size_t to) {
            const int a = std::int16_t(GetLE16(c.At(from))), b = std::int16_t(GetLE16(c.At(to)));
            return std::uint64_t(a < b ? b - a : a - b);
        };
        c.Sides(side(6, 10), side(8, 12)); // drawn one unit per pixel
        at = 22;
    }
    if (!c.Has(at, 18)) return;
    // The WMF header gives the file size in words at 6 and the largest record at 12; both must fit
    // in bytes from the header on.
    const std::uint64_t words = GetLE32(c.At(at + 6)), largest = GetLE32(c.At(at + 12));
    c.Data(2 * words, at, 1);
    c.Data(2 * largest, at, 1);
    // Every record's size (in 16-bit words, at least 3) must fit in the file.
    for (at += 18; c.Has(at, 6);) {
        // Record sizes are in 16-bit words; the function number at 4 is 0 for the end record.
        const std::uint64_t size = 2 * std::uint64_t(GetLE32(c.At(at)));
        // The library gives up on a record this short (and on some leaks what it holds).
        if (size < 6) throw EImageError("WMF image: damaged record");
        c.Section(at, size);
        if (GetLE16(c.At(at + 4)) == 0) return; // the end record
        at += size;
    }
}

void CheckIcon(const TChecker& c) {
    // An icon starts with a zero reserved word and holds its image count at 4; each directory
    // entry is 16 bytes.
    if (!c.Has(0, 6) || GetLE16(c.At(0)) != 0) return;
    const unsigned count = GetLE16(c.At(4));
    c.Section(6, 16 * std::uint64_t(count));
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* entry = c.At(6 + 16 * std::size_t(i));
        const std::uint64_t size = GetLE32(entry + 8), offset = GetLE32(entry + 12);
        // At least the first 40 bytes, or the whole image if it is smaller, must be present before
        // the header is read.
        c.Section(offset, std::min<std::uint64_t>(size, 40));
        c.Data(size, offset, 1);
        if (!c.Has(offset, 24)) continue;
        const std::uint8_t* image = c.At(offset);
        if (std::memcmp(image, "\x89PNG", 4) == 0) {
            // An embedded PNG's IHDR holds its width and height at 16 and 20.
            c.Sides(GetBE32(image + 16), GetBE32(image + 20));
        } else if (GetLE32(image) >= 40) {
            const std::int64_t width = std::int32_t(GetLE32(image + 4));
            const std::int64_t height = std::int32_t(GetLE32(image + 8));
            // A bitmap icon's height counts the image and its mask together, so it is halved.
            // Negative sides are taken as positive: −64 gives 32.
            c.Sides(std::uint64_t(width < 0 ? -width : width),
                    std::uint64_t(height < 0 ? -height : height) / 2);
        }
    }
}

} // namespace

void CheckHeaderForMagick(const TBytes& bytes, const std::string& coder) {
    using TCheck = void (*)(const TChecker&);
    static const std::pair<const char*, TCheck> kChecks[] = {
        {"SUN", CheckSun},       {"TGA", CheckTarga},    {"PCX", CheckPcx},     {"SGI", CheckSgi},
        {"PSD", CheckPhotoshop}, {"PNM", CheckNetpbm},   {"PCD", CheckPhotoCd}, {"CUT", CheckHalo},
        {"MNG", CheckMng},       {"WMF", CheckMetafile}, {"ICO", CheckIcon},
    };
    if (coder == "TIFF") return CheckTiffHeader(bytes); // fax files and EPS previews
    const TChecker c(bytes, coder);
    // Coders without an entry pass unchecked.
    for (const auto& [name, check] : kChecks)
        if (coder == name) return check(c);
}

} // namespace vz
