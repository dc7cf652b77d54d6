#include "cli/Commands.h"
#include "imaging/files/JpegComment.h"

#include <iostream>
#include <optional>

namespace vz::cli {

// comment FILE [--set TEXT | --set=TEXT]: prints the JPEG comment, or replaces it
// (an empty TEXT removes it). The words are read here rather than by TCommandLine
// because TEXT is free text: it may be empty or start with "--" itself.
int RunComment(const std::vector<std::string>& args) {
    std::string fileName;
    std::optional<std::string> text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--set") {
            if (i + 1 >= args.size()) throw EUsageError("--set needs the comment text");
            if (text) throw EUsageError("Option --set given twice");
            text = args[++i];
        } else if (arg.rfind("--set=", 0) == 0) {
            if (text) throw EUsageError("Option --set given twice");
            text = arg.substr(6);
        } else if (arg.rfind("--", 0) == 0) {
            throw EUsageError("Unknown option: " + arg);
        } else if (fileName.empty()) {
            fileName = arg;
        } else {
            throw EUsageError("Unexpected argument: " + arg);
        }
    }
    if (fileName.empty()) throw EUsageError("Too few arguments");

    if (text) {
        WriteJPEGComment(fileName, *text);
    } else {
        const std::string comment = ReadJPEGComment(fileName);
        if (!comment.empty()) std::cout << comment << "\n";
    }
    return kExitOk;
}

} // namespace vz::cli
