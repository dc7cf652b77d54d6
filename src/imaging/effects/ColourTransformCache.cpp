/*
 * Makes each conversion from a picture profile to the target once and keeps it in a map keyed by
 * the profile's bytes, guarded by one mutex that For holds while it looks up, builds and stores.
 */
#include "imaging/effects/ColourTransformCache.h"

#include <exception>

namespace vz {

TColourTransformCache::TColourTransformCache(std::vector<std::uint8_t> target,
                                             TProblemReport report)
    : target_(std::move(target)), report_(std::move(report)) {}

std::shared_ptr<const TColourTransform>
TColourTransformCache::Make(const std::vector<std::uint8_t>& profile) {
    if (profile == target_) return nullptr;
    try {
        return std::make_shared<const TColourTransform>(profile, target_);
    } catch (const std::exception& e) {
        if (profile.empty()) return nullptr; // an unusable display profile: shown unconverted
        if (report_) report_(e.what());
        return nullptr;
    }
}

std::shared_ptr<const TColourTransform>
TColourTransformCache::For(const std::vector<std::uint8_t>& profile) {
    std::lock_guard lock(mutex_);
    if (auto found = transforms_.find(profile); found != transforms_.end()) return found->second;
    // Clearing drops every entry at once; callers still holding a returned shared_ptr keep their
    // conversion alive.
    if (transforms_.size() >= kMaxEntries) transforms_.clear();
    auto made = Make(profile);
    // Null results are stored as well, so a failing profile is neither rebuilt nor reported again
    // until the map is cleared.
    transforms_.emplace(profile, made);
    return made;
}

} // namespace vz
