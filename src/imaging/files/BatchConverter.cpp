#include "imaging/files/BatchConverter.h"

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <exception>
#include <set>
#include <system_error>

namespace vz {

namespace {

std::string FileNamePart(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name without the extension that ExtensionOf finds.
std::string StemOf(const std::string& fileName) {
    const std::string extension = ExtensionOf(fileName);
    return fileName.substr(0, fileName.size() - extension.size());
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
        for (int copy = 2; taken.count(target) != 0; ++copy)
            target = folder + stem + " (" + std::to_string(copy) + ")" + extension;
        taken.insert(target);
        jobs.push_back({source, target});
    }
    return jobs;
}

TBatchConverter::TBatchConverter(std::vector<TConvertJob> jobs, const TSaveOptions& options)
    : jobs_(std::move(jobs)), options_(options) {
    ReadAhead(0);
}

TBatchConverter::~TBatchConverter() {
    if (ahead_.valid()) ahead_.wait();
}

TBatchConverter::TDecoded TBatchConverter::Decode(const std::string& source) {
    TDecoded decoded;
    try {
        TFormatDispatcher reader;
        if (reader.LoadImage(source)) {
            decoded.Picture = std::move(reader.Picture);
            decoded.Origin = std::move(reader.MetadataOrigin);
        } else
            decoded.Error = "Unsupported file format";
    } catch (const std::exception& e) {
        decoded.Error = e.what();
    }
    return decoded;
}

void TBatchConverter::ReadAhead(int index) {
    aheadIndex_ = -1;
    if (index >= Count()) return;
    try {
        ahead_ = std::async(std::launch::async, &TBatchConverter::Decode, jobs_[index].Source);
        aheadIndex_ = index;
    } catch (const std::system_error&) {
        // No thread to spare: Step() reads the file itself.
    }
}

TConvertOutcome TBatchConverter::Step() {
    TConvertOutcome outcome;
    if (Finished()) return outcome;
    const int index = position_++;
    outcome.Job = jobs_[index];
    TDecoded decoded =
        aheadIndex_ == index && ahead_.valid() ? ahead_.get() : Decode(outcome.Job.Source);
    ReadAhead(index + 1);
    if (!decoded.Error.empty()) {
        outcome.Error = "Cannot read " + outcome.Job.Source + ": " + decoded.Error;
        return outcome;
    }
    try {
        TFormatDispatcher writer;
        writer.AskSaveOptions = false;
        writer.SetSaveOptions(options_);
        writer.Picture = std::move(decoded.Picture);
        writer.MetadataOrigin = std::move(decoded.Origin);
        if (!writer.SaveImage(outcome.Job.Target)) throw EUnsupportedFormatError();
    } catch (const std::exception& e) {
        outcome.Error = "Cannot write " + outcome.Job.Target + ": " + e.what();
    }
    return outcome;
}

} // namespace vz
