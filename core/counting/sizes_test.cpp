/*
 * Runs the counting functions over tables of draws, multisets, products, unions and filtered
 * nodes, and compares most results as text. Small builders make the resolved arrangements, and a
 * value or an error folds into one string, so a table row can expect either. Reference values are
 * small enough to count by hand, come from GMP, or come from plain stepwise loops, one of which
 * also reproduces the charge. The calls add to the budget they are given, so the table loops start
 * a new one per case. The allowance tests preset its counters instead of doing the work that would
 * use them up.
 */
#include "core/counting/sizes.h"

#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kelvra::core::counting_sizes_test {
namespace {

std::string error_text(const MathError& error) { return error.code + ": " + error.message; }

// T needs get_str(), as mpz_class has. An expected number and an expected "code: message" can then
// share one column, and an unexpected error shows its text in the failed comparison.
template <class T>
std::string outcome_text(const MathOutcome<T>& outcome) {
  return outcome ? outcome->get_str() : error_text(outcome.error());
}

// The flags go in as ordered, then repetition, both plain bools, so a swapped pair still compiles.
// std::get throws if the builder returns another kind of node.
ResolvedArrangement draw_of(std::uint64_t n, std::uint64_t k, bool ordered, bool repetition) {
  return std::get<resolved_choice::Arrangement>(test_support::counting_indexed_draw("a", n, k, ordered, repetition))
      .arrangement;
}

// Entry i is the number of copies of type i. For {2, 1, 1} the count is C(2, 2) * C(3, 1) * C(4,
// 1) = 1 * 3 * 4 = 12.
ResolvedArrangement multiset_of(std::vector<std::uint64_t> copies) {
  return std::get<resolved_choice::Arrangement>(test_support::counting_multiset("m", std::move(copies))).arrangement;
}

ResolvedChoice node(ResolvedArrangement arrangement) { return resolved_choice::Arrangement{"a", std::move(arrangement)}; }

// 2^4096 lies above every uncapped size expected here, so passing it as the cap means "do not
// clamp". It is also above the 2^256 and 2^512 caps.
const mpz_class kHuge = mpz_class(1) << 4'096;

std::string power_text(unsigned long base, unsigned long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), base, exponent);
  return power.get_str();
}

std::string binomial_text(unsigned long n, unsigned long k) {
  mpz_class binomial;
  mpz_bin_uiui(binomial.get_mpz_t(), n, k);
  return binomial.get_str();
}

