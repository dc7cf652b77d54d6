/*
 * Turns the words after IN and OUT into a list of closures: each step name is looked up in a
 * static table that gives how many numbers follow it and a binder that checks them through
 * TStepArgs and captures them in an action. Every step is parsed and validated before IN is
 * loaded, so a usage error touches no file. RunEffect then loads IN, optionally seeds the random
 * generator, runs the actions in order on the one bitmap and saves OUT through the dispatcher.
 */
#include "cli/Commands.h"
#include "imaging/core/ImageError.h"
#include "imaging/core/Random.h"
#include "imaging/effects/EdgePreservingDenoiser.h"
#include "imaging/effects/EffectRecipes.h"
#include "imaging/effects/GaussBlur.h"
#include "imaging/effects/NeighbourFilters.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/RemoveNoise.h"
#include "imaging/effects/Resampler.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/TentBlur.h"
#include "imaging/effects/UserFilter.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace vz::cli {

namespace {

using TAction = std::function<void(TBitmap32&)>;

// The numbers following one step's name.
class TStepArgs {
public:
    // Holds the step's name, which prefixes every error message, and only the words that follow
    // that name, indexed from 0.
    TStepArgs(std::string step, std::vector<std::string> words)
        : step_(std::move(step)), words_(std::move(words)) {}

