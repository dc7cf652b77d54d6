// Speed of the viewer: Render of a 24-megapixel picture in Auto Zoom into a
// 1920 x 1080 view (the Lanczos reduction and the paint included) beside
// `vips resize` doing the same reduction as a program on the picture held
// uncompressed in its own format (its "copy" row is the program's own load, save and
// start, to subtract); the start-up of the window on the default picture up to its
// first paint; and how long stepping to the next 24-megapixel JPEG holds up the
// event loop compared with the decode itself.

#include "BenchSupport.h"
#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/window/MainWindow.h"
#include "imaging/files/FormatDispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace vz;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

const TBitmap32& Photo() {
    return vz::bench::GradientPhoto();
}

// A home of its own (settings, data, pictures) for the windows of the benchmarks.
struct THome {
    THome() {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    }
    QTemporaryDir dir;
};

// A window on its own document, as the program makes them.
struct TProgram {
    explicit TProgram(const QStringList& arguments = {QStringLiteral("vistello")})
        : folders(QStringLiteral(VZ_BIN_DIR "/")), document(arguments, folders), window(document) {}
    TAppFolders folders;
    TDocument document;
    TMainWindow window;
};

// Runs the event loop until `done`, sleeping while there is nothing to do (a timer
// keeps it waking up).
void ProcessUntil(const std::function<bool()>& done) {
    QTimer wake;
    wake.start(2);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Processor time of the calling thread.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_RenderAutoZoom24MP(benchmark::State& state) {
    THome home;
    TProgram program;
    TViewerFrame& frame = program.window.ViewerFrame();
    frame.Image->setFixedSize(kViewWidth, kViewHeight);
    program.window.show();
    ProcessUntil([&] { return frame.Image->size() == QSize(kViewWidth, kViewHeight); });
    program.document.Bitmap = Photo();
    program.document.Zoom = kAutoZoom;
    QImage screen(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        frame.Render();
        frame.Image->render(&screen); // the paint scales what is visible
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["shown_w"] = frame.ImageLayer()->Location().width();
    state.counters["shown_h"] = frame.ImageLayer()->Location().height();
}
BENCHMARK(BM_RenderAutoZoom24MP)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_StartUpToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        THome home;
        QElapsedTimer clock;
        clock.start();
        TProgram program;
        program.window.resize(1280, 800);
        program.window.show();
        // Painted: the window's own paint reached the picture control.
        QImage screen(program.window.size(), QImage::Format_RGB32);
        ProcessUntil([&] {
            return program.window.isVisible() && program.window.ViewerFrame().ImageLayer();
        });
        program.window.ViewerFrame().Image->render(&screen);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (program.document.Bitmap.Empty()) state.SkipWithError("default picture missing");
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Steps through 24-megapixel JPEGs; a 1 ms timer measures the longest time the event
// loop was held up per step (stall_ms, wall time, so it includes waiting for a core
// on a busy machine) beside the time to the shown picture; ui_cpu_ms is what the
// user-interface thread itself spent per step.
void BM_StepTo24MPJpeg(benchmark::State& state) {
    THome home;
    const QString folder = home.dir.path() + "/big/";
    QDir().mkpath(folder);
    {
        TFormatDispatcher images;
        images.AskSaveOptions = false;
        images.SetBitmap(Photo());
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
            if (!images.SaveImage((folder + name).toStdString()))
                state.SkipWithError("no JPEG writer");
    }
    TProgram program({QStringLiteral("vistello"), folder + "1.jpg"});
    TViewerFrame& frame = program.window.ViewerFrame();
    program.window.resize(1600, 1000);
    program.window.show();
    QElapsedTimer sinceTick;
    qint64 stall = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { stall = std::max(stall, sinceTick.restart()); });
    double worstStall = 0;
    double uiCpu = 0;
    for (auto _ : state) {
        const double cpuBefore = ThreadCpuMs();
        const QString before = program.document.FileName;
        stall = 0;
        sinceTick.start();
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        frame.StepImage(TViewerFrame::TStep::Next);
        ProcessUntil([&] { return !frame.Loading() && program.document.FileName != before; });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ticker.stop();
        worstStall = std::max(worstStall, double(stall));
        uiCpu += ThreadCpuMs() - cpuBefore;
    }
    state.counters["stall_ms"] = worstStall;
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiCpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StepTo24MPJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// ---- vips resize as a program ----------------------------------------------------

// The picture in vips' own uncompressed format, made once.
const std::string& VipsInput(const QTemporaryDir& dir) {
    static const std::string input = [&]() -> std::string {
        if (::access("/usr/bin/vips", X_OK) != 0) return {};
        const std::string ppm = (dir.path() + "/in.ppm").toStdString();
        {
            const TBitmap32& b = Photo();
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
            std::vector<char> row(std::size_t(b.Width()) * 3);
            for (int y = 0; y < b.Height(); ++y) {
                for (int x = 0; x < b.Width(); ++x) {
                    const TColor32 c = b.Pixel(x, y);
                    row[std::size_t(x) * 3] = char(RedOf(c));
                    row[std::size_t(x) * 3 + 1] = char(GreenOf(c));
                    row[std::size_t(x) * 3 + 2] = char(BlueOf(c));
                }
                out.write(row.data(), std::streamsize(row.size()));
            }
        }
        const std::string v = (dir.path() + "/in.v").toStdString();
        return vz::bench::RunProgram({"/usr/bin/vips", "copy", ppm, v}).Ok ? v : std::string();
    }();
    return input;
}

void BM_Vips(benchmark::State& state, bool resize) {
    static QTemporaryDir dir;
    const std::string& in = VipsInput(dir);
    if (in.empty()) {
        state.SkipWithError("vips not installed");
        return;
    }
    const std::string out = (dir.path() + "/out.v").toStdString();
    // The same reduction as Auto Zoom: 4000 rows into 1080.
    const std::string scale = std::to_string(double(kViewHeight) / kHeight);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = resize ? vz::bench::RunProgram({"/usr/bin/vips", "resize", in, out, scale,
                                                        "--kernel", "lanczos3"})
                                     .Ok
                               : vz::bench::RunProgram({"/usr/bin/vips", "copy", in, out}).Ok;
        if (!ok) state.SkipWithError("vips failed");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK_CAPTURE(BM_Vips, resize_lanczos3, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Vips, copy, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
