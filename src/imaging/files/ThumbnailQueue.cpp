/*
 * Runs a fixed pool of worker threads that take jobs from one deque guarded by mutex_. running_
 * holds the ids being made, so Schedule leaves them out of the new waiting list. wake_ rouses
 * workers for new work or shutdown, and idle_ rouses WaitIdle. Each result reaches done_ on its
 * worker thread with the lock released.
 */
#include "imaging/files/ThumbnailQueue.h"

#include "imaging/core/ImageError.h"

#include <algorithm>
#include <exception>
#include <new>

namespace vz {

TThumbnailQueue::TThumbnailQueue(int workers, TDone done) : done_(std::move(done)) {
    // hardware_concurrency may report 0, hence the minimum of one.
    if (workers < 1) workers = int(std::max(1u, std::thread::hardware_concurrency()));
    threads_.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this] { Work(); });
}

TThumbnailQueue::~TThumbnailQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Waiting jobs are dropped without results. Running ones still reach done_ before join
        // returns.
        waiting_.clear();
    }
    // Every blocked worker must wake to see stopping_.
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void TThumbnailQueue::Add(TThumbnailJob job) {
    {
        std::lock_guard lock(mutex_);
        // No check against waiting or running ids, so Add can queue the same id twice.
        waiting_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<std::uint64_t> TThumbnailQueue::Schedule(std::vector<TThumbnailJob> jobs) {
    std::vector<std::uint64_t> dropped;
    {
        std::lock_guard lock(mutex_);
        std::set<std::uint64_t> kept;
        for (const TThumbnailJob& job : jobs)
            kept.insert(job.Id);
        for (const TThumbnailJob& job : waiting_)
            if (!kept.contains(job.Id)) dropped.push_back(job.Id);
        waiting_.clear();
        for (TThumbnailJob& job : jobs)
            if (!running_.contains(job.Id)) waiting_.push_back(std::move(job));
    }
    wake_.notify_all();
    // The waiting list may now be empty, which can end a WaitIdle.
    idle_.notify_all();
    return dropped;
}

void TThumbnailQueue::CancelWaiting() {
    // An empty list drops every waiting job.
    Schedule({});
}

void TThumbnailQueue::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && running_.empty(); });
}

std::size_t TThumbnailQueue::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

TThumbnailResult TThumbnailQueue::Make(const TThumbnailJob& job) {
    TThumbnailResult result;
    result.Id = job.Id;
    result.FileName = job.FileName;
    try {
        result.Thumbnail = MakeThumbnail(job.FileName, job.BoxWidth, job.BoxHeight);
    } catch (const std::bad_alloc&) {
        result.Failed = true;
        result.Error = "Out of memory";
    } catch (const std::exception& e) {
        result.Failed = true;
        result.Error = e.what();
    }
    return result;
}

void TThumbnailQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate guards against spurious wakeups and work taken by another worker.
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // Stopping wins over jobs still waiting.
        if (stopping_) return;
        TThumbnailJob job = std::move(waiting_.front());
        waiting_.pop_front();
        // A multiset, because Add can run one id twice; erasing by iterator removes only this
        // worker's entry.
        const auto mark = running_.insert(job.Id);
        // The lock is released so other workers and Schedule proceed during the decode, and done_
        // may call Add or Schedule without deadlocking.
        lock.unlock();
        done_(Make(job));
        lock.lock();
        running_.erase(mark);
        // Wakes WaitIdle only once nothing waits or runs.
        if (waiting_.empty() && running_.empty()) idle_.notify_all();
    }
}

} // namespace vz
