#pragma once

// What several benchmark programs need: starting outside programs to compare
// against, and a photo-like test picture.

#include "imaging/core/Bitmap32.h"

#include <string>
#include <vector>

namespace vz::bench {

struct TRunResult {
    bool Ok = false;       // started and ended with exit code 0
    double CpuSeconds = 0; // user and system time of the program (all its threads)
};

// Runs a program (looked up in PATH unless a path is given) with an argument list,
// never through a shell; its output is thrown away. Standard input comes from
// `input` and the program runs in `folder` when they are not empty.
TRunResult RunProgram(const std::vector<std::string>& args, const std::string& input = {},
                      const std::string& folder = {});

// A 6000 x 4000 picture of smooth colour gradients with some grain: a picture, not
// noise, so resamplers, blurs and codecs see realistic data. Made once.
const TBitmap32& GradientPhoto();

} // namespace vz::bench