    // Example: "contrast 300" against -255..255 throws "contrast value 300 out of range
    // -255..255"; callers pass ranges within int, so the narrowing is exact.
    int Int(std::size_t i, long long min, long long max) const {
        const long long v = ParseInteger(words_[i], step_ + " value");
        if (v < min || v > max)
            throw EUsageError(step_ + " value " + words_[i] + " out of range " +
                              std::to_string(min) + ".." + std::to_string(max));
        return static_cast<int>(v);
    }
    double Real(std::size_t i, double min, double max) const {
        const std::string& text = words_[i];
        errno = 0;
        char* end = nullptr;
        // strtod also accepts forms such as "1e3" or "inf"; the end pointer rejects trailing text,
        // the empty test rejects "" (which strtod reads as 0), and isfinite rejects infinities and
        // NaN.
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE ||
            !std::isfinite(v))
            throw EUsageError(step_ + ": \"" + text + "\" is not a number");
        if (v < min || v > max) throw EUsageError(step_ + " value " + text + " out of range");
        return v;
    }
    // `digits` hexadecimal digits.
    std::uint32_t Hex(std::size_t i, std::size_t digits) const {
        const std::string& text = words_[i];
        // Requiring exactly `digits` hex digits, 6 or 8 as used here, keeps stoul from throwing
        // and the value within 32 bits; for example "336699" gives 0x336699.
        if (text.size() != digits ||
            text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw EUsageError(step_ + ": \"" + text + "\" is not " + std::to_string(digits) +
                              " hexadecimal digits");
        return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    }

private:
    std::string step_;
    std::vector<std::string> words_;
};

// Unused parameters default to 0, so steps without numbers, such as negative, pass none.
void PixelStep(TBitmap32& b, TPixelEffect effect, double p1 = 0, double p2 = 0, double p3 = 0) {
    ApplyPixelEffect(b, p1, p2, p3, effect);
}

// `number` was already checked by the kernel3 or kernel5 binder against the matching count.
void Convolve(TBitmap32& b, bool five, int number) {
    TUserFilter filter;
    if (five)
        filter.Load5x5(number);
    else
        filter.Load3x3(number);
    filter.Apply(b);
}

struct TStepKind {
    const char* Name;
    // How many words after the name ParseSteps hands to Bind.
    std::size_t Arity;
    std::function<TAction(const TStepArgs&)> Bind; // checks the numbers, returns the work
};

const std::vector<TStepKind>& StepKinds() {
    using E = TPixelEffect;
    // Built once, on the first call, and shared by every later parse.
    static const std::vector<TStepKind> kinds = {
        {"hsl", 3,
         [](const TStepArgs& a) {
             const int h = a.Int(0, -32768, 32767), s = a.Int(1, -32768, 32767),
                       l = a.Int(2, -32768, 32767);
             // Values are captured by copy, so the action outlives the TStepArgs it was built
             // from.
             return TAction([=](TBitmap32& b) { PixelStep(b, E::HSL, h, s, l); });
         }},
        {"contrast", 1,
         [](const TStepArgs& a) {
             const int k = a.Int(0, -255, 255);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::Contrast, k); });
         }},
        {"rgb", 3,
         [](const TStepArgs& a) {
             const int r = a.Int(0, -255, 255), g = a.Int(1, -255, 255), bl = a.Int(2, -255, 255);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::RGB, r, g, bl); });
         }},
        {"negative", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { PixelStep(b, E::Negative); }); }},
        {"swap", 0,
         [](const TStepArgs&) {
             return TAction([](TBitmap32& b) { PixelStep(b, E::SwapChannels); });
         }},
        {"grayscale", 0,
         [](const TStepArgs&) {
             return TAction([](TBitmap32& b) { PixelStep(b, E::Grayscale); });
         }},
        {"sepia", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { PixelStep(b, E::Sepia); }); }},
        {"posterize", 1,
         [](const TStepArgs& a) {
             const int n = a.Int(0, 1, 255);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::Posterize, n); });
         }},
        {"solarize", 1,
         [](const TStepArgs& a) {
             const int t = a.Int(0, 0, 255);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::Solarize, t); });
         }},
        {"gamma", 1,
         [](const TStepArgs& a) {
             const double g = a.Real(0, 0.1, 5.0);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::Gamma, g); });
         }},
        {"tint", 1,
         [](const TStepArgs& a) {
             // The top byte is forced to FF, so "336699" becomes 0xFF336699; freerotate instead
             // takes all 8 digits as given.
             const TColor32 tint = a.Hex(0, 6) | 0xFF000000u;
             return TAction([=](TBitmap32& b) { GlassSatin(b, tint); });
         }},
        {"colornoise", 1,
         [](const TStepArgs& a) {
             const int n = a.Int(0, 0, 255);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::ColorNoise, n); });
         }},
        {"mononoise", 1,
         [](const TStepArgs& a) {
             const int n = a.Int(0, 0, 255);
             return TAction([=](TBitmap32& b) { PixelStep(b, E::MonoNoise, n); });
         }},
        {"autoenhance", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { AutoEnhance(b); }); }},
        {"kernel3", 1,
         [](const TStepArgs& a) {
             const int n = a.Int(0, 0, kNoKernel);
             // Int first bounds n to 0..kNoKernel; then only numbers below kKernel3Count, or
             // kNoKernel itself, pass.
             if (n >= kKernel3Count && n != kNoKernel)
                 throw EUsageError("kernel3 takes 0..22 or 255");
             return TAction([=](TBitmap32& b) { Convolve(b, false, n); });
         }},
        {"kernel5", 1,
         [](const TStepArgs& a) {
             // Same rule as kernel3, with kKernel5Count as the limit.
             const int n = a.Int(0, 0, kNoKernel);
             if (n >= kKernel5Count && n != kNoKernel)
                 throw EUsageError("kernel5 takes 0..5 or 255");
             return TAction([=](TBitmap32& b) { Convolve(b, true, n); });
         }},
        {"emboss", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { EmbossClassic(b); }); }},
        {"mosaic", 1,
         [](const TStepArgs& a) {
             const int n = a.Int(0, 0, 100);
             return TAction([=](TBitmap32& b) { Mosaic(b, n); });
         }},
        {"split", 1,
         [](const TStepArgs& a) {
             const int n = a.Int(0, 0, 180);
             return TAction([=](TBitmap32& b) { SplitBlur(b, n); });
         }},
        {"removenoise", 1,
         [](const TStepArgs& a) {
             const int t = a.Int(0, 0, 255);
             return TAction([=](TBitmap32& b) { RemoveNoise(b, t); });
         }},
        {"despeckle", 3,
         [](const TStepArgs& a) {
             const int t = a.Int(0, 0, 255);
             // Both switches are read as integers limited to 0 or 1 and turned into bools.
             const bool horizontal = a.Int(1, 0, 1) != 0, antialias = a.Int(2, 0, 1) != 0;
             return TAction([=](TBitmap32& b) { DespeckleBrowser(b, t, horizontal, antialias); });
         }},
        {"tentblur", 1,
         [](const TStepArgs& a) {
             // Any finite radius within ±1e30 is taken, zero and negatives included, then narrowed
             // to float.
             const auto r = static_cast<float>(a.Real(0, -1e30, 1e30));
             return TAction([=](TBitmap32& b) { TentBlur(b, r); });
         }},
        {"gblur", 1,
         [](const TStepArgs& a) {
             // The lower bound 1e-300 excludes zero and negative radii.
             const double r = a.Real(0, 1e-300, 1e300);
             return TAction([=](TBitmap32& b) { GBlurColours(b, r); });
         }},
        {"optimize", 0,
         [](const TStepArgs&) {
             return TAction([](TBitmap32& b) { TEdgePreservingDenoiser().Optimize(b); });
         }},
        {"rotate90", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { Rotate90(b); }); }},
        {"rotate180", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { Rotate180(b); }); }},
        {"rotate270", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { Rotate270(b); }); }},
        {"fliph", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { FlipHorizontal(b); }); }},
        {"flipv", 0,
         [](const TStepArgs&) { return TAction([](TBitmap32& b) { FlipVertical(b); }); }},
        {"freerotate", 2,
         [](const TStepArgs& a) {
             // The angle is checked as a double within ±1e6 and then narrowed to float.
             const auto angle = static_cast<float>(a.Real(0, -1e6, 1e6));
             const TColor32 background = a.Hex(1, 8);
             return TAction([=](TBitmap32& b) { FreeRotate(b, background, angle); });
         }},
        {"resize", 3,
         [](const TStepArgs& a) {
             // A zero width or height passes this check.
             const int w = a.Int(0, 0, 2147483647),
                       h = a.Int(1, 0, 2147483647); // large: "Image too large"
             // ResizeFilterAt receives only 0..4, already range-checked.
             const TResizeFilter f = ResizeFilterAt(a.Int(2, 0, 4));
             return TAction([=](TBitmap32& b) { ResizeWorking(b, w, h, f); });
         }},
    };
    return kinds;
}

