/*
 * Turns a seed text into bytes and draws reproducible big integers from them. The stream hashes
 * one block at a time, when its buffer runs out, and a draw pulls its bytes from there after
 * charging the budget. The stream keeps its place between draws, so a result depends on the draws
 * before it as well as on the seed and index. Changing the message layout, the byte order or the
 * bytes read per attempt changes what an existing seed gives.
 */
#include "core/probability/trial_stream.h"

#include <gmp.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/hex.h"

namespace kelvra::core {

namespace {

// The 28 characters of the version tag and the zero byte that ends it: a
// later sampler with another tag reads unrelated streams.
constexpr std::string_view kTrialDomainText{"kelvra-probability-trials-v1\0", 29};
// 29 tag bytes, 16 seed bytes, 8 index bytes and 8 counter bytes; next_byte fills the array to its
// end, so a field of another length must change this sum.
constexpr std::size_t kTrialBlockMessageBytes = 61;

// Fills out[7] first with the lowest byte and works down, so 258 ends as six zero bytes, 1, 2 on
// any host. `out` must have room for 8 bytes.
void trial_stream_put_big_endian(std::uint64_t value, std::uint8_t* out) {
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

MathError trial_seed_error() {
  return math_error_with_code("invalid_probability", "Use 32 lowercase hexadecimal seed digits.");
}

// Lowercase only: one seed has one text.
int trial_seed_digit(char c) { return c >= 'A' && c <= 'F' ? -1 : hex_digit_value(static_cast<unsigned char>(c)); }

}  // namespace

MathOutcome<TrialSeed> read_trial_seed(std::string_view text) {
  // The length comes first because the last round of the loop reads text[31].
  if (text.size() != kTrialSeedTextLength) return std::unexpected(trial_seed_error());
  TrialSeed seed{};
  for (std::size_t i = 0; i < kTrialSeedBytes; ++i) {
    const int high = trial_seed_digit(text[2 * i]);
    const int low = trial_seed_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::unexpected(trial_seed_error());
    seed[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return seed;
}

TrialStream::TrialStream(const TrialSeed& seed, std::uint64_t trial_index) : seed_(seed), trial_index_(trial_index) {}

std::uint8_t TrialStream::next_byte() {
  // A new stream starts with its position at the digest length, so the first call hashes block 0
  // and an unread stream costs no hash.
  if (position_ == kSha256DigestBytes) {
    std::array<std::uint8_t, kTrialBlockMessageBytes> message{};
    std::size_t at = 0;
    for (const char c : kTrialDomainText) message[at++] = static_cast<std::uint8_t>(c);
    for (const std::uint8_t b : seed_) message[at++] = b;
    trial_stream_put_big_endian(trial_index_, message.data() + at);
    trial_stream_put_big_endian(counter_, message.data() + at + 8);
    buffer_ = sha256_digest(message);
    ++counter_;
    position_ = 0;
  }
  return buffer_[position_++];
}

MathOutcome<mpz_class> draw_below(TrialStream& stream, const mpz_class& bound, ComputationBudget& budget) {
  if (bound < 1) broken_invariant("draw_below", "a bound below 1");
  if (bound == 1) return mpz_class(0);
  const mpz_class top = bound - 1;
  // Sized from bound - 1, the largest result: bound 256 needs 8 bits and one byte, bound 257 needs
  // 9 bits, so two bytes with one bit kept in the first. The top kept bit of bound - 1 is set, so
  // more than half of the possible candidates are accepted.
  const std::size_t bits = mpz_sizeinbase(top.get_mpz_t(), 2);
  const std::size_t bytes = (bits + 7) / 8;
  const unsigned kept_high_bits = static_cast<unsigned>(bits % 8);
  if (mpz_fits_ulong_p(bound.get_mpz_t()) != 0) {
    // The same bytes and the same attempts as below, in one machine word:
    // the draws of most trials need no allocation.
    const unsigned long word_bound = mpz_get_ui(bound.get_mpz_t());
    const std::uint8_t first_byte_mask =
        kept_high_bits != 0 ? static_cast<std::uint8_t>((1u << kept_high_bits) - 1) : std::uint8_t{0xFF};
    for (;;) {
      // Charged before the bytes are read, so a refused attempt leaves the stream where it was;
      // this check is also what ends a long run of rejections.
      if (auto counted = count_integer_operations(budget, bytes + 1); !counted) return std::unexpected(counted.error());
      unsigned long candidate = stream.next_byte() & first_byte_mask;
      for (std::size_t i = 1; i < bytes; ++i) candidate = (candidate << 8) | stream.next_byte();
      if (candidate < word_bound) return mpz_class(candidate);
    }
  }
  std::vector<std::uint8_t> candidate_bytes(bytes);
  mpz_class candidate;
  for (;;) {
    if (auto counted = count_integer_operations(budget, bytes + 1); !counted) return std::unexpected(counted.error());
    for (std::uint8_t& b : candidate_bytes) b = stream.next_byte();
    if (kept_high_bits != 0) candidate_bytes[0] &= static_cast<std::uint8_t>((1u << kept_high_bits) - 1);
    // Most significant word first, bytes as words: big-endian on any host.
    mpz_import(candidate.get_mpz_t(), bytes, 1, 1, 1, 0, candidate_bytes.data());
    // A candidate at or above the bound is dropped whole and fresh bytes are read; reducing it
    // modulo the bound would favour the small results.
    if (candidate < bound) return candidate;
  }
}

}  // namespace kelvra::core
