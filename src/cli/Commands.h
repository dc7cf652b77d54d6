#pragma once

#include "cli/CommandLine.h"

#include <string>
#include <vector>

namespace vz {
class TFormatDispatcher;
class TBitmap32;
} // namespace vz

namespace vz::cli {

// The subcommands; each returns the exit code or raises (see Main.cpp for how
// exceptions become exit codes).
int RunInfo(TCommandLine& args);
int RunConvert(TCommandLine& args);
int RunThumbs(TCommandLine& args);
int RunEffect(TCommandLine& args);
int RunRaw(TCommandLine& args);
int RunBatch(TCommandLine& args);
// Takes the raw words after "comment": its text argument is free text.
int RunComment(const std::vector<std::string>& args);

// Loads a file as the document does; raises EUnsupportedFormatError for an extension
// without a reader.
void LoadAsDocument(TFormatDispatcher& images, const std::string& fileName, TBitmap32& bitmap);

} // namespace vz::cli
