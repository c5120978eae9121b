#pragma once
// A limit on the size of the files the process writes, for tests of what a
// full disk does: with it, a write past the limit fails with EFBIG as a
// write to a full disk fails with ENOSPC. POSIX only.

#ifndef _WIN32
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

namespace quorrin::testing {

// While it lives, a write that would take a file past `bytes` fails with
// EFBIG rather than ending the process with SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    old_action_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit_;
    limit.rlim_cur = old_limit_.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, old_limit_.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_action_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_limit_{};
  void (*old_action_)(int) = SIG_DFL;
};

}  // namespace quorrin::testing
#endif
