#pragma once

#include "cli/CommandLine.h"
#include "imaging/files/SaveOptions.h"

namespace vz::cli {

// The save options of the commands that write files in any format: the save
// dialog's defaults, changed by --ada-model, --ada-codec, --ada-channel,
// --ada-alpha, --quality, --progressive, --tiff-compression, --tiff-alpha,
// --j2k-rate and --plugin-options, with the ADA choices corrected the way the
// dialog corrects them.
TSaveOptions SaveOptionsFrom(TCommandLine& args);

} // namespace vz::cli
