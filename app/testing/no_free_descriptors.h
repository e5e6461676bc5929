#pragma once

// The process out of descriptors, for as long as the value lives: its limit
// lowered to the lowest free descriptor, so that every descriptor the
// system could give is taken, and restored when it goes.

#include <sys/resource.h>
#include <unistd.h>

namespace kelvra::app::testing {

class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    const int lowest_free = dup(0);
    if (lowest_free < 0) return;
    close(lowest_free);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    lowered_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~NoFreeDescriptors() {
    if (lowered_) setrlimit(RLIMIT_NOFILE, &saved_);
  }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;
  bool lowered() const { return lowered_; }

 private:
  rlimit saved_{};
  bool lowered_ = false;
};

}  // namespace kelvra::app::testing
