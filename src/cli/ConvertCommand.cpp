#include "cli/Commands.h"
#include "cli/SaveOptionArguments.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/UnsupportedFormatError.h"

namespace vz::cli {

// convert IN OUT [options]: load IN as the document does, save OUT through the
// registry with the given save options.
int RunConvert(TCommandLine& args) {
    args.ExpectPositional(2, 2);
    const TSaveOptions options = SaveOptionsFrom(args);
    args.CheckAllTaken();
    TFormatDispatcher images;
    TBitmap32 bitmap;
    LoadAsDocument(images, args.Positional()[0], bitmap);
    images.TakeBitmap(bitmap);
    images.AskSaveOptions = false;
    images.SetSaveOptions(options);
    if (!images.SaveImage(args.Positional()[1])) throw EUnsupportedFormatError();
    return kExitOk;
}

} // namespace vz::cli
