#pragma once

#include "imaging/core/Picture.h"
#include "support/BitmapCompare.h"
#include "support/Bytes.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vz::test {

// A picture whose every pixel differs from its neighbours in all channels, so that
// flipped, shifted or swapped channels show up. 32-bit pictures get varied alpha.
TPicture MakeTestPicture(int width, int height, TPixelFormat format = TPixelFormat::Bit24);

// The picture as a binary 8-bit PPM file (alpha dropped), for the outside tools.
TBytes Ppm(const TPicture& picture);

std::string Hex(const TBytes& bytes);

// An independent reader: ImageMagick decodes the bytes with the coder named
// explicitly; the result is a 32-bit picture (alpha 255 where the file has none).
TPicture PeerRead(const TBytes& bytes, const std::string& coder);
// ImageMagick writes the picture with the coder named explicitly.
TBytes PeerWrite(const TPicture& picture, const std::string& coder);

// Runs a program (no shell) with `input` on its standard input; returns its
// standard output and sets `exitCode`.
TBytes RunProgram(const std::vector<std::string>& argv, const TBytes& input, int& exitCode);

// ImageMagick's command-line converter writes the picture (handed over as PNG)
// with the options and the output coder, e.g. Convert(p, {"-colors", "16"}, "BMP3").
TBytes Convert(const TPicture& picture, const std::vector<std::string>& options,
               const std::string& coder);

// A second independent reader: a command-line converter that reads the bytes on its
// standard input and writes a Netpbm image to its standard output (for example
// {"gm", "convert", "PIX:-", "PPM:-"} or {"ilbmtoppm"}); empty picture on failure.
TPicture ProgramRead(const std::vector<std::string>& argv, const TBytes& bytes);

} // namespace vz::test
