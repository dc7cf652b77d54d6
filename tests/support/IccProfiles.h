#pragma once

// Colour profiles made with Little CMS for tests, as cameras and editors embed them.

#include <cstdint>
#include <vector>

namespace vz::test {

// ProPhoto (ROMM) RGB: D50 white, very wide primaries, gamma 1.8.
std::vector<std::uint8_t> ProPhotoProfile();
// Adobe RGB (1998): D65 white, gamma 563/256.
std::vector<std::uint8_t> AdobeRgbProfile();
// sRGB primaries with a tone curve whose black is a dark grey, so a perceptual
// conversion must scale the black point.
std::vector<std::uint8_t> RaisedBlackProfile();
// A greyscale profile with a pure power curve (1.0: linear light).
std::vector<std::uint8_t> GreyProfile(double gamma);
// A Lab identity profile: a real profile that describes no RGB or grey pixels.
std::vector<std::uint8_t> LabProfile();
// A CMYK printer profile that gives the colours of the plain ink formula (red = (1 - C)
// x (1 - K), ...) in sRGB, or, with `swapRedAndBlue`, those colours with red and blue
// exchanged, so that a test can tell the profile was used.
std::vector<std::uint8_t> InkFormulaCmykProfile(bool swapRedAndBlue);
// sRGB as Little CMS builds it.
std::vector<std::uint8_t> SrgbProfile();

} // namespace vz::test