// Covers each branch of the size calculation except the constrained one. The empty draw from an
// empty pool gives 1 because a remaining length of zero is tested before an empty pool; drawing
// one value from that pool gives 0.
TEST(CountingChoiceSize, ArrangementsProductsAndUnions) {
  const ResolvedChoice four = node(draw_of(4, 1, true, false));
  // Six distinct values cannot come from five, so this node has no outcomes. It turns a product
  // into 0 and adds nothing to a union.
  const ResolvedChoice none = node(draw_of(5, 6, true, false));
  // For 5^3 = 125, cap 10 is settled from bit lengths without building the power: 10 has 4 bits, 5
  // counts for 2, and an exponent of 3 is enough. Caps 125 and 126 build the power, and a size
  // equal to its cap comes back unchanged. The union 4 + 4 at cap 6 is clamped after the second
  // addition.
  const std::vector<std::tuple<std::string, ResolvedChoice, mpz_class, std::string>> cases = {
      {"empty draw from an empty pool", node(draw_of(0, 0, false, false)), kHuge, "1"},
      {"one from an empty pool", node(draw_of(0, 1, true, true)), kHuge, "0"},
      {"ordered 3 of 5", node(draw_of(5, 3, true, false)), kHuge, "60"},
      {"ordered 3 of 5 with repetition", node(draw_of(5, 3, true, true)), kHuge, "125"},
      {"unordered 3 of 5", node(draw_of(5, 3, false, false)), kHuge, "10"},
      {"unordered 3 of 5 with repetition", node(draw_of(5, 3, false, true)), kHuge, "35"},
      {"ordered 6 of 5", none, kHuge, "0"},
      {"unordered 6 of 5", node(draw_of(5, 6, false, false)), kHuge, "0"},
      {"multiset 2, 1, 1", node(multiset_of({2, 1, 1})), kHuge, "12"},
      {"multiset 0, 0", node(multiset_of({0, 0})), kHuge, "1"},
      {"cap 10", node(draw_of(5, 3, true, true)), mpz_class(10), "10"},
      {"cap above the size", node(draw_of(5, 3, true, true)), mpz_class(126), "125"},
      {"cap at the size", node(draw_of(5, 3, true, true)), mpz_class(125), "125"},
      {"3^128", node(draw_of(3, 128, true, true)), kHuge, power_text(3, 128)},
      {"ordered 128 of a million at the count cap", node(draw_of(1'000'000, 128, true, false)), counting_count_cap(),
       counting_count_cap().get_str()},
      {"unordered 64 of a million", node(draw_of(1'000'000, 64, false, false)), kHuge,
       binomial_text(1'000'000, 64)},
      {"product 4 x 0", resolved_choice::Product{"p", {ResolvedPart{"x", four}, ResolvedPart{"y", none}}}, kHuge, "0"},
      {"product of nothing", resolved_choice::Product{"p", {}}, kHuge, "1"},
      {"union 4 + 0", resolved_choice::TaggedUnion{"u", {ResolvedPart{"x", four}, ResolvedPart{"y", none}}}, kHuge,
       "4"},
      {"union 4 + 4 at cap 6",
       resolved_choice::TaggedUnion{"u", {ResolvedPart{"x", four}, ResolvedPart{"y", four}}}, mpz_class(6), "6"},
      {"union of nothing", resolved_choice::TaggedUnion{"u", {}}, kHuge, "0"},
  };
  for (const auto& [name, choice, cap, expected] : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(outcome_text(counting_choice_size(choice, cap, budget)), expected) << name;
  }
}

