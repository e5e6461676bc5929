#pragma once

// The random bytes of simulated trials. Every trial reads its own stream,
// made from the seed and the trial's absolute index alone, so one trial can
// be generated again without the trials before it and a run can go on from
// its end index. The stream is SHA-256 of a fixed 61-byte block message, so
// it is the same on every machine and build: no standard random engine, no
// floating point and no host byte order enter it.

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/text/sha256.h"

namespace kelvra::core {

inline constexpr std::size_t kTrialSeedBytes = 16;
inline constexpr std::size_t kTrialSeedTextLength = 32;

using TrialSeed = std::array<std::uint8_t, kTrialSeedBytes>;

// The 16 bytes of a seed written as 32 lowercase hexadecimal digits, the
// first of each pair the high half; anything else is refused.
MathOutcome<TrialSeed> read_trial_seed(std::string_view text);

// The byte stream of one trial: digest(counter 0), digest(counter 1), ...,
// each read from its first byte to its last. Lives for one trial only.
class TrialStream {
 public:
  TrialStream(const TrialSeed& seed, std::uint64_t trial_index);

  std::uint8_t next_byte();

  // Blocks hashed so far (the counter of the next block).
  std::uint64_t counter() const { return counter_; }

 private:
  std::array<std::uint8_t, kSha256DigestBytes> buffer_{};
  TrialSeed seed_;
  std::uint64_t trial_index_;
  std::uint64_t counter_ = 0;
  std::size_t position_ = kSha256DigestBytes;
};

// An integer drawn exactly uniformly from [0, bound), bound >= 1, by
// rejection: each attempt reads just enough bytes for bound - 1, charges its
// byte count plus one to the integer-operation counter and runs the shared
// budget check. A bound of 1 reads and charges nothing.
MathOutcome<mpz_class> draw_below(TrialStream& stream, const mpz_class& bound, ComputationBudget& budget);

}  // namespace kelvra::core
