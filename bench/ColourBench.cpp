// Speed of showing pictures in the screen's colours: a 24-megapixel JPEG loaded,
// made the document's picture and shown in Auto Zoom in a 1920 x 1080 view, without
// a colour profile and tagged ProPhoto RGB (the conversion then runs on the shown,
// already reduced pixels); and the conversion alone on a view's worth of pixels.

#include "BenchSupport.h"
#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/window/MainWindow.h"
#include "imaging/effects/ColourTransform.h"
#include "imaging/files/JpegFormat.h"
#include "support/IccProfiles.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vz;

constexpr int kViewWidth = 1920, kViewHeight = 1080;

// `jpeg` with `profile` in APP2 segments right after its start-of-image marker.
std::vector<std::uint8_t> WithProfile(const std::vector<std::uint8_t>& jpeg,
                                      const std::vector<std::uint8_t>& profile) {
    constexpr std::size_t kPart = 65519;
    const std::size_t count = (profile.size() + kPart - 1) / kPart;
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * kPart, to = std::min(profile.size(), from + kPart);
        const std::size_t length = 2 + 12 + 2 + (to - from);
        out.insert(out.end(), {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)});
        const char name[] = "ICC_PROFILE";
        out.insert(out.end(), name, name + sizeof name);
        out.push_back(std::uint8_t(i + 1));
        out.push_back(std::uint8_t(count));
        out.insert(out.end(), profile.begin() + long(from), profile.begin() + long(to));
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
        Write(Untagged, jpeg);
        Write(Tagged, WithProfile(jpeg, test::ProPhotoProfile()));
    }
    void Write(const QString& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(name.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    QTemporaryDir dir;
    QString Untagged = dir.path() + "/untagged.jpg";
    QString Tagged = dir.path() + "/prophoto.jpg";
};

TPhotoFiles& Files() {
    static TPhotoFiles files;
    return files;
}

void BM_LoadAndShow24MPJpeg(benchmark::State& state) {
    const QString file = state.range(0) ? Files().Tagged : Files().Untagged;
    TAppFolders folders(QStringLiteral(VZ_BIN_DIR "/"));
    TDocument document({QStringLiteral("vistello")}, folders);
    TMainWindow window(document);
    TViewerFrame& frame = window.ViewerFrame();
    frame.Image->setFixedSize(kViewWidth, kViewHeight);
    window.show();
    while (frame.Image->size() != QSize(kViewWidth, kViewHeight))
        QCoreApplication::processEvents();
    document.Zoom = kAutoZoom;
    QImage screen(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        document.LoadDecoded(TDocument::DecodeFile(file));
        document.Zoom = kAutoZoom;
        frame.Render();
        frame.Image->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["profile_bytes"] = double(document.ColourProfile.size());
    state.counters["converted"] = frame.ImageLayer()->ColourTransform() ? 1 : 0;
}
BENCHMARK(BM_LoadAndShow24MPJpeg)
    ->ArgName("tagged")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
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
