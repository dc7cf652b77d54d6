#pragma once

#include <lcms2.h>

#include <memory>

namespace vz {

// A Little CMS profile handle that closes itself; empty when opening failed.
struct TColourProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TOpenColourProfile = std::unique_ptr<void, TColourProfileCloser>;

} // namespace vz
