// vistello-cli: the format registry and the image operations without a window.

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/PictureMemory.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <exception>
#include <iostream>
#include <new>

namespace {

using namespace vz::cli;

// A subcommand as typed after the program name, and the function that runs it on the remaining
// arguments; Run's result is the process exit code.
struct TCommand {
    const char* Name;
    int (*Run)(TCommandLine&);
};

// One line per subcommand.
constexpr TCommand kCommands[] = {
    {"info", RunInfo},     {"convert", RunConvert}, {"effect", RunEffect},
    {"thumbs", RunThumbs}, {"raw", RunRaw},         {"batch", RunBatch},
};

// The help text. It goes to standard output for --help, -h or help, and to standard error after
// any usage problem.
const char* const kUsage =
    "Usage: vistello-cli COMMAND ...\n"
    "  info FILE              read kind, write kind, depth, width, height\n"
    "  convert IN OUT [opts]  load IN as the viewer does, save OUT\n"
    "    --ada-model=1..7 --ada-codec=2|3|4|5 --ada-channel=8|16|32 --ada-alpha=0|1\n"
    "    --quality=0..100 --progressive=0|1 --tiff-compression=1|5|32773|32946|8\n"
    "    --tiff-alpha=0|1 --j2k-rate=TEXT\n"
    "    --plugin-options=TEXT (formats only a plug-in writes: WebP, AVIF, JPEG XL;\n"
    "      e.g. quality=0..100, lossless=1, distance=D for JPEG XL)\n"
    "  effect IN OUT [--seed=N] STEP [STEP ...]  run effect steps on IN, save OUT; steps:\n"
    "    hsl H S L, contrast K, rgb R G B, negative, swap, grayscale, sepia, posterize N,\n"
    "    solarize T, gamma G, tint RRGGBB, colornoise N, mononoise N, autoenhance,\n"
    "    kernel3 N, kernel5 N, emboss, mosaic N, split N, removenoise T, despeckle T H A,\n"
    "    tentblur R, gblur R, optimize, rotate90, rotate180, rotate270, fliph, flipv,\n"
    "    freerotate ANGLE AARRGGBB, resize W H F (F 0 nearest .. 4 Mitchell)\n"
    "  raw IN OUT --width=W --height=H [--layout=0..4] [--offset=N] [--bottom-up=0|1]\n"
    "    [--arrangement=0|1|2]  import raw pixels (layout 0 gray, 1 RGB, 2 BGR, 3 CMY,\n"
    "    4 CMYK; arrangement 0 interleaved, 1 run-length packets, 2 planar), save OUT\n"
    "  batch OUTDIR EXT FILE... [opts]  convert FILEs into OUTDIR as EXT files (png, ...),\n"
    "    one worker per core, with convert's options; exit 1 when any file failed\n"
    "  thumbs DIR SIZE        album thumbnails of DIR's image files, SIZE 25..500 pixels\n"
    "  comment FILE [--set TEXT]  print the JPEG comment, or replace it (empty TEXT removes it)\n"
    "Every command but comment takes --upright=0|1: pictures are turned by their EXIF\n"
    "  orientation (1, the default, as the viewer shows them) or keep their stored pixels (0)\n"
    "Exit codes: 0 success, 1 read or write failed, 2 bad usage, 3 unsupported file format\n";

// Prints the problem, when there is one, then the help text, both on standard error. The result is
// kExitUsage in every case, so callers can return it directly; an empty problem prints only the
// help.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "vistello-cli: " << problem << "\n";
    std::cerr << kUsage;
    return kExitUsage;
}

int Dispatch(int argc, char** argv) {
    // argc counts the program name, so fewer than two means no command was given.
    if (argc < 2) return Usage("no command given");
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << kUsage;
        return kExitOk;
    }
    // comment is matched before the table and gets the raw arguments, so the --upright handling
    // below never applies to it, as the help text says.
    if (name == "comment") return RunComment(std::vector<std::string>(argv + 2, argv + argc));
    for (const TCommand& command : kCommands) {
        if (name != command.Name) continue;
        // Only the arguments after the command name are parsed; argv[1] has been used as the name.
        TCommandLine args(std::vector<std::string>(argv + 2, argv + argc));
        // --upright is taken before the command runs, so the command's own CheckAllTaken does not
        // reject it. It sets the dispatcher's default orientation handling, true when the flag is
        // absent.
        vz::TFormatDispatcher::SetDefaultApplyOrientation(args.TakeFlag("upright", true));
        return command.Run(args);
    }
    // Reached only when the name matches neither comment nor any table entry.
    return Usage("unknown command \"" + name + "\"");
}

} // namespace

int main(int argc, char** argv) {
    vz::KeepPictureMemoryForReuse();
    // Each exception a command throws becomes an exit code: usage errors reprint the help, other
    // errors print their message. bad_alloc is caught before std::exception, from which it
    // derives, so it gets its own message.
    try {
        return Dispatch(argc, argv);
    } catch (const EUsageError& e) {
        return Usage(e.what());
    } catch (const vz::EUnsupportedFormatError& e) {
        std::cerr << e.what() << "\n";
        return kExitUnsupported;
    } catch (const std::bad_alloc&) {
        std::cerr << "Out of memory\n";
        return kExitFailed;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return kExitFailed;
    }
}