// A constrained node returns what its scan matched without clamping, so a cap of 1 still gives 2.
// An incomplete scan becomes an error, never a smaller count.
TEST(CountingChoiceSize, AConstrainedNodeIsCountedByItsWholeScan) {
  // Ordered pairs of 0, 1, 2 that begin with 0: (0, 1) and (0, 2).
  const ResolvedChoice filtered = test_support::counting_constrained(
      "c", node(draw_of(3, 2, true, false)), resolved_predicate::PositionIs{0, 0});
  // The base has 1,000 * 999 = 999,000 pairs, far more than the ten candidates left in the case
  // that runs out. The small node has only 3 * 2 = 6.
  const ResolvedChoice wide = test_support::counting_constrained(
      "c", node(draw_of(1'000, 2, true, false)), resolved_predicate::PositionIs{0, 0});
  const std::string kPartial = "computation_limit: The filtered space has only a partial count.";
  struct Case {
    std::string name;
    ResolvedChoice choice;
    mpz_class cap;
    std::uint64_t candidates_used;
    // Set before the call, so the scan cannot complete. The expected text is the partial-count
    // error, not the "canceled" one, because the size code looks only at whether the scan
    // completed.
    bool canceled;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"complete", filtered, kHuge, 0, false, "2"},
      {"the cap does not apply", filtered, mpz_class(1), 0, false, "2"},
      {"in a product", resolved_choice::Product{"p", {ResolvedPart{"x", filtered}, ResolvedPart{"y", filtered}}},
       kHuge, 0, false, "4"},
      {"the candidates run out", wide, kHuge, kBudgetCandidateLimit - 10, false, kPartial},
      {"canceled", filtered, kHuge, 0, true, kPartial},
  };
  for (const Case& test : cases) {
    ComputationBudget budget = start_computation_budget();
    // Presetting the counter puts the scan close to its limit without walking the candidates that
    // would normally lead there.
    budget.candidates = test.candidates_used;
    budget.cancel_flag->store(test.canceled);
    EXPECT_EQ(outcome_text(counting_choice_size(test.choice, test.cap, budget)), test.expected) << test.name;
  }
}

// Separates prefixes that break the canonical order or the supply of values from valid ones that
// merely have nothing left to continue with.
TEST(CountingCountCompletions, PrefixesThatCannotBeginAnOutcomeHaveNone) {
  struct Case {
    std::string name;
    ResolvedArrangement arrangement;
    std::vector<std::uint64_t> prefix;
    // Kept apart from the count because a valid prefix can have zero completions: after 1, 4 in an
    // unordered draw from five values, the next value would have to be at least 5.
    bool valid;
    std::string completions;
  };
  // After 1, 1 with repetition the next value may be 1 to 4, hence 4 completions; after 1, 3
  // without repetition only 4 remains, hence 1. Multiset prefix 0, 2 leaves copies {1, 1, 0},
  // which gives C(1, 1) * C(2, 1) * C(2, 0) = 2.
  const std::vector<Case> cases = {
      {"unordered descending", draw_of(5, 3, false, false), {3, 1}, false, "0"},
      {"unordered repeated without repetition", draw_of(5, 3, false, false), {1, 1}, false, "0"},
      {"unordered repeated with repetition", draw_of(5, 3, false, true), {1, 1}, true, "4"},
      {"unordered after 1, 3", draw_of(5, 3, false, false), {1, 3}, true, "1"},
      {"unordered with no room left", draw_of(5, 3, false, false), {1, 4}, true, "0"},
      {"ordered repeated", draw_of(5, 3, true, false), {2, 2}, false, "0"},
      {"ordered repeated apart", draw_of(5, 3, true, false), {2, 0, 2}, false, "0"},
      {"ordered distinct", draw_of(5, 3, true, false), {4, 0}, true, "3"},
      {"ordered with repetition", draw_of(5, 3, true, true), {2, 2}, true, "5"},
      {"a value past the pool", draw_of(5, 3, true, true), {5}, false, "0"},
      {"longer than the draw", draw_of(5, 1, true, true), {0, 0}, false, "0"},
      {"complete", draw_of(5, 2, true, false), {0, 1}, true, "1"},
      {"multiset within its copies", multiset_of({2, 1, 1}), {0, 2}, true, "2"},
      {"multiset past its copies", multiset_of({2, 1, 1}), {1, 1}, false, "0"},
      {"multiset unknown type", multiset_of({2, 1, 1}), {3}, false, "0"},
  };
  for (const Case& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(counting_prefix_is_valid(test.arrangement, test.prefix), test.valid) << test.name;
    EXPECT_EQ(outcome_text(counting_count_completions(test.arrangement, test.prefix, kHuge, budget)),
              test.completions)
        << test.name;
  }
}

// The binomial loop as written: two operations per step, the value checked
// against the cap after each step.
std::pair<mpz_class, std::uint64_t> reference_binomial(std::uint64_t n, std::uint64_t k, const mpz_class& cap) {
  if (n < k) return {0, 0};
  // C(n, k) = C(n, n - k), so the shorter product is used. With k = 0 or k = n there are no steps:
  // the value is 1 and the charge 0.
  const std::uint64_t j = std::min(k, n - k);
  mpz_class value = 1;
  for (std::uint64_t i = 1; i <= j; ++i) {
    // The division is exact because the value before step i is C(n - j + i - 1, i - 1). For C(10,
    // 3) the values are 8, 8 * 9 / 2 = 36 and 36 * 10 / 3 = 120. Multiplying must come first: 9 /
    // 2 would be cut to 4.
    value = value * (n - j + i) / i;
    // The step that reaches the cap is charged too. For C(10, 3) at cap 45, 36 passes and 120
    // stops at step 3, so the charge is 6.
    if (value >= cap) return {cap, 2 * i};
  }
  return {value, 2 * j};
}

// Ordered draws without repetition count the falling product
// n (n - 1) ... (n - k + 1), capped: it agrees with the product taken
// step by step in GMP across 64 bits and caps on either side of 2^64.
TEST(CountingCountCompletions, OrderedDrawsAreTheCappedFallingProduct) {
  const mpz_class word = mpz_class(1) << 64;
  // The caps include 20! and 20! + 1, so the full draw of 20 lands exactly on one cap and just
  // below the next. 2^64 - 1 is the largest cap that still fits a 64-bit word.
  const mpz_class caps[] = {1, 2, 6, 720, mpz_class("2432902008176640000"), mpz_class("2432902008176640001"),
                            word - 1, word, word + 1, counting_count_cap(), kHuge};
  // 20! fits in 64 bits and 21! does not. From 2^32 values, two factors give 2^64 - 2^32, which
  // still fits, and the third forces the move to a big integer.
  const std::uint64_t pools[] = {1, 2, 5, 20, 21, 30, 1'000'000, 4'294'967'296};
  for (const std::uint64_t n : pools) {
    for (const std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{13},
                                  std::uint64_t{20}, std::uint64_t{21}, std::uint64_t{40}}) {
      // A draw longer than its pool counts 0 before a product is formed, and n - step would wrap
      // around once step passed n.
      if (k > n || k > 64) continue;
      for (const mpz_class& cap : caps) {
        mpz_class expected = 1;
        for (std::uint64_t step = 0; step < k; ++step) {
          expected *= mpz_class(std::to_string(n - step));
          // Stopping early is sound because the remaining factors are at least 1, so the product
          // cannot fall below the cap again.
          if (expected >= cap) {
            expected = cap;
            break;
          }
        }
        ComputationBudget budget = start_computation_budget();
        EXPECT_EQ(outcome_text(counting_count_completions(draw_of(n, k, true, false), {}, cap, budget)),
                  expected.get_str())
            << n << " draw " << k << " cap " << cap.get_str();
      }
    }
  }
}

// The function may take one library call or loop step by step, and both must give the same value
// and charge. C(300, 150) loops at the 2^256 cap, which it passes, and uses the library call at
// the huge cap. C(60, 30) is tried with a cap equal to it and one above it.
TEST(CountingBinomialCapped, ValuesAndChargesFollowTheStepwiseProduct) {
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, mpz_class>> cases = {
      {5, 7, kHuge},
      {10, 0, kHuge},
      {10, 10, kHuge},
      {10, 3, kHuge},
      {10, 7, kHuge},
      {10, 3, mpz_class(120)},
      {10, 3, mpz_class(121)},
      {10, 3, mpz_class(45)},
      {1'000'000, 64, counting_count_cap()},
      {1'000'000, 64, counting_window_cap()},
      {1'000'000, 20, counting_window_cap()},
      {1'000'000, 999'990, mpz_class(1) << 200},
      {300, 150, counting_count_cap()},
      {300, 150, kHuge},
      {60, 30, mpz_class("118264581564861424")},
      {60, 30, mpz_class("118264581564861425")},
  };
  for (const auto& [n, k, cap] : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto [value, charge] = reference_binomial(n, k, cap);
    const auto computed = counting_binomial_capped(n, k, cap, budget);
    ASSERT_TRUE(computed) << error_text(computed.error());
    EXPECT_EQ(*computed, value) << n << " " << k;
    EXPECT_EQ(budget.integer_operations, charge) << n << " " << k;
  }
}

// Checks where the counter stops as well as the error, since later calls on the same budget see
// that counter.
TEST(CountingBinomialCapped, TheAllowanceRunsOutAtTheStepThatPassesIt) {
  ComputationBudget budget = start_computation_budget();
  // Five operations pay for two steps of two, fewer than the three C(10, 3) needs, so the product
  // is cut short and the third step is charged to trigger the error.
  budget.integer_operations = kBudgetIntegerOperationLimit - 5;
  const auto failed = counting_binomial_capped(10, 3, kHuge, budget);
  ASSERT_FALSE(failed);
  EXPECT_EQ(error_text(failed.error()), "computation_limit: Integer calculation reached one million operations.");
  // Steps of two from 999,995: the third lands on 1,000,001.
  EXPECT_EQ(budget.integer_operations, kBudgetIntegerOperationLimit + 1);

  ComputationBudget exact = start_computation_budget();
  // Six operations cover the three steps exactly. Landing on the limit is accepted; only passing
  // it fails.
  exact.integer_operations = kBudgetIntegerOperationLimit - 6;
  EXPECT_EQ(counting_binomial_capped(10, 3, kHuge, exact), mpz_class(120));
  EXPECT_EQ(exact.integer_operations, kBudgetIntegerOperationLimit);

  ComputationBudget sizes = start_computation_budget();
  sizes.integer_operations = kBudgetIntegerOperationLimit - 3;
  // One for the count, then three multiplications.
  EXPECT_EQ(error_text(counting_choice_size(node(draw_of(5, 3, true, true)), kHuge, sizes).error()),
            "computation_limit: Integer calculation reached one million operations.");
  EXPECT_EQ(sizes.integer_operations, kBudgetIntegerOperationLimit + 1);

  ComputationBudget canceled = start_computation_budget();
  // An arrangement reports cancellation itself, from the first operation it charges, unlike a
  // constrained node, which reports a partial count.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(error_text(counting_choice_size(node(draw_of(5, 3, false, false)), kHuge, canceled).error()),
            "canceled: The calculation was canceled.");
}

// The three multiplications share one budget on purpose, so the counter shows one operation each,
// whether or not the cap cut the product.
TEST(CountingMultiplyCapped, OneOperationAndTheCap) {
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(counting_multiply_capped(6, 7, 100, budget), mpz_class(42));
  EXPECT_EQ(counting_multiply_capped(6, 7, 42, budget), mpz_class(42));
  EXPECT_EQ(counting_multiply_capped(6, 7, 41, budget), mpz_class(41));
  EXPECT_EQ(budget.integer_operations, 3u);
  EXPECT_EQ(counting_apply_cap(mpz_class(5), mpz_class(3)), mpz_class(3));
  EXPECT_EQ(counting_apply_cap(mpz_class(2), mpz_class(3)), mpz_class(2));
  EXPECT_EQ(counting_count_cap(), mpz_class(1) << 256);
  EXPECT_EQ(counting_window_cap(), mpz_class(1) << 512);
}

// Each window is a difference of two binomials. For pairs from five values with the smallest in
// 1..2, that is C(4, 2) - C(2, 2) = 6 - 1 = 5. With repetition, three values and k = 2 give a top
// of 4, so the full window is C(4, 2) - C(1, 2) = 6 - 0.
TEST(CountingSubsetWindowCount, CombinationsStartingInsideTheWindow) {
  // The last two rows fail although each window holds a single starting value, because the limit
  // applies to the binomials before they are subtracted. A clamped binomial would make the
  // difference meaningless. In the last row the first one is C(1127, 128), already above 2^512.
  const std::vector<std::tuple<std::uint64_t, bool, std::uint64_t, std::uint64_t, std::uint64_t, std::string>> cases = {
      {5, false, 2, 0, 1, "4"},
      {5, false, 2, 0, 5, "10"},
      {5, false, 2, 1, 3, "5"},
      {5, false, 2, 3, 3, "0"},
      {5, false, 2, 4, 2, "0"},
      {3, true, 2, 0, 1, "3"},
      {3, true, 2, 0, 3, "6"},
      {3, true, 2, 2, 3, "1"},
      // Those starting with 44: the other 19 from the values above it.
      {1'000'000, false, 20, 44, 45, binomial_text(1'000'000 - 45, 19)},
      {1'000'000, false, 128, 0, 1,
       "computation_limit: This subset window exceeds the ranking scratch bound."},
      {1'000'000, true, 128, 999'000, 999'001,
       "computation_limit: This subset window exceeds the ranking scratch bound."},
  };
  for (const auto& [n, repetition, k, from, to, expected] : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto window = counting_subset_window_count(n, repetition, k, from, to, budget);
    EXPECT_EQ(outcome_text(window), expected) << n << " " << k << " " << from << " " << to;
    // An empty or reversed window returns 0 before a binomial is started, so nothing may be
    // charged.
    if (from >= to) {
      EXPECT_EQ(budget.integer_operations, 0u);
    }
  }
}

}  // namespace
}  // namespace kelvra::core::counting_sizes_test
