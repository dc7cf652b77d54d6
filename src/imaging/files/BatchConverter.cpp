/*
 * Plans target names for a batch, then runs the conversions on worker threads. Each worker takes
 * the next unstarted job under the mutex, converts it, and stores its outcome by index. Step()
 * waits on the condition variable for the outcome at its own position, so results come back in
 * list order however the workers finish. When a source is the target of another job only one
 * worker runs; if no thread starts, Step() converts the job itself.
 */
#include "imaging/files/BatchConverter.h"

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace vz {

namespace {

std::string FileNamePart(const std::string& name) {
    // Both slash kinds count as separators, so "C:\pics\a.png" gives "a.png".
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name without the extension that ExtensionOf finds.
std::string StemOf(const std::string& fileName) {
    const std::string extension = ExtensionOf(fileName);
    // Only the length of the extension is used, cutting that many characters from the end of the
    // name as written.
    return fileName.substr(0, fileName.size() - extension.size());
}

// The same file names compare equal however they are spelt ("a/../b", "./b").
std::string SamePathKey(const std::string& name) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(name, error);
    // weakly_canonical resolves the existing part of the path and normalises the rest. If it
    // fails, the lexically normal form still lets equal spellings compare equal.
    return error ? std::filesystem::path(name).lexically_normal().string() : canonical.string();
}

} // namespace

std::vector<TConvertJob>
PlanConversion(const std::vector<std::pair<std::string, std::string>>& entries,
               const std::string& directory, const std::string& extension) {
    std::string folder = directory;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::vector<TConvertJob> jobs;
    std::set<std::string> taken;
    for (const auto& [key, source] : entries) {
        std::string stem = StemOf(FileNamePart(key));
        // An empty title would make a hidden file named only by its extension.
        if (stem.empty()) stem = StemOf(FileNamePart(source));
        std::string target = folder + stem + extension;
        // With "a.png" and "a.jpg" both planned to "a.ada", the second becomes "a (2).ada" and a
        // third "a (3).ada". A numbered name already taken by an earlier entry is skipped too.
        for (int copy = 2; taken.count(target) != 0; ++copy)
            target = folder + stem + " (" + std::to_string(copy) + ")" + extension;
        taken.insert(target);
        jobs.push_back({source, target});
    }
    return jobs;
}

TBatchConverter::TBatchConverter(std::vector<TConvertJob> jobs, const TSaveOptions& options,
                                 int workers)
    : jobs_(std::move(jobs)), options_(options), outcomes_(jobs_.size()) {
    // hardware_concurrency may report 0, hence the floor of one. The count is then capped by
    // kMaxWorkers and by the number of jobs.
    if (workers <= 0) workers = int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min({workers, kMaxWorkers, Count()});
    // With a single worker the jobs run one after another in list order, just as a plain loop
    // would run them.
    if (SourcesAreTargets()) workers = std::min(workers, 1);
    StartWorkers(workers);
}

TBatchConverter::~TBatchConverter() {
    {
        std::lock_guard lock(mutex_);
        // Workers check stopping_ before taking a job, so each finishes the file in hand and then
        // returns; join waits for that to happen.
        stopping_ = true;
    }
    for (std::thread& worker : workers_)
        worker.join();
}

bool TBatchConverter::SourcesAreTargets() const {
    std::map<std::string, int> targets;
    // Keyed by target path; if two jobs share a target, emplace keeps the first index.
    for (int i = 0; i < Count(); ++i)
        targets.emplace(SamePathKey(jobs_[std::size_t(i)].Target), i);
    for (int i = 0; i < Count(); ++i) {
        const auto found = targets.find(SamePathKey(jobs_[std::size_t(i)].Source));
        // A file converted onto itself is read before it is replaced.
        if (found != targets.end() && found->second != i) return true;
    }
    return false;
}

void TBatchConverter::StartWorkers(int count) {
    for (int i = 0; i < count; ++i) {
        try {
            workers_.emplace_back(&TBatchConverter::Work, this);
        } catch (const std::system_error&) {
            // No thread to spare: the ones started, or Step() itself, do the work.
            break;
        }
    }
}

void TBatchConverter::Work() {
    for (;;) {
        int index = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || next_ >= Count()) return;
            index = next_++;
        }
        TConvertOutcome outcome;
        try {
            outcome = Convert(index);
        } catch (...) {
            // Step() waits for every outcome, so even an unforeseen fault gives one.
            outcome = {jobs_[std::size_t(index)],
                       "Cannot convert " + jobs_[std::size_t(index)].Source};
        }
        {
            std::lock_guard lock(mutex_);
            // Stored under the mutex because Step() reads outcomes_ under it in its wait
            // predicate.
            outcomes_[std::size_t(index)] = std::move(outcome);
        }
        done_.notify_all();
    }
}

TConvertOutcome TBatchConverter::Convert(int index) const {
    TConvertOutcome outcome;
    outcome.Job = jobs_[std::size_t(index)];
    TFormatDispatcher reader;
    try {
        // A false return is turned into an exception, so both kinds of failure share the one
        // "Cannot read" message.
        if (!reader.LoadImage(outcome.Job.Source)) throw EUnsupportedFormatError();
    } catch (const std::exception& e) {
        outcome.Error = "Cannot read " + outcome.Job.Source + ": " + e.what();
        return outcome;
    }
    try {
        TFormatDispatcher writer;
        writer.AskSaveOptions = false;
        writer.SetSaveOptions(options_);
        writer.Picture = std::move(reader.Picture);
        writer.MetadataOrigin = std::move(reader.MetadataOrigin);
        if (!writer.SaveImage(outcome.Job.Target)) throw EUnsupportedFormatError();
    } catch (const std::exception& e) {
        outcome.Error = "Cannot write " + outcome.Job.Target + ": " + e.what();
    }
    return outcome;
}

TConvertOutcome TBatchConverter::Step() {
    if (Finished()) return {};
    const int index = position_++;
    if (workers_.empty()) return Convert(index);
    std::unique_lock lock(mutex_);
    // The predicate is rechecked on each notify_all, so a wake-up for another index just waits
    // again.
    done_.wait(lock, [&] { return outcomes_[std::size_t(index)].has_value(); });
    TConvertOutcome outcome = std::move(*outcomes_[std::size_t(index)]);
    // Resetting frees the outcome's strings now rather than when the converter is destroyed.
    outcomes_[std::size_t(index)].reset();
    return outcome;
}

} // namespace vz
