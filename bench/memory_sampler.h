#pragma once

// How far a benchmark's resident memory rises while it runs.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

namespace kelvra::app::bench {

// The resident memory, sampled every few milliseconds while a benchmark
// runs; answers the highest rise above the first sample.
class MemorySampler {
 public:
  MemorySampler() : start_(resident_bytes()), peak_(start_), thread_([this] { sample(); }) {}
  ~MemorySampler() { stop(); }
  double growth_mib() {
    stop();
    return static_cast<double>(std::max<std::int64_t>(0, peak_ - start_)) / (1024.0 * 1024.0);
  }

 private:
  static std::int64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    std::int64_t resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
  }
  void sample() {
    while (!done_) {
      peak_ = std::max(peak_.load(), resident_bytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::int64_t start_;
  std::atomic<std::int64_t> peak_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace kelvra::app::bench
