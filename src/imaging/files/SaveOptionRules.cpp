/*
 * Applies the save dialog's ADA rules and keeps the choices as 32-bit little-endian fields inside
 * AdaHeader. It also builds the dialog's default options and formats the JPEG 2000 rate text.
 * SetAdaChoice and AdaChoiceOf use the same offsets, so a stored choice reads back unchanged.
 */
#include "imaging/files/SaveOptionRules.h"

#include <cstdio>

namespace vz {

namespace {

void PutLe32(TSaveOptions& options, int offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        options.AdaHeader[offset + i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t GetLe32(const TSaveOptions& options, int offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | options.AdaHeader[offset + i];
    return value;
}

} // namespace

TAdaChoice CorrectAdaChoice(TAdaChoice choice) {
    // The dialog repeats its checks until nothing changes; two rounds always settle it.
    for (;;) {
        // Each change restarts the checks, because one fix can break the other rule. Model 3,
        // codec 5, 16 bits first becomes model 6, and then model 6 forces 8 bits.
        const bool wideAllowed = choice.Model == 3 || choice.Model == 4;
        if (!wideAllowed && choice.ChannelSize != 8) {
            choice.ChannelSize = 8;
            continue;
        }
        if (choice.Codec == 5 && choice.Model != 6) {
            choice.Model = 6;
            continue;
        }
        return choice;
    }
}

void SetAdaChoice(TSaveOptions& options, const TAdaChoice& choice) {
    PutLe32(options, kAdaHeaderCodec, std::uint32_t(choice.Codec));
    PutLe32(options, kAdaHeaderModel, std::uint32_t(choice.Model));
    PutLe32(options, kAdaHeaderChannelSize, std::uint32_t(choice.ChannelSize));
}

TAdaChoice AdaChoiceOf(const TSaveOptions& options) {
    // The braces follow the field order of TAdaChoice: model, codec, channel size.
    return {int(GetLe32(options, kAdaHeaderModel)), int(GetLe32(options, kAdaHeaderCodec)),
            int(GetLe32(options, kAdaHeaderChannelSize))};
}

TSaveOptions DefaultSaveOptions() {
    TSaveOptions options;
    SetAdaChoice(options, TAdaChoice{});
    options.AdaAlpha = true;
    options.JpegQuality = 90;
    options.JpegProgressive = false;
    options.Jpeg2000Rate = Jpeg2000RateText(756);
    options.TiffCompression = 5;
    options.TiffWithoutAlpha = false;
    return options;
}

std::string Jpeg2000RateText(int position) {
    // The gauge never goes below its minimum of 21, so only positive positions occur.
    const unsigned magnitude = position < 0 ? 0u : unsigned(position);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%04u", magnitude / 10000, magnitude % 10000);
    std::string result = text;
    // The point stops this loop, so 10000 gives "1.0000", then "1.", then "1".
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
}

} // namespace vz