// The steps after IN and OUT, each checked before any file is touched.
std::vector<TAction> ParseSteps(const std::vector<std::string>& words) {
    std::vector<TAction> actions;
    // i moves by 1 plus the arity: for "contrast 20 negative", contrast takes "20" and i goes 0,
    // 2, 3.
    for (std::size_t i = 0; i < words.size();) {
        const std::string& name = words[i];
        const auto& kinds = StepKinds();
        // Exact, case-sensitive match of the whole word against the table.
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const TStepKind& k) { return name == k.Name; });
        if (kind == kinds.end()) throw EUsageError("unknown effect step \"" + name + "\"");
        // Checked before slicing, so the copied range never runs past the end of words.
        if (words.size() - i - 1 < kind->Arity)
            throw EUsageError(name + " needs " + std::to_string(kind->Arity) + " number(s)");
        const TStepArgs args(name,
                             std::vector<std::string>(words.begin() + long(i) + 1,
                                                      words.begin() + long(i + 1 + kind->Arity)));
        actions.push_back(kind->Bind(args));
        i += 1 + kind->Arity;
    }
    if (actions.empty()) throw EUsageError("effect needs at least one step");
    return actions;
}

} // namespace

// effect IN OUT [--seed=N] STEP [STEP ...]: load IN as the document does, run the
// steps in order on the whole bitmap, save OUT.
int RunEffect(TCommandLine& args) {
    // seed is the only option taken, so CheckAllTaken reports any other --name as unknown.
    const std::optional<std::string> seed = args.Take("seed");
    args.CheckAllTaken();
    // IN, OUT and at least one step word, with no upper limit.
    args.ExpectPositional(3, std::size_t(-1));
    const std::vector<std::string>& words = args.Positional();
    // Only the words after IN and OUT are steps.
    const std::vector<TAction> steps =
        ParseSteps(std::vector<std::string>(words.begin() + 2, words.end()));
    std::uint32_t seedValue = 0;
    if (seed) {
        const long long v = ParseInteger(*seed, "--seed");
        // Checked as long long before narrowing, so 4294967296 is rejected rather than wrapping to
        // 0.
        if (v < 0 || v > 0xFFFFFFFFLL) throw EUsageError("--seed out of range 0..4294967295");
        seedValue = static_cast<std::uint32_t>(v);
    }

    TFormatDispatcher images;
    TBitmap32 bitmap;
    LoadAsDocument(images, words[0], bitmap);
    // Set after loading, just before the first step; without --seed the generator is not reseeded.
    if (seed) SetRandomSeed(seedValue);
    for (const TAction& step : steps)
        step(bitmap);
    images.SetBitmap(bitmap);
    images.AskSaveOptions = false;
    // A false return from SaveImage is raised as EUnsupportedFormatError.
    if (!images.SaveImage(words[1])) throw EUnsupportedFormatError();
    return kExitOk;
}

} // namespace vz::cli
