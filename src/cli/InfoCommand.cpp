/*
 * Runs the info subcommand: it takes the read and write kinds of a file from its name through a
 * format dispatcher, loads the file into a 32-bit bitmap, and prints the kinds as numbers with the
 * dispatcher's depth label and the loaded width and height.
 */
#include "cli/Commands.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <iostream>

namespace vz::cli {

void LoadAsDocument(TFormatDispatcher& images, const std::string& fileName, TBitmap32& bitmap) {
    // A false result becomes EUnsupportedFormatError, which main turns into the unsupported-format
    // exit code.
    if (!LoadBitmap32(images, fileName, bitmap)) throw EUnsupportedFormatError();
}

// info FILE: the kinds of the extension and what loading the file gives.
int RunInfo(TCommandLine& args) {
    args.ExpectPositional(1, 1);
    args.CheckAllTaken();
    const std::string& fileName = args.Positional()[0];
    TFormatDispatcher images;
    const TReadKind readKind = images.ReadKindOf(fileName);
    const TWriteKind writeKind = images.WriteKindOf(fileName);
    TBitmap32 bitmap;
    // Loading comes before any output, so a file that cannot be loaded prints no partial report.
    LoadAsDocument(images, fileName, bitmap);
    // Scripts read the kinds' numbers.
    std::cout << "read_kind: " << int(readKind) << "\n"
              << "write_kind: " << int(writeKind) << "\n"
              << "depth: " << images.DepthLabel << "\n"
              << "width: " << bitmap.Width() << "\n"
              << "height: " << bitmap.Height() << "\n";
    return kExitOk;
}

} // namespace vz::cli
