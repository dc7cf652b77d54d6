/*
 * Lowers the soft file-size limit to `bytes` with SIGXFSZ ignored; the destructor restores the
 * limit first, then the signal's handling.
 */
#include "support/FileSizeLimit.h"

namespace vz::test {

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Starting from a copy keeps the hard limit, so the destructor can raise the soft one again.
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
}

TFileSizeLimit::~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &previous_, nullptr);
}

} // namespace vz::test
