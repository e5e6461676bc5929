/*
 * Checks the trial streams and draws against recorded fixtures, against a plain big-integer
 * reference loop and at the edges of the budget. Besides the drawn values, the tests fix the
 * number of blocks hashed and the units charged, since both are part of what a repeated run must
 * reproduce. Where a test needs the raw bytes behind a draw, it opens a second stream with the
 * same seed and index and reads that one instead.
 */
#include "core/probability/trial_stream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/probability/testing/trial_fixtures.h"
#include "core/text/hex.h"

namespace kelvra::core::trial_stream_test {
namespace {

// An empty text gives no parts, and a separator at the very end adds no empty part; two separators
// in a row do give an empty part between them.
std::vector<std::string> trial_stream_split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// A refused seed text records a failure that names the text, then the test goes on with a default
// seed rather than reading an empty outcome.
TrialSeed seed_of(const std::string& text) {
  auto seed = read_trial_seed(text);
  EXPECT_TRUE(seed) << text;
  return seed.value_or(TrialSeed{});
}

// The streams and draws of a script that hashes with Python's hashlib.
TEST(TrialStream, MatchesTheIndependentFixtureByteForByte) {
  std::size_t streams = 0;
  std::size_t draws = 0;
  for (const std::string& line : kelvra::test_support::probability_fixture_lines("probability/trial_streams.txt")) {
    const std::vector<std::string> fields = trial_stream_split(line, ' ');
    // Every line that is used has a kind, a seed, an index and either the expected bytes in hex or
    // the list of bounds.
    ASSERT_GE(fields.size(), 4u) << line;
    if (fields[0] == "trials") continue;  // whole runs, read by the run tests
    TrialStream stream(seed_of(fields[1]), std::stoull(fields[2]));
    if (fields[0] == "stream") {
      std::vector<std::uint8_t> bytes(fields[3].size() / 2);
      for (std::uint8_t& b : bytes) b = stream.next_byte();
      std::string hex;
      hex_text_of_bytes(bytes, hex);
      EXPECT_EQ(hex, fields[3]) << line;
      ++streams;
      continue;
    }
    // A draw line goes on with the joined results, the blocks hashed and the units charged.
    ASSERT_EQ(fields.size(), 7u) << line;
    // One budget and one stream serve all bounds of a line, so the last two fields are totals and
    // a draw that reads a byte too many shifts the results after it.
    ComputationBudget budget = start_computation_budget();
    std::vector<std::string> results;
    for (const std::string& bound : trial_stream_split(fields[3], ',')) {
      auto drawn = draw_below(stream, mpz_class(bound), budget);
      ASSERT_TRUE(drawn) << drawn.error();
      results.push_back(drawn->get_str());
    }
    std::string joined;
    for (const std::string& r : results) joined += (joined.empty() ? "" : ",") + r;
    EXPECT_EQ(joined, fields[4]) << line;
    EXPECT_EQ(stream.counter(), std::stoull(fields[5])) << line;
    EXPECT_EQ(budget.integer_operations, std::stoull(fields[6])) << line;
    ++draws;
  }
  // Exact counts keep the test from passing on a fixture file that is empty or cut short.
  EXPECT_EQ(streams, 8u);
  EXPECT_EQ(draws, 48u);
}

TEST(TrialStream, BoundOneReadsAndChargesNothing) {
  const TrialSeed seed = seed_of("000102030405060708090a0b0c0d0e0f");
  TrialStream stream(seed, 7);
  ComputationBudget budget = start_computation_budget();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(draw_below(stream, mpz_class(1), budget), mpz_class(0));
  EXPECT_EQ(stream.counter(), 0u);
  EXPECT_EQ(budget.integer_operations, 0u);
  // The next draw takes the first byte of the first digest.
  TrialStream fresh(seed, 7);
  // Bound 256 has the largest result 255, which fills one byte with no bits to clear, so the first
  // attempt is always accepted and costs 1 + 1 units.
  EXPECT_EQ(draw_below(stream, mpz_class(256), budget), mpz_class(fresh.next_byte()));
  EXPECT_EQ(budget.integer_operations, 2u);
}

// A 512-bit bound costs 65 units per attempt; the counter crossing a million
// fails the draw with the integer sentence and keeps its raised value.
TEST(TrialStream, EachAttemptChargesItsBytesPlusOne) {
  const TrialSeed seed = seed_of("000102030405060708090a0b0c0d0e0f");
  TrialStream stream(seed, 0);
  ComputationBudget budget = start_computation_budget();
  // bound - 1 is 512 one bits, so 64 whole bytes are read and no candidate can be too large:
  // exactly one attempt per draw.
  const mpz_class full = mpz_class(1) << 512;
  ASSERT_TRUE(draw_below(stream, full, budget));
  EXPECT_EQ(budget.integer_operations, 65u);

  // The next draw lands exactly on the limit and still succeeds; the one after it is the first to
  // go over.
  budget.integer_operations = kBudgetIntegerOperationLimit - 65;
  ASSERT_TRUE(draw_below(stream, full, budget));
  const auto over = draw_below(stream, full, budget);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), (MathError{"computation_limit", "Integer calculation reached one million operations."}));
  EXPECT_EQ(budget.integer_operations, kBudgetIntegerOperationLimit + 65);
  // Two units are refused as well, because the counter stays above the limit after the failed
  // draw.
  EXPECT_FALSE(draw_below(stream, mpz_class(2), budget));

