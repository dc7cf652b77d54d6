#include "imaging/files/ThumbnailQueue.h"

#include "imaging/files/JpegFormat.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>

namespace vz {
namespace {

using test::TTempFolder;

// Collects results; the first result can be held back until released, to keep the
// only worker busy while the test reschedules.
class TCollector {
public:
    void HoldFirst() { hold_ = true; }
    void Release() { release_.set_value(); }
    void WaitFirstStarted() { started_.get_future().wait(); }

    void operator()(TThumbnailResult result) {
        if (hold_.exchange(false)) {
            started_.set_value();
            released_.wait();
        }
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(result));
    }
    std::vector<TThumbnailResult> Results() {
        std::lock_guard lock(mutex_);
        return results_;
    }

private:
    std::atomic<bool> hold_ = false;
    std::promise<void> started_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::mutex mutex_;
    std::vector<TThumbnailResult> results_;
};

std::vector<std::uint64_t> IdsOf(const std::vector<TThumbnailResult>& results) {
    std::vector<std::uint64_t> ids;
    for (const TThumbnailResult& r : results)
        ids.push_back(r.Id);
    return ids;
}

class ThumbnailQueue : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteBytes(folder_ / "a.jpg", EncodeJpeg(TBitmap32(64, 48, 0xFF102030), 90, false));
    }
    TThumbnailJob Job(std::uint64_t id, const std::string& name = "a.jpg") {
        return {id, folder_ / name, 32, 32};
    }
    TTempFolder folder_;
};

TEST_F(ThumbnailQueue, ScheduleReplacesWaitingJobsAndKeepsTheirOrder) {
    TCollector collector;
    collector.HoldFirst();
    {
        TThumbnailQueue queue(1, [&](TThumbnailResult r) { collector(std::move(r)); });
        queue.Add(Job(1));
        collector.WaitFirstStarted(); // job 1 runs and is held
        queue.Add(Job(2));
        queue.Add(Job(3));
        // The view scrolled: 2 and 3 are no longer wanted, 5 is visible before 4,
        // and 1 (running) is not made again.
        const std::vector<std::uint64_t> dropped = queue.Schedule({Job(5), Job(1), Job(4)});
        EXPECT_EQ(dropped, (std::vector<std::uint64_t>{2, 3}));
        EXPECT_EQ(queue.Waiting(), 2u);
        collector.Release();
        queue.WaitIdle();
    }
    EXPECT_EQ(IdsOf(collector.Results()), (std::vector<std::uint64_t>{1, 5, 4}));
}

TEST_F(ThumbnailQueue, FailuresAreReportedWithTheReasonAndAllJobsFinish) {
    std::mutex mutex;
    std::map<std::uint64_t, TThumbnailResult> results;
    TThumbnailQueue queue(2, [&](TThumbnailResult r) {
        std::lock_guard lock(mutex);
        results[r.Id] = std::move(r);
    });
    EXPECT_EQ(queue.Workers(), 2);
    for (std::uint64_t id = 0; id < 20; ++id)
        queue.Add(Job(id, id % 5 == 4 ? "missing.png" : "a.jpg"));
    queue.WaitIdle();
    ASSERT_EQ(results.size(), 20u);
    for (const auto& [id, r] : results) {
        EXPECT_EQ(r.Failed, id % 5 == 4) << id;
        if (r.Failed) {
            EXPECT_NE(r.Error.find("missing.png"), std::string::npos) << r.Error;
        } else {
            EXPECT_EQ(r.Thumbnail.Bitmap.Width(), 32);
            EXPECT_EQ(r.Thumbnail.Bitmap.Height(), 24);
        }
    }
}

TEST_F(ThumbnailQueue, OneWorkerPerCoreAndTheyMakeThumbnailsAtTheSameTime) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(TThumbnailQueue(0, [](TThumbnailResult) {}).Workers(), cores);
    EXPECT_EQ(TThumbnailQueue(-3, [](TThumbnailResult) {}).Workers(), cores);

    // Each result waits on its worker until another job has been made: with the
    // workers serialised (a lock held while making or reporting), the first result
    // would wait for ever, here until the deadline.
    std::mutex mutex;
    std::condition_variable arrived;
    int made = 0;
    bool overlapped = true;
    TThumbnailQueue queue(2, [&](TThumbnailResult r) {
        EXPECT_FALSE(r.Failed) << r.Error;
        std::unique_lock lock(mutex);
        ++made;
        arrived.notify_all();
        const int target = made + 1;
        if (made <= 2 &&
            !arrived.wait_for(lock, std::chrono::seconds(20), [&] { return made >= target; }))
            overlapped = false;
    });
    for (std::uint64_t id = 1; id <= 4; ++id)
        queue.Add(Job(id));
    queue.WaitIdle();
    EXPECT_TRUE(overlapped);
    EXPECT_EQ(made, 4);
}

TEST_F(ThumbnailQueue, DestructionDropsWaitingJobs) {
    TCollector collector;
    collector.HoldFirst();
    auto queue =
        std::make_unique<TThumbnailQueue>(1, [&](TThumbnailResult r) { collector(std::move(r)); });
    for (std::uint64_t id = 1; id <= 50; ++id)
        queue->Add(Job(id));
    collector.WaitFirstStarted();
    // Released once the destructor has dropped the waiting jobs (it waits for the
    // running one before its members go away).
    TThumbnailQueue* raw = queue.get();
    std::thread release([&collector, raw] {
        while (raw->Waiting() != 0)
            std::this_thread::yield();
        collector.Release();
    });
    queue.reset(); // waits for job 1 only
    release.join();
    EXPECT_EQ(IdsOf(collector.Results()), (std::vector<std::uint64_t>{1}));
}

} // namespace
} // namespace vz
