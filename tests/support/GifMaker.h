#pragma once

// Animated GIF files written with giflib's encoder: frames with their own place,
// colours, delay, disposal and transparent index, and the looping block.

#include "support/Bytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vz::test {

// 0xRRGGBB
using TRgb = std::uint32_t;

struct TGifMakerFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<std::uint8_t> Indices{}; // Width x Height, top row first
    int DelayCs = 0;                     // hundredths of a second
    int Disposal = 0;                    // 0..3
    int Transparent = -1;                // -1: none
    std::vector<TRgb> LocalColours{};    // empty: the global table
    bool Interlaced = false;
    bool Control = true; // writes a graphic control block before the image
};

struct TGifMaker {
    int Width = 0, Height = 0;
    std::vector<TRgb> Colours{}; // the global table (2, 4, ... 256 entries)
    int Background = 0;
    std::optional<int> Loops{}; // the looping block's count; none: no block
    std::vector<TGifMakerFrame> Frames{};

    TBytes Bytes() const;
};

// A frame of one colour index.
TGifMakerFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index,
                          int delayCs = 0, int disposal = 0);

} // namespace vz::test
