#pragma once

// How the benches of a streamed answer time it: one answer grown to 64,000
// characters in 4,000 pieces of 16, each piece timed on its own. The student
// waits on every piece, and the last pieces rewrite the longest text, so
// besides the average piece the average of the last 100 is reported.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace kelvra::app::bench {

inline constexpr std::size_t kStreamedPieces = 4000;
inline constexpr std::size_t kStreamedPieceCharacters = 16;
inline constexpr std::size_t kStreamedLastPieces = 100;

class StreamedPieceTimes {
 public:
  // Calls `deliver` once for every piece, timing each call.
  template <typename Deliver>
  void time_pieces(const Deliver& deliver) {
    for (double& ms : piece_ms_) {
      const auto started = std::chrono::steady_clock::now();
      deliver();
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
  }

  // Counts the pieces just timed, once their iteration has been checked.
  void keep_iteration() {
    for (std::size_t i = 0; i < kStreamedPieces; ++i) {
      all_ms_ += piece_ms_[i];
      if (i >= kStreamedPieces - kStreamedLastPieces) last_ms_ += piece_ms_[i];
    }
  }

  // The averages over the kept iterations, as the counters piece_ms and
  // last_100_piece_ms.
  void report(benchmark::State& state) const {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["piece_ms"] = all_ms_ / (iterations * kStreamedPieces);
    state.counters["last_100_piece_ms"] = last_ms_ / (iterations * kStreamedLastPieces);
  }

 private:
  std::vector<double> piece_ms_ = std::vector<double>(kStreamedPieces);
  double all_ms_ = 0;
  double last_ms_ = 0;
};

}  // namespace kelvra::app::bench
