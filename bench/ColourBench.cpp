// Speed of showing photos upright and in the screen's colours: a 24-megapixel JPEG
// loaded, made the document's picture and shown in Auto Zoom in a 1920 x 1080 view,
// plain, tagged ProPhoto RGB (the conversion then runs on the shown, already reduced
// pixels), and tagged ProPhoto RGB with EXIF orientation 3 (turned half round, shown
// as large as the plain one) or 6 (a quarter turn; shown smaller, as a portrait).
// The bar: each tagged run at most 15 % over the plain one. Also the conversion alone
// on a view's worth of pixels.

#include "BenchSupport.h"
#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/window/MainWindow.h"
#include "imaging/effects/ColourTransform.h"
#include "imaging/files/JpegFormat.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vz;

constexpr int kViewWidth = 1920, kViewHeight = 1080;

// A JPEG segment: marker, big-endian length, payload.
std::vector<std::uint8_t> Segment(std::uint8_t marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    std::vector<std::uint8_t> out{0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// `jpeg` with an EXIF orientation (unless 1) and `profile` in APP2 segments right after
// its start-of-image marker.
std::vector<std::uint8_t> Tagged(const std::vector<std::uint8_t>& jpeg, int orientation,
                                 const std::vector<std::uint8_t>& profile) {
    constexpr std::size_t kPart = 65519;
    const std::size_t count = (profile.size() + kPart - 1) / kPart;
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    const auto append = [&out](const std::vector<std::uint8_t>& bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    if (orientation != 1) append(Segment(0xE1, test::ExifOrientation(orientation)));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * kPart, to = std::min(profile.size(), from + kPart);
        std::string payload("ICC_PROFILE\0", 12);
        payload += char(i + 1);
        payload += char(count);
        payload.append(profile.begin() + long(from), profile.begin() + long(to));
        append(Segment(0xE2, payload));
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

struct TPhotoFiles {
    TPhotoFiles() {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(vz::bench::GradientPhoto(), 90, false);
        const std::vector<std::uint8_t> proPhoto = test::ProPhotoProfile();
        for (const auto& [orientation, profiled] : kVariants)
            Write(Name(orientation, profiled),
                  Tagged(jpeg, orientation, profiled ? proPhoto : std::vector<std::uint8_t>{}));
    }
    void Write(const QString& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(name.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    QString Name(int orientation, bool profiled) const {
        return dir.path() + QStringLiteral("/photo-%1-%2.jpg").arg(orientation).arg(profiled);
    }
    static constexpr std::pair<int, bool> kVariants[] = {
        {1, false}, {1, true}, {3, true}, {6, true}};
    QTemporaryDir dir;
};

TPhotoFiles& Files() {
    static TPhotoFiles files;
    return files;
}

// The program's window showing a 1920 x 1080 view in Auto Zoom.
struct TViewer {
    TViewer() : document({QStringLiteral("vistello")}, folders), window(document) {
        TViewerFrame& frame = window.ViewerFrame();
        frame.Image->setFixedSize(kViewWidth, kViewHeight);
        window.show();
        while (frame.Image->size() != QSize(kViewWidth, kViewHeight))
            QCoreApplication::processEvents();
    }
    void LoadAndShow(const QString& file) {
        document.LoadDecoded(TDocument::DecodeFile(file));
        document.Zoom = kAutoZoom;
        window.ViewerFrame().Render();
        window.ViewerFrame().Image->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    TAppFolders folders{QStringLiteral(VZ_BIN_DIR "/")};
    TDocument document;
    TMainWindow window;
    QImage screen{kViewWidth, kViewHeight, QImage::Format_RGB32};
};

void BM_LoadAndShow24MPJpeg(benchmark::State& state) {
    const QString file = Files().Name(int(state.range(0)), state.range(1) != 0);
    TViewer viewer;
    for (auto _ : state)
        viewer.LoadAndShow(file);
    state.counters["profile_bytes"] = double(viewer.document.ColourProfile.size());
    state.counters["converted"] = viewer.window.ViewerFrame().ImageLayer()->ColourTransform() ? 1 : 0;
    state.counters["upright_width"] = viewer.document.Bitmap.Width();
}
BENCHMARK(BM_LoadAndShow24MPJpeg)
    ->ArgNames({"orientation", "profile"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The bar itself, paired: each iteration loads and shows the plain photo and the one
// tagged with the orientation and ProPhoto RGB, one right after the other (which goes
// first alternates), so the machine's changing load falls on both alike. Reported: the
// tagged photo's time over the plain one's, as a percentage of the plain one's (the
// median of the iterations' ratios).
void BM_UprightAndColourOverhead(benchmark::State& state) {
    const QString plain = Files().Name(1, false);
    const QString tagged = Files().Name(int(state.range(0)), true);
    TViewer viewer;
    using TClock = std::chrono::steady_clock;
    const auto timed = [&viewer](const QString& file) {
        const auto start = TClock::now();
        viewer.LoadAndShow(file);
        return std::chrono::duration<double>(TClock::now() - start).count();
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool plainFirst = ratios.size() % 2 == 0;
        const double first = timed(plainFirst ? plain : tagged);
        const double second = timed(plainFirst ? tagged : plain);
        ratios.push_back(plainFirst ? second / first : first / second);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["overhead_percent"] = (ratios[ratios.size() / 2] - 1) * 100;
    state.counters["pairs"] = double(ratios.size());
}
BENCHMARK(BM_UprightAndColourOverhead)
    ->ArgName("orientation")
    ->Arg(3)
    ->Arg(6)
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ConvertViewPixels(benchmark::State& state) {
    const TColourTransform transform(test::ProPhotoProfile(), {});
    TBitmap32 view(kViewWidth, kViewHeight);
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            view.SetPixel(x, y, Color32(x & 255, y & 255, (x ^ y) & 255));
    for (auto _ : state) {
        TBitmap32 pixels = view;
        transform.Apply(pixels);
        benchmark::DoNotOptimize(pixels.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kViewWidth * kViewHeight);
}
BENCHMARK(BM_ConvertViewPixels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
