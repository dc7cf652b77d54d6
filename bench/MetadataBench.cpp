// What turning pictures upright and carrying metadata cost, on a 24-megapixel JPEG
// (6000 x 4000, photo-like, quality 90) made here:
//  - LoadUpright/0: the file tagged Orientation 6 loaded as the document loads it
//    (decode, then the 32-bit bitmap) with the orientation setting off;
//    LoadUpright/1: the same with the setting on, so the picture is turned;
//    LoadUntagged: a file without the tag with the setting on (the tag is looked for).
//    The orientation bar: LoadUpright/1 at most 15 % over LoadUpright/0.
//  - Save/0: the picture written as JPEG with no metadata to carry; Save/1: the same
//    carrying the metadata of a phone-style file (EXIF with thumbnail, IPTC, XMP, ICC
//    profile, comment). The carry-over bar: Save/1 at most 5 ms over Save/0.
//  - SavePaired: the bar itself, paired: each iteration saves once with and once
//    without the metadata (which goes first alternates), so the machine's changing load
//    falls on both alike; reported is the median of the differences, in ms.
//  - CarryOver/0: the encoded picture written to the file; CarryOver/1: the same with
//    the metadata read from the phone-style file and put in on the way: the carry-over
//    alone, without the encoding's variation around it.
// Wall-clock time, milliseconds.

#include "BenchSupport.h"
#include "imaging/effects/Orientation.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/MetadataSnapshot.h"
#include "support/IccProfiles.h"

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TFixture {
public:
    TFixture() {
        folder_ = fs::temp_directory_path() / ("vz-metadata-bench-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        vz::TFormatDispatcher images;
        images.AskSaveOptions = false;
        images.SetBitmap(vz::bench::GradientPhoto());
        images.SaveImage(Untagged());
        fs::copy_file(Untagged(), Tagged());
        Tag();
    }
    ~TFixture() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string Untagged() const { return folder_ / "untagged.jpg"; }
    std::string Tagged() const { return folder_ / "phone.jpg"; }
    std::string Target() const { return folder_ / "saved.jpg"; }

private:
    void Tag() const {
        auto image = Exiv2::ImageFactory::open(Tagged());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Bench Camera";
        exif["Exif.Image.Model"] = "Model 24";
        exif["Exif.Image.Orientation"] = std::uint16_t(6);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        exif["Exif.Photo.PixelXDimension"] = std::uint32_t(6000);
        exif["Exif.Photo.PixelYDimension"] = std::uint32_t(4000);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        const std::vector<Exiv2::byte> thumbnail(12000, 0x55); // a phone's thumbnail size
        Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
        image->setExifData(exif);
        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Caption"] = "A caption";
        image->setIptcData(iptc);
        Exiv2::XmpData xmp;
        xmp["Xmp.dc.title"] = "lang=x-default A title";
        image->setXmpData(xmp);
        const std::vector<std::uint8_t> icc = vz::test::SrgbProfile();
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image->setIccProfile(profile);
        image->setComment("A comment");
        image->writeMetadata();
    }

    fs::path folder_;
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void Load(benchmark::State& state, const std::string& fileName, bool upright) {
    for (auto _ : state) {
        vz::TFormatDispatcher images;
        images.ApplyOrientation = upright;
        vz::TBitmap32 bitmap;
        if (!vz::LoadBitmap32(images, fileName, bitmap)) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

void BM_LoadUpright(benchmark::State& state) {
    Load(state, Fixture().Tagged(), state.range(0) != 0);
}
BENCHMARK(BM_LoadUpright)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_LoadUntagged(benchmark::State& state) {
    Load(state, Fixture().Untagged(), true);
}
BENCHMARK(BM_LoadUntagged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The turn alone on the 24-bit picture a JPEG decodes to.
void BM_TurnPicture(benchmark::State& state) {
    const vz::TPicture stored = vz::Bitmap32ToPicture(vz::bench::GradientPhoto());
    vz::TPicture picture;
    picture.SetSize(vz::TPixelFormat::Bit24, stored.Width, stored.Height);
    for (auto _ : state) {
        state.PauseTiming();
        vz::TPicture turned = picture;
        state.ResumeTiming();
        vz::OrientPicture(turned, int(state.range(0)));
        benchmark::DoNotOptimize(turned.Data.data());
    }
}
BENCHMARK(BM_TurnPicture)
    ->Arg(3)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_Save(benchmark::State& state) {
    vz::TFormatDispatcher images;
    images.AskSaveOptions = false;
    images.ApplyOrientation = false; // the same pixels either way
    images.LoadImage(Fixture().Tagged());
    if (state.range(0) == 0) images.MetadataOrigin = {};
    for (auto _ : state)
        images.SaveImage(Fixture().Target());
}
BENCHMARK(BM_Save)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_SavePaired(benchmark::State& state) {
    vz::TFormatDispatcher carrying, bare;
    for (vz::TFormatDispatcher* images : {&carrying, &bare}) {
        images->AskSaveOptions = false;
        images->ApplyOrientation = false;
        images->LoadImage(Fixture().Tagged());
    }
    bare.MetadataOrigin = {};
    using TClock = std::chrono::steady_clock;
    const auto timed = [](vz::TFormatDispatcher& images) {
        const auto start = TClock::now();
        images.SaveImage(Fixture().Target());
        return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    };
    std::vector<double> differences;
    for (auto _ : state) {
        const bool carryingFirst = differences.size() % 2 == 0;
        const double first = timed(carryingFirst ? carrying : bare);
        const double second = timed(carryingFirst ? bare : carrying);
        differences.push_back(carryingFirst ? first - second : second - first);
    }
    std::sort(differences.begin(), differences.end());
    state.counters["carry_over_ms"] = differences[differences.size() / 2];
}
BENCHMARK(BM_SavePaired)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CarryOver(benchmark::State& state) {
    const std::vector<std::uint8_t> encoded = vz::EncodeJpeg(vz::bench::GradientPhoto(), 90, false);
    const vz::TMetadataOrigin origin{Fixture().Tagged(), true};
    for (auto _ : state) {
        if (state.range(0) == 0) {
            vz::WriteFileBytes(Fixture().Target(), encoded);
            continue;
        }
        const vz::TMetadataSnapshot metadata = vz::TMetadataSnapshot::Read(origin);
        metadata.WriteWith(Fixture().Target(), encoded, 4000, 6000);
    }
    state.counters["file_bytes"] = double(fs::file_size(Fixture().Target()));
}
BENCHMARK(BM_CarryOver)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
