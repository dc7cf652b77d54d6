#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vz::test {

// Imitates a full disk for as long as it lives: writes past `bytes` fail with EFBIG
// (SIGXFSZ is ignored so the process is not killed). The limit and the signal's
// handling are put back on destruction.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    struct sigaction previous_ {};
    rlimit saved_{};
};

} // namespace vz::test
