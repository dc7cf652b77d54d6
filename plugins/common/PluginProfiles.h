#pragma once

// The colour profiles of the pictures a plug-in has loaded and the host has not yet
// freed, found by their pixels: LibLoadImage keeps one, LibGetIccProfile hands it
// out, LibFreeImage forgets it. The plug-in interface carries no profile in its
// record, so the plug-in holds it beside the record for that while. The host loads
// on several threads at once, hence the lock.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace vz::plugin {

class TPluginProfiles {
public:
    void Keep(const void* pixels, std::vector<std::uint8_t> profile) {
        if (!pixels || profile.empty()) return;
        const std::lock_guard lock(mutex_);
        profiles_[pixels] = std::move(profile);
    }

    // The profile of the picture with these pixels; null when it has none. It stays
    // in place until Forget for these pixels.
    const std::vector<std::uint8_t>* Find(const void* pixels) const {
        const std::lock_guard lock(mutex_);
        const auto found = profiles_.find(pixels);
        return found != profiles_.end() ? &found->second : nullptr;
    }

    void Forget(const void* pixels) {
        const std::lock_guard lock(mutex_);
        profiles_.erase(pixels);
    }

private:
    mutable std::mutex mutex_;
    std::map<const void*, std::vector<std::uint8_t>> profiles_;
};

} // namespace vz::plugin
