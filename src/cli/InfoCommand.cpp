#include "cli/Commands.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <iostream>

namespace vz::cli {

void LoadAsDocument(TFormatDispatcher& images, const std::string& fileName, TBitmap32& bitmap) {
    if (!LoadBitmap32(images, fileName, bitmap)) throw EUnsupportedFormatError();
}

// info FILE: the kinds of the extension and what loading the file gives.
int RunInfo(TCommandLine& args) {
    args.ExpectPositional(1, 1);
    args.CheckAllTaken();
    const std::string& fileName = args.Positional()[0];
    TFormatDispatcher images;
    const int readKind = images.ReadKindOf(fileName);
    const int writeKind = images.WriteKindOf(fileName);
    TBitmap32 bitmap;
    LoadAsDocument(images, fileName, bitmap);
    std::cout << "read_kind: " << readKind << "\n"
              << "write_kind: " << writeKind << "\n"
              << "depth: " << images.DepthLabel << "\n"
              << "width: " << bitmap.Width() << "\n"
              << "height: " << bitmap.Height() << "\n";
    return kExitOk;
}

} // namespace vz::cli
