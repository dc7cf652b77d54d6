#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace vz {

// Lets row bands that run in parallel (ParallelRows) write their results into the
// image they read from. A band reads up to `halo` rows beyond each of its edges, so
// the rows within `halo` of a band edge are held back until every band has ended
// (Flush); all other rows are written at once. The caller makes sure that, within
// its band, a row is written only after the band has read it for the last time.
class TRowWriter {
public:
    TRowWriter(std::uint8_t* bits, std::size_t stride, int halo)
        : bits_(bits), stride_(stride), halo_(halo) {}

    // Row y of the band [first, last) is `row` (stride bytes).
    void Write(int first, int last, int y, const std::uint8_t* row);
    // Writes the rows held back; call after the bands have ended.
    void Flush();

private:
    std::uint8_t* bits_;
    std::size_t stride_;
    int halo_;
    std::mutex lock_;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> held_;
};

} // namespace vz
