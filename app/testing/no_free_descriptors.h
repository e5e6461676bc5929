#pragma once

// The process out of descriptors, for as long as the value lives: its limit
// lowered, by default to the lowest free descriptor, so that every
// descriptor the system could give is taken, and restored when it goes.

#include <sys/resource.h>
#include <unistd.h>

namespace kelvra::app::testing {

// The lowest descriptor the system would give next; 0 when none is free.
inline rlim_t lowest_free_descriptor() {
  const int lowest_free = dup(0);
  if (lowest_free < 0) return 0;
  close(lowest_free);
  return static_cast<rlim_t>(lowest_free);
}

class NoFreeDescriptors {
 public:
  explicit NoFreeDescriptors(rlim_t limit = lowest_free_descriptor()) {
    if (limit == 0 || getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    lowered_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~NoFreeDescriptors() { restore(); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;
  bool lowered() const { return lowered_; }
  void restore() {
    if (lowered_) setrlimit(RLIMIT_NOFILE, &saved_);
    lowered_ = false;
  }

 private:
  rlimit saved_{};
  bool lowered_ = false;
};

}  // namespace kelvra::app::testing
