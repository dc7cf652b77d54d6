// Opening a folder of 100,000 pictures in the Album's thumbnail view: how long until
// the list is filled and laid out (usable: it scrolls and selects), and until the
// first screen of thumbnails is there, from a cold and from a warm cache. The cold
// run also times the making of the same thumbnails alone (`decode_s`, on the
// thumbnail workers, no list): `overhead_s` is what the album adds to it. Scrolling
// a page at a time through the folder reports the longest and the median step on
// the interface thread, and the thumbnail cache's size against its budget. The
// pictures are links to forty twelve-megapixel photos (made on first use in
// $TMPDIR/vz-album-bench-photos/), so each file is a camera-sized JPEG. Runs on
// Qt's offscreen platform.
//
//   build/bench/album_bench

#include "app/album/AlbumList.h"
#include "app/album/AlbumModel.h"
#include "app/album/AlbumThumbnails.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/ThumbnailQueue.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100000;
constexpr int kPhotos = 40;

// Photo-like 12-megapixel JPEGs (a smaller set than the thumbnail benchmark's).
std::string PhotoFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp ? tmp : "/tmp") / "vz-album-bench-photos";
    fs::create_directories(folder);
    for (int i = 0; i < kPhotos; ++i) {
        const fs::path name = folder / ("photo" + std::to_string(i) + ".jpg");
        if (fs::exists(name)) continue;
        vz::TBitmap32 b(4000, 3000);
        std::uint32_t noise = std::uint32_t(i) * 2654435761u + 1;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = int((noise >> 24) % 29) - 14;
                const auto c = [n](double v) { return unsigned(std::clamp(int(v) + n, 0, 255)); };
                b.SetPixel(x, y,
                           vz::Color32(c(128 + 90 * std::sin(x * 0.0008 + i)),
                                       c(128 + 80 * std::sin(y * 0.0012 + i * 0.5)),
                                       c(128 + 70 * std::cos((x + y) * 0.0009))));
            }
        const std::vector<std::uint8_t> bytes = vz::EncodeJpeg(b, 92, false);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return folder.string();
}

// 100,000 links to the photos.
const QString& Folder() {
    static const QString folder = [] {
        const std::string photos = PhotoFolder();
        const fs::path links = fs::path(photos).parent_path() / "vz-album-bench-100000";
        fs::create_directories(links);
        for (int i = 0; i < kFiles; ++i) {
            const fs::path link = links / ("img" + std::to_string(100000 + i) + ".jpg");
            if (!fs::exists(link))
                fs::create_symlink(
                    fs::path(photos) / ("photo" + std::to_string(i % kPhotos) + ".jpg"), link);
        }
        return QString::fromStdString(links.string());
    }();
    return folder;
}

struct TAlbum {
    explicit TAlbum(const QString& cacheFolder) {
        list.resize(1000, 700);
        list.SetCacheFolder(cacheFolder);
        list.show();
    }
    // Fills the list and lays it out; true once the first screen is laid out.
    void Open() {
        list.BrowseTo(Folder());
        list.SetActive(true);
        QApplication::processEvents();
    }
    bool FirstScreenDone() {
        const QList<int> rows = list.VisibleRows();
        if (rows.isEmpty()) return false;
        const QSize box = list.ThumbnailSize();
        for (int row : rows)
            if (!list.Thumbnails().Known(list.Model().KeyOf(row, box.width(), box.height())))
                return false;
        return true;
    }
    double WaitFirstScreen() {
        QElapsedTimer timer;
        timer.start();
        while (!FirstScreenDone())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents); // no busy wait
        return timer.nsecsElapsed() / 1e9;
    }
    vz::TAlbumList list;
};

void BM_AlbumOpenUsable(benchmark::State& state) {
    QTemporaryDir cache;
    for (auto _ : state) {
        TAlbum album(cache.path());
        QElapsedTimer timer;
        timer.start();
        album.Open();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (album.list.Model().rowCount() != kFiles) state.SkipWithError("folder not read");
    }
}
BENCHMARK(BM_AlbumOpenUsable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// The thumbnails of these rows made on the thumbnail workers alone, in seconds.
double DecodeAlone(const vz::TAlbumList& list, const QList<int>& rows) {
    QElapsedTimer timer;
    timer.start();
    vz::TThumbnailQueue queue(0, [](vz::TThumbnailResult) {});
    const QSize box = list.ThumbnailSize();
    for (int row : rows)
        queue.Add({std::uint64_t(row), QFile::encodeName(list.Model().Item(row).Path).toStdString(),
                   box.width(), box.height()});
    queue.WaitIdle();
    return timer.nsecsElapsed() / 1e9;
}

void BM_AlbumFirstScreenColdCache(benchmark::State& state) {
    double decode = 0, total = 0;
    state.counters["load"] = LoadAverage();
    for (auto _ : state) {
        QTemporaryDir cache;
        TAlbum album(cache.path());
        QElapsedTimer timer;
        timer.start();
        album.Open();
        album.WaitFirstScreen();
        const double took = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(took);
        total += took;
        state.counters["thumbnails"] = double(album.list.VisibleRows().size());
        state.PauseTiming();
        decode += DecodeAlone(album.list, album.list.VisibleRows());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["decode_s"] = decode / n;
    state.counters["overhead_s"] = (total - decode) / n;
}
BENCHMARK(BM_AlbumFirstScreenColdCache)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// A page down at a time, each step's events handled before the next, while the
// thumbnails keep arriving.
void BM_AlbumScrollPages(benchmark::State& state) {
    QTemporaryDir cache;
    for (auto _ : state) {
        TAlbum album(cache.path());
        album.Open();
        album.WaitFirstScreen();
        QScrollBar* bar = album.list.ListView()->verticalScrollBar();
        std::vector<double> steps;
        QElapsedTimer all;
        all.start();
        for (int step = 0; step < 200; ++step) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + bar->pageStep());
            album.list.ListView()->viewport()->repaint();
            QApplication::processEvents();
            steps.push_back(timer.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(all.nsecsElapsed() / 1e9);
        std::sort(steps.begin(), steps.end());
        state.counters["step_median_ms"] = steps[steps.size() / 2];
        state.counters["step_max_ms"] = steps.back();
        vz::TThumbnailCache& thumbs = album.list.Thumbnails().Cache();
        state.counters["cache_mb"] = double(thumbs.Bytes()) / (1 << 20);
        state.counters["cache_budget_mb"] = double(thumbs.Budget()) / (1 << 20);
    }
}
BENCHMARK(BM_AlbumScrollPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_AlbumFirstScreenWarmCache(benchmark::State& state) {
    QTemporaryDir cache;
    {
        TAlbum first(cache.path());
        first.Open();
        first.WaitFirstScreen();
        first.list.SaveThumbnailCache();
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TAlbum album(cache.path()); // loads the cache file, as at program start
        album.Open();
        album.WaitFirstScreen();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_AlbumFirstScreenWarmCache)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Folder(); // the pictures exist before anything is timed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
