#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/effects/ColourTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vz {

// How pictures' colours reach the screen, for every place that shows one (the
// view, the album's thumbnails and preview, the dialogs' previews): the picture's
// embedded profile (none: sRGB) converted to the screen's profile, perceptual.
// There is one screen profile for the whole program; the program installs it at
// start, and until then the screen is taken as sRGB. Safe on any thread.
void InstallDisplayProfile(std::vector<std::uint8_t> profile);

// The conversion for pictures carrying `profile`, made once per profile; null when
// the pixels go to the screen as they are (a picture without profile on an sRGB
// screen, or a profile that cannot be used, which is named on standard error once).
std::shared_ptr<const TColourTransform>
DisplayTransformFor(const std::vector<std::uint8_t>& profile);

// `bitmap` converted in place for the screen; meant for pixels already scaled to
// the size they are shown at, so the cost follows the screen, not the picture.
void ToDisplayColours(TBitmap32& bitmap, const std::vector<std::uint8_t>& profile);

} // namespace vz
