#pragma once

#include "imaging/effects/ColourTransform.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vz {

// The conversions from pictures' embedded profiles to one target profile (the
// display's), each made once and shared. Safe to use from several threads.
class TColourTransformCache {
public:
    // Called once for each picture profile that cannot be used, with the reason.
    using TProblemReport = std::function<void(const std::string& problem)>;

    // An empty target stands for sRGB.
    explicit TColourTransformCache(std::vector<std::uint8_t> target, TProblemReport report = {});

    // The conversion for pictures carrying `profile` (empty: sRGB), or null when the
    // pixels are shown as they are: the picture's profile is the target itself
    // (pictures without a profile on an sRGB display cost nothing), or it cannot be
    // used and the picture is then taken as sRGB.
    std::shared_ptr<const TColourTransform> For(const std::vector<std::uint8_t>& profile);

    const std::vector<std::uint8_t>& Target() const { return target_; }

private:
    std::shared_ptr<const TColourTransform> Make(const std::vector<std::uint8_t>& profile);

    // Profiles seen in one session are few; past this many the cache starts afresh.
    static constexpr std::size_t kMaxEntries = 32;

    const std::vector<std::uint8_t> target_;
    const TProblemReport report_;
    std::mutex mutex_;
    std::map<std::vector<std::uint8_t>, std::shared_ptr<const TColourTransform>> transforms_;
};

} // namespace vz