  ComputationBudget canceled = start_computation_budget();
  // The counter is still at zero here, so only the flag can stop this draw.
  canceled.cancel_flag->store(true);
  const auto stopped = draw_below(stream, mpz_class(2), canceled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, "canceled");
}

// Bounds about the width of a machine word: each attempt takes the bound's
// bytes first byte highest, its unused high bits cleared, until one is
// below the bound.
TEST(TrialStream, BoundsAboutAMachineWordReadTheirBytesInOrder) {
  const TrialSeed seed = seed_of("000102030405060708090a0b0c0d0e0f");
  const mpz_class word = mpz_class(1) << 64;
  // With a 64-bit unsigned long, 2^64 - 1, 2^63 + 5 and 2^41 + 3 take the one-word path, while
  // 2^64 and 2^64 + 1 take the byte vector. 2^64 + 1 needs 65 bits, so nine bytes with one bit
  // kept in the first; 2^41 + 3 needs 42 bits, so six bytes with two bits kept. 2^63 + 5 rejects
  // almost half of its candidates, which makes repeated attempts likely.
  for (const mpz_class& bound : {mpz_class(word - 1), word, mpz_class(word + 1), mpz_class((mpz_class(1) << 63) + 5),
                                 mpz_class((mpz_class(1) << 41) + 3)}) {
    const mpz_class top = bound - 1;
    const std::size_t bits = mpz_sizeinbase(top.get_mpz_t(), 2);
    TrialStream read(seed, 3);
    mpz_class expected;
    std::uint64_t attempts = 0;
    // The reference builds its candidate by multiplying and adding in big integers, with neither
    // the word shift nor the import that draw_below uses.
    do {
      ++attempts;
      expected = 0;
      for (std::size_t i = 0; i < (bits + 7) / 8; ++i) {
        unsigned byte = read.next_byte();
        if (i == 0 && bits % 8 != 0) byte &= (1u << (bits % 8)) - 1;
        expected = expected * 256 + byte;
      }
    } while (expected >= bound);
    TrialStream stream(seed, 3);
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(draw_below(stream, bound, budget).value(), expected) << bound.get_str();
    EXPECT_EQ(budget.integer_operations, attempts * ((bits + 7) / 8 + 1)) << bound.get_str();
  }
}

TEST(TrialStream, SeedTextIsThirtyTwoLowercaseHexDigits) {
  const auto seed = read_trial_seed("00ff10a0b1c2d3e4f5968778695a4b3c");
  ASSERT_TRUE(seed);
  EXPECT_EQ((*seed)[0], 0x00);
  EXPECT_EQ((*seed)[1], 0xff);
  EXPECT_EQ((*seed)[2], 0x10);
  EXPECT_EQ((*seed)[15], 0x3c);
  const MathError refused{"invalid_probability", "Use 32 lowercase hexadecimal seed digits."};
  // The first three texts fail on length alone; the last four have 32 characters and must be
  // refused by their digits, a blank or a sign included.
  for (const std::string_view text :
       {"", "00ff10a0b1c2d3e4f5968778695a4b3", "00ff10a0b1c2d3e4f5968778695a4b3c0", "00FF10a0b1c2d3e4f5968778695a4b3c",
        "00ff10a0b1c2d3e4f5968778695a4b3g", " 0ff10a0b1c2d3e4f5968778695a4b3c", "-0ff10a0b1c2d3e4f5968778695a4b3c"}) {
    const auto read = read_trial_seed(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), refused) << text;
  }
}

}  // namespace
}  // namespace kelvra::core::trial_stream_test
