#pragma once

#include "imaging/files/SaveOptions.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vz {

// One file of a batch: where it is read and where its copy is written.
struct TConvertJob {
    std::string Source;
    std::string Target;

    bool operator==(const TConvertJob&) const = default;
};

// What became of one job: Error is empty on success, otherwise it says why the
// file was skipped.
struct TConvertOutcome {
    TConvertJob Job;
    std::string Error;

    bool Ok() const { return Error.empty(); }
};

// The targets of a batch. Each entry is (name shown, source path); the target is
// the name's file-name part with its extension replaced by `extension` (".ada"),
// inside `directory` (a "/" is added when it lacks one); a name without a file
// name (an empty title) takes the source's. Two entries that would
// write the same target do not overwrite each other: the later ones get " (2)",
// " (3)", ... before the extension. A file that already exists in the folder is
// replaced.
std::vector<TConvertJob>
PlanConversion(const std::vector<std::pair<std::string, std::string>>& entries,
               const std::string& directory, const std::string& extension);

// Converts a list of files: each source is loaded as TFormatDispatcher loads it and
// its picture written to the target by the writer of the target's extension, with
// the given save options for the formats that have options (no dialog is asked),
// carrying the source's metadata along. Workers (one per core unless told otherwise)
// convert the files from the constructor on, each file whole on one worker, so the
// decoded picture never crosses to another file. Step() hands the outcomes back in
// list order. When a source is also the target of another file of the batch, one
// worker converts the files in list order, so that file is read exactly when it
// would be read by a plain loop.
// A source that cannot be read, or a target that cannot be written, gives an
// outcome with the error and the batch moves on; nothing is retried. Writers
// replace their target only when the whole file is written. Destroying the
// converter starts no further file and waits for the ones being written.
class TBatchConverter {
public:
    // `workers` 0 takes one per core (at most kMaxWorkers).
    TBatchConverter(std::vector<TConvertJob> jobs, const TSaveOptions& options, int workers = 0);
    ~TBatchConverter();
    TBatchConverter(const TBatchConverter&) = delete;
    TBatchConverter& operator=(const TBatchConverter&) = delete;

    // Every worker holds a whole picture and its encoding at once.
    static constexpr int kMaxWorkers = 8;

    int Count() const { return int(jobs_.size()); }
    int Position() const { return position_; }
    bool Finished() const { return position_ >= Count(); }
    const std::vector<TConvertJob>& Jobs() const { return jobs_; }
    // The threads converting (0 when none could be started: Step() then converts).
    int Workers() const { return int(workers_.size()); }

    // Waits for the job at Position() and advances. Calls must not overlap; any one
    // thread may make them.
    TConvertOutcome Step();

private:
    TConvertOutcome Convert(int index) const;
    void Work();
    bool SourcesAreTargets() const;
    void StartWorkers(int count);

    std::vector<TConvertJob> jobs_;
    TSaveOptions options_;
    int position_ = 0;

    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::optional<TConvertOutcome>> outcomes_; // by job, under mutex_
    int next_ = 0;                                         // first job not started, under mutex_
    bool stopping_ = false;                                // under mutex_
    std::vector<std::thread> workers_;
};

} // namespace vz
