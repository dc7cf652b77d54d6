#include "cli/Commands.h"
#include "cli/SaveOptionArguments.h"
#include "imaging/files/BatchConverter.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace vz::cli {

namespace {

// ".png" from "png", ".PNG" or "*.png", as the Batch Convert dialog takes it from
// its format list.
std::string TargetExtension(const std::string& text) {
    std::string extension = text;
    if (extension.rfind("*.", 0) == 0) extension.erase(0, 1);
    if (extension.empty() || extension.front() != '.') extension.insert(0, 1, '.');
    if (extension.size() < 2 || extension.find_first_of("/\\", 1) != std::string::npos)
        throw EUsageError("EXT must be a file extension such as png");
    extension = MaskOf(extension).substr(1);
    if (TFormatDispatcher().WriteKindOf("x" + extension) == TWriteKind::None)
        throw EUnsupportedFormatError();
    return extension;
}

} // namespace

// batch OUTDIR EXT FILE... [options]: the Batch Convert dialog's conversion of FILEs
// into OUTDIR in the format of EXT, with convert's save options, on one worker per
// core. Each file's outcome is reported in the order given: "SOURCE -> TARGET" on
// standard output, the reason for a skipped file on standard error.
int RunBatch(TCommandLine& args) {
    if (args.Positional().size() < 3) throw EUsageError("batch needs OUTDIR, EXT and a FILE");
    const TSaveOptions options = SaveOptionsFrom(args);
    args.CheckAllTaken();
    const std::string& folder = args.Positional()[0];
    const std::string extension = TargetExtension(args.Positional()[1]);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw std::runtime_error("Path \"" + folder + "\" not exists!");

    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 2; i < args.Positional().size(); ++i)
        entries.emplace_back(args.Positional()[i], args.Positional()[i]);
    TBatchConverter converter(PlanConversion(entries, folder, extension), options);
    int failed = 0;
    while (!converter.Finished()) {
        const TConvertOutcome outcome = converter.Step();
        if (outcome.Ok()) {
            std::cout << outcome.Job.Source << " -> " << outcome.Job.Target << "\n";
            continue;
        }
        ++failed;
        std::cerr << outcome.Error << "\n";
    }
    if (failed == 0) return kExitOk;
    std::cerr << failed << " of " << converter.Count() << " files could not be converted.\n";
    return kExitFailed;
}

} // namespace vz::cli
