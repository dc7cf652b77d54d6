// Speed of the viewer: Render of a 24-megapixel picture in Auto Zoom into a
// 1920 x 1080 view (the Lanczos reduction and the paint included) beside
// `vips resize` doing the same reduction as a program on the picture held
// uncompressed in its own format (its "copy" row is the program's own load, save and
// start, to subtract); the start-up of the window on the default picture up to its
// first paint; how long stepping to the next 24-megapixel JPEG holds up the
// event loop compared with the decode itself; PgDn to the next 24-megapixel JPEG on
// screen, after a dwell and without, beside a `djpeg` of the same file; and opening
// a picture in a folder of 100,000 files beside the same picture alone in a folder.

#include "BenchSupport.h"
#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/window/MainWindow.h"
#include "imaging/files/FormatDispatcher.h"
#include "settings/SettingsTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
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

// ---- PgDn and big folders beside outside programs -------------------------------

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The machine's load over the last minute, to read the figures by.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

double SecondsOf(const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 24-megapixel photo as a JPEG written by the program, made once.
const QString& PhotoJpeg(const QTemporaryDir& dir) {
    static const QString file = [&] {
        const QString name = dir.path() + "/photo.jpg";
        TFormatDispatcher images;
        images.AskSaveOptions = false;
        images.SetBitmap(Photo());
        return images.SaveImage(name.toStdString()) ? name : QString();
    }();
    return file;
}

// `folder` holding `count` hard links to `file` named img000000.jpg on. A file
// system allows some tens of thousands of links to one file: the links are spread
// over copies of it, made beside it.
bool LinkFolder(const QString& folder, const QString& file, int count) {
    constexpr int kLinksPerCopy = 30000;
    QDir().mkpath(folder);
    std::vector<QByteArray> sources{QFile::encodeName(file)};
    for (int copy = 1; copy * kLinksPerCopy < count; ++copy) {
        const QString name = file + QStringLiteral(".%1").arg(copy);
        if (!QFile::exists(name) && !QFile::copy(file, name)) return false;
        sources.push_back(QFile::encodeName(name));
    }
    for (int i = 0; i < count; ++i) {
        const QString name = folder + QStringLiteral("img%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        const QByteArray& source = sources[std::size_t(i / kLinksPerCopy)];
        if (::link(source.constData(), QFile::encodeName(name).constData()) != 0) return false;
    }
    return true;
}

// The picture of the stepped-to file on screen: the window names the file and the
// view has painted its picture, a preview or the full one.
bool ShownOnScreen(TProgram& program, const QString& file) {
    TViewerFrame& frame = program.window.ViewerFrame();
    const TPreviewPicture* preview = frame.Preview();
    if (preview ? preview->FileName != file : frame.Loading() || program.document.FileName != file)
        return false;
    return program.window.windowTitle().contains(file);
}

// PgDn through 24-megapixel JPEGs in Auto Zoom, each step timed from the key to the
// picture painted, paired with a `djpeg -outfile /dev/null` of the same file run
// just before; `dwell` waits two seconds on each picture first. ratio is the median
// of the steps over the median of djpeg.
void BM_PgDnVersusDjpeg(benchmark::State& state, bool dwell) {
    static QTemporaryDir photoDir;
    THome home;
    const QString photo = PhotoJpeg(photoDir);
    if (photo.isEmpty() || ::access("/usr/bin/djpeg", X_OK) != 0) {
        state.SkipWithError("no JPEG writer or no djpeg");
        return;
    }
    const QString folder = home.dir.path() + "/steps/";
    if (!LinkFolder(folder, photo, 6)) {
        state.SkipWithError("cannot link the pictures");
        return;
    }
    TProgram program({QStringLiteral("vistello"), folder + "img000000.jpg"});
    program.document.Zoom = kAutoZoom;
    TViewerFrame& frame = program.window.ViewerFrame();
    program.window.resize(1600, 1000);
    program.window.show();
    ProcessUntil([&] { return program.document.FileList.Listed(); });
    QImage screen(frame.Image->size(), QImage::Format_RGB32);
    std::vector<double> ours, djpeg;
    for (auto _ : state) {
        if (dwell) {
            QElapsedTimer waited;
            waited.start();
            ProcessUntil([&] { return waited.elapsed() >= 2000; });
        }
        const std::string next = [&] {
            TFolderNavigator list = program.document.FileList;
            list.Next();
            if (list.Wrapped) list.First();
            return list.FileName.toStdString();
        }();
        djpeg.push_back(SecondsOf([&] {
            return vz::bench::RunProgram({"/usr/bin/djpeg", "-outfile", "/dev/null", next}).Ok;
        }));
        const QString target = QString::fromStdString(next);
        const double seconds = SecondsOf([&] {
            frame.RunAction(acNextImage);
            ProcessUntil([&] { return ShownOnScreen(program, target); });
            frame.Image->render(&screen);
            return true;
        });
        ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["djpeg_ms"] = Median(djpeg) * 1e3;
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["ratio"] = Median(djpeg) > 0 ? Median(ours) / Median(djpeg) : 0;
    state.counters["loadavg"] = LoadAverage();
}
BENCHMARK_CAPTURE(BM_PgDnVersusDjpeg, dwell_2s, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_PgDnVersusDjpeg, no_dwell, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

// Start of the program on the 24-megapixel JPEG up to its picture painted, in a
// folder of 100,000 files and alone in a folder, alternating; ratio is the median in
// the big folder over the median alone.
void BM_OpenInFolderOf100000(benchmark::State& state) {
    static QTemporaryDir photoDir;
    const QString photo = PhotoJpeg(photoDir);
    QTemporaryDir folders;
    const QString big = folders.path() + "/big/";
    const QString alone = folders.path() + "/alone/";
    if (photo.isEmpty() || !LinkFolder(big, photo, 100000) || !LinkFolder(alone, photo, 1)) {
        state.SkipWithError("cannot make the folders");
        return;
    }
    // The program ends outside the timed part: its end waits for the listing.
    const auto open = [](const QString& file) {
        THome home;
        std::optional<TProgram> program;
        return SecondsOf([&] {
            program.emplace(QStringList{QStringLiteral("vistello"), file});
            program->window.resize(1280, 800);
            program->window.show();
            QImage screen(program->window.size(), QImage::Format_RGB32);
            ProcessUntil([&] {
                return program->window.isVisible() && program->window.ViewerFrame().ImageLayer();
            });
            program->window.ViewerFrame().Image->render(&screen);
            return program->document.FileName == file;
        });
    };
    std::vector<double> inBig, inAlone;
    for (auto _ : state) {
        inAlone.push_back(open(alone + "img000000.jpg"));
        const double seconds = open(big + "img050000.jpg");
        inBig.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["alone_ms"] = Median(inAlone) * 1e3;
    state.counters["big_ms"] = Median(inBig) * 1e3;
    state.counters["ratio"] = Median(inAlone) > 0 ? Median(inBig) / Median(inAlone) : 0;
    state.counters["loadavg"] = LoadAverage();
}
BENCHMARK(BM_OpenInFolderOf100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
