#pragma once

// The bytes the process holds, for tests that bound what it keeps.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

// The sanitizers' count of the bytes allocated and not yet freed, when they
// are linked in (freed memory they hold back does not count).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
// jemalloc's control interface, when jemalloc serves the allocations (every
// build but the sanitizers'). It keeps freed pages for a while before it
// gives them back, so resident memory counts what the program no longer
// holds; its own count of allocated bytes does not.
extern "C" int mallctl(const char* name, void* old_value, std::size_t* old_length, void* new_value,
                       std::size_t new_length) __attribute__((weak));

namespace kelvra::app::testing {

// The bytes the process holds: what the allocator counts, else its resident
// memory.
inline std::int64_t held_bytes() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) {
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
  }
  if (mallctl != nullptr) {
    // jemalloc's statistics are a snapshot, taken again when the epoch moves.
    std::uint64_t epoch = 1;
    std::size_t epoch_length = sizeof epoch;
    std::size_t allocated = 0;
    std::size_t allocated_length = sizeof allocated;
    if (mallctl("epoch", &epoch, &epoch_length, &epoch, epoch_length) == 0 &&
        mallctl("stats.allocated", &allocated, &allocated_length, nullptr, 0) == 0) {
      return static_cast<std::int64_t>(allocated);
    }
  }
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace kelvra::app::testing
