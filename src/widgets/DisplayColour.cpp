/*
 * Holds the one program-wide colour-transform cache behind a mutex. Installing a screen profile
 * replaces the cache with one built from that profile. Lookups copy the current shared pointer
 * under the lock and then work without it, so a conversion in progress keeps its cache alive
 * across a swap.
 */
#include "widgets/DisplayColour.h"

#include "imaging/effects/ColourTransformCache.h"

#include <iostream>
#include <mutex>

namespace vz {

namespace {

std::shared_ptr<TColourTransformCache> MakeCache(std::vector<std::uint8_t> profile) {
    return std::make_shared<TColourTransformCache>(
        std::move(profile), [](const std::string& problem) {
            std::cerr << "Colour profile ignored: " << problem << '\n';
        });
}

struct TInstalled {
    std::mutex Mutex;
    // Until a profile is installed, the cache is built from an empty profile.
    std::shared_ptr<TColourTransformCache> Cache = MakeCache({});
};

TInstalled& Installed() {
    static TInstalled installed;
    return installed;
}

std::shared_ptr<TColourTransformCache> CurrentCache() {
    TInstalled& installed = Installed();
    std::lock_guard lock(installed.Mutex);
    return installed.Cache;
}

} // namespace

void InstallDisplayProfile(std::vector<std::uint8_t> profile) {
    // The new cache is built before locking, so the lock is held only for the pointer swap.
    auto cache = MakeCache(std::move(profile));
    TInstalled& installed = Installed();
    std::lock_guard lock(installed.Mutex);
    installed.Cache = std::move(cache);
}

std::shared_ptr<const TColourTransform>
DisplayTransformFor(const std::vector<std::uint8_t>& profile) {
    return CurrentCache()->For(profile);
}

void ToDisplayColours(TBitmap32& bitmap, const std::vector<std::uint8_t>& profile) {
    if (const auto transform = DisplayTransformFor(profile)) transform->Apply(bitmap);
}

} // namespace vz
