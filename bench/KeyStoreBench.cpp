// The settings store with 10,000 keys (about 400 KB): a value read from a store
// already read once (one check that the file did not change, then index lookups),
// the first read of the file (reading and parsing it), and one change (lock, check,
// write the whole file beside it, flush, rename). The window reads a few dozen values
// and writes a handful at start, so these figures bound what a large store costs it.

#include "platform/KeyStore.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kKeys = 10000;
const QString kRoot = QStringLiteral("SOFTWARE\\TREVOSK\\VistelloZavo\\Many");

// A store of kKeys keys with three values each, written in one change.
class TLargeStore {
public:
    TLargeStore() : path_(dir_.filePath(QStringLiteral("registry.ini"))) {
        std::vector<vz::TKeyStoreEntry> entries;
        for (int k = 0; k < kKeys; ++k)
            for (const char* name : {"Width", "Height", "Caption"})
                entries.push_back({QStringLiteral("Key%1").arg(k), QString::fromLatin1(name),
                                   QStringLiteral("value of key %1").arg(k)});
        vz::TKeyStore(path_).ReplaceKey(vz::THive::CurrentUser, kRoot, entries);
    }
    const QString& Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

TLargeStore& Store() {
    static TLargeStore store;
    return store;
}

void BM_ReadValueOfReadStore(benchmark::State& state) {
    const vz::TKeyStore store(Store().Path());
    store.ReadValue(vz::THive::CurrentUser, kRoot, QStringLiteral("x"));
    int k = 0;
    for (auto _ : state) {
        const QString key = kRoot + QStringLiteral("\\Key%1").arg(k);
        benchmark::DoNotOptimize(
            store.ReadValue(vz::THive::CurrentUser, key, QStringLiteral("Caption")));
        k = (k + 7919) % kKeys;
    }
}
BENCHMARK(BM_ReadValueOfReadStore);

void BM_FirstRead(benchmark::State& state) {
    for (auto _ : state) {
        const vz::TKeyStore store(Store().Path());
        benchmark::DoNotOptimize(store.ReadValue(
            vz::THive::CurrentUser, kRoot + QStringLiteral("\\Key9999"), QStringLiteral("Width")));
    }
}
BENCHMARK(BM_FirstRead)->Unit(benchmark::kMillisecond);

void BM_WriteOneValue(benchmark::State& state) {
    vz::TKeyStore store(Store().Path());
    int i = 0;
    for (auto _ : state)
        store.WriteString(vz::THive::CurrentUser, kRoot + QStringLiteral("\\Key5000"),
                          QStringLiteral("Width"), QString::number(++i));
}
BENCHMARK(BM_WriteOneValue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
