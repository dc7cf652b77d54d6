/*
 * Splits a row range into contiguous bands and runs them on separate threads, the calling thread
 * taking band 0. Threads are added only while each can get at least kMinWorkPerThread units of
 * work.
 */
#include "imaging/effects/ParallelRows.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace vz {

namespace {

constexpr long long kMinWorkPerThread = 1 << 17;

// Example: 1000 rows of 1000 units give 1,000,000 / 131072 = 7 threads, unless there are fewer
// cores; the result never exceeds rowCount, so no band is empty.
int ThreadCount(int rowCount, long long rowWork) {
    const long long total = static_cast<long long>(rowCount) * std::max(1LL, rowWork);
    const long long byWork = std::max(1LL, total / kMinWorkPerThread);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(std::min<long long>({cores, byWork, rowCount}));
}

} // namespace

void ParallelRows(int rowCount, long long rowWork, const std::function<void(int, int)>& body) {
    if (rowCount <= 0) return;
    const int threads = ThreadCount(rowCount, rowWork);
    if (threads <= 1) {
        body(0, rowCount);
        return;
    }
    std::vector<std::exception_ptr> errors(threads);
    auto band = [&](int index) {
        // Band bounds use 64-bit products so large counts cannot overflow. Example: 10 rows over 3
        // threads give [0,3), [3,6), [6,10).
        const int first = static_cast<int>(static_cast<long long>(rowCount) * index / threads);
        const int last = static_cast<int>(static_cast<long long>(rowCount) * (index + 1) / threads);
        try {
            body(first, last);
        } catch (...) {
            errors[index] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (int i = 1; i < threads; ++i) {
        try {
            workers.emplace_back(band, i);
        } catch (const std::system_error&) {
            // When a thread cannot be started, the band still runs once, here, so every row is
            // still covered.
            band(i); // no thread to spare: do the band here
        }
    }
    band(0);
    for (auto& worker : workers)
        worker.join();
    // Errors are checked in band order, so the rethrown exception is the one from the
    // lowest-numbered failing band.
    for (auto& error : errors)
        if (error) std::rethrow_exception(error);
}

} // namespace vz
