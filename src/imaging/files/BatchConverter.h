#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/MetadataSnapshot.h"
#include "imaging/files/SaveOptions.h"

#include <future>
#include <string>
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

// Converts a list of files one Step() at a time: each source is loaded as TFormatDispatcher
// loads it and its picture written to the target by the writer of the target's
// extension, with the given save options for the formats that have options (no
// dialog is asked), carrying the source's metadata along. While one file is written the next one is
// already read on a worker thread; the decoded picture is handed over as a plain value, so a failed
// read can never leave an earlier picture to be written under a new name.
// A source that cannot be read, or a target that cannot be written, gives an
// outcome with the error and the batch moves on; nothing is retried. Writers
// replace their target only when the whole file is written.
class TBatchConverter {
public:
    TBatchConverter(std::vector<TConvertJob> jobs, const TSaveOptions& options);
    ~TBatchConverter();
    TBatchConverter(const TBatchConverter&) = delete;
    TBatchConverter& operator=(const TBatchConverter&) = delete;

    int Count() const { return int(jobs_.size()); }
    int Position() const { return position_; }
    bool Finished() const { return position_ >= Count(); }
    const std::vector<TConvertJob>& Jobs() const { return jobs_; }

    // Converts the job at Position() and advances. Calls must not overlap; any one
    // thread may make them.
    TConvertOutcome Step();

private:
    struct TDecoded {
        TPicture Picture;
        TMetadataOrigin Origin;
        std::string Error;
    };
    static TDecoded Decode(const std::string& source);
    void ReadAhead(int index);

    std::vector<TConvertJob> jobs_;
    TSaveOptions options_;
    int position_ = 0;
    std::future<TDecoded> ahead_;
    int aheadIndex_ = -1;
};

} // namespace vz
