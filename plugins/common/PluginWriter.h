#pragma once

#include "common/PluginSupport.h"

#include <cstdio>
#include <vector>

namespace vz::plugin {

// Writes the encoded file; kCannotOpen when it cannot be created, kCannotClose
// when writing or closing fails (the host then keeps the user's old file).
inline std::int32_t WriteWholeFile(const char* fileName, const std::vector<std::uint8_t>& bytes) {
    if (!fileName) return kCannotOpen;
    FILE* f = std::fopen(fileName, "wb");
    if (!f) return kCannotOpen;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed ? kOk : kCannotClose;
}

} // namespace vz::plugin
