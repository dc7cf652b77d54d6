#include "cli/Commands.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/RawImage.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <climits>

namespace vz::cli {

// raw IN OUT --width=W --height=H [--layout=0..4] [--offset=N] [--bottom-up=0|1]
// [--arrangement=0|1|2]: import a raw pixel file as the Tuning Wizard does and
// save OUT through the registry with the save dialog's default options.
int RunRaw(TCommandLine& args) {
    args.ExpectPositional(2, 2);
    TRawImage raw;
    raw.Width = args.TakeInt("width", -1, 1, kMaxImageSide);
    raw.Height = args.TakeInt("height", -1, 1, kMaxImageSide);
    if (raw.Width < 0 || raw.Height < 0) throw EUsageError("raw needs --width and --height");
    raw.Layout = std::uint8_t(args.TakeInt("layout", 0, 0, 4));
    raw.DataOffset = args.TakeInt("offset", 0, 0, INT_MAX);
    raw.BottomUp = args.TakeFlag("bottom-up", false);
    raw.Arrangement = std::uint8_t(args.TakeInt("arrangement", 0, 0, 2));
    args.CheckAllTaken();
    raw.LoadRaw(args.Positional()[0]);

    TFormatDispatcher images;
    images.SetBitmap(PictureToBitmap32(raw.Bitmap));
    images.AskSaveOptions = false;
    images.SetSaveOptions(DefaultSaveOptions());
    if (!images.SaveImage(args.Positional()[1])) throw EUnsupportedFormatError();
    return kExitOk;
}

} // namespace vz::cli
