/*
 * Rows far from a band's edges are copied straight into the image, while rows within the halo are
 * copied aside under the mutex and written later by Flush.
 */
#include "imaging/effects/RowWriter.h"

#include <algorithm>

namespace vz {

void TRowWriter::Write(int first, int last, int y, const std::uint8_t* row) {
    // Example: with halo 1 and band [10, 20), rows 10 and 19 are held back and rows 11..18 are
    // written now.
    if (y < first + halo_ || y >= last - halo_) {
        std::vector<std::uint8_t> copy(row, row + stride_);
        const std::lock_guard<std::mutex> guard(lock_);
        held_.emplace_back(y, std::move(copy));
        return;
    }
    std::copy_n(row, stride_, bits_ + static_cast<std::size_t>(y) * stride_);
}

void TRowWriter::Flush() {
    // Takes no lock, so it must run only after every band's Write calls have returned.
    for (const auto& [y, row] : held_)
        std::copy(row.begin(), row.end(), bits_ + static_cast<std::size_t>(y) * stride_);
    held_.clear();
}

} // namespace vz
