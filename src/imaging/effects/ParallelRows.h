#pragma once

#include <functional>

namespace vz {

// Runs body(first, last) over the half-open row range [0, rowCount) split into one
// contiguous band per core, the calling thread taking the first band. Small jobs
// (rowCount * rowWork below a few hundred thousand) stay on the calling thread.
// Only for work whose result does not depend on the order of the rows. The first
// exception thrown by a band is rethrown after every band has finished.
void ParallelRows(int rowCount, long long rowWork, const std::function<void(int, int)>& body);

} // namespace vz
