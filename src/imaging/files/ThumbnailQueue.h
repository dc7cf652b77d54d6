#pragma once

#include "imaging/files/Thumbnail.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vz {

struct TThumbnailJob {
    std::uint64_t Id = 0; // the caller's name for the job, handed back with the result
    std::string FileName;
    int BoxWidth = 0;
    int BoxHeight = 0;
};

struct TThumbnailResult {
    std::uint64_t Id = 0;
    std::string FileName;
    bool Failed = false;
    std::string Error;    // the reader's message when Failed
    TThumbnail Thumbnail; // when not Failed
};

// Worker threads that run MakeThumbnail on queued jobs, first queued first made.
// Every result goes to the `done` function, called on the worker thread that made
// it (it must not throw). Schedule replaces the waiting jobs, so a caller can put
// what is visible first and drop what is no longer wanted; a job already being made
// is finished and reported, never started twice by a Schedule that names it again.
// Destruction drops the waiting jobs and waits for the running ones.
class TThumbnailQueue {
public:
    using TDone = std::function<void(TThumbnailResult)>;

    // `workers` below 1 means one per processor core.
    TThumbnailQueue(int workers, TDone done);
    ~TThumbnailQueue();
    TThumbnailQueue(const TThumbnailQueue&) = delete;
    TThumbnailQueue& operator=(const TThumbnailQueue&) = delete;

    void Add(TThumbnailJob job);
    // The waiting jobs become `jobs`, in this order, less those running now. Returns
    // the ids of the jobs that were waiting and are now dropped.
    std::vector<std::uint64_t> Schedule(std::vector<TThumbnailJob> jobs);
    void CancelWaiting();
    // Blocks until no job waits or runs.
    void WaitIdle();

    std::size_t Waiting() const;
    int Workers() const { return int(threads_.size()); }

private:
    void Work();
    static TThumbnailResult Make(const TThumbnailJob& job);

    TDone done_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<TThumbnailJob> waiting_;
    std::multiset<std::uint64_t> running_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace vz
