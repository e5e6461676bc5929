/*
 * Checks trial division by comparing whole records as text and by reading the budget's counters
 * after each search. The helpers build the expected JSON for the prime, composite and unresolved
 * outcomes, with keys in sorted order to match the printed form. Budgets start from a clock that
 * does not move, so the results depend on counted trials and not on elapsed time.
 */
#include "core/integers/primality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/testing/integer_operations.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::primality_test {
namespace {

// A clock that stands still: each search meets its own counters' limits,
// however long a busy machine takes to reach them.
const test_support::ManualBudgetClock kStillClock;

using test_support::integer_outcome_text;

std::string primality_text(const mpz_class& n, ComputationBudget& budget) {
  return integer_outcome_text(integers_primality(n, budget));
}

// The bound is the first candidate whose square exceeds n, not the last one tried.
std::string prime_record(const std::string& n, const std::string& excluded_below) {
  return R"({"certificate":{"complete":true,"excludedBelow":")" + excluded_below +
         R"(","rule":"trial-division-v1"},"classification":"prime","input":")" + n +
         R"(","kind":"primality","status":"exact"})";
}

std::string composite_record(const std::string& n, const std::string& d, const std::string& q) {
  return R"({"certificate":{"factor":")" + d + R"(","quotient":")" + q +
         R"(","rule":"proper-factor-v1"},"classification":"composite","divisor":")" + d + R"(","input":")" + n +
         R"(","kind":"primality","status":"exact"})";
}

// Differs from a proved prime in three places: complete is false, the classification is unresolved
// and the status is partial.
std::string unresolved_record(const std::string& n, const std::string& excluded_below) {
  return R"({"certificate":{"complete":false,"excludedBelow":")" + excluded_below +
         R"(","rule":"trial-division-v1"},"classification":"unresolved","input":")" + n +
         R"(","kind":"primality","status":"partial"})";
}

TEST(IntegersPrimality, ClassificationsAndCertificates) {
  // The last column is the number of trials. 97 is tried with 2, 3, 5, 7 and 9, then 11 * 11 = 121
  // ends the search, giving five trials and the bound 11. 91 stops at its fourth trial, where 7
  // divides it.
  const std::vector<std::tuple<int, std::string, std::uint64_t>> cases = {
      {2, prime_record("2", "2"), 0},
      {3, prime_record("3", "2"), 0},
      {4, composite_record("4", "2", "2"), 1},
      {9, composite_record("9", "3", "3"), 2},
      {97, prime_record("97", "11"), 5},
      {91, composite_record("91", "7", "13"), 4},
  };
  for (const auto& [n, expected, trials] : cases) {
    ComputationBudget budget = start_computation_budget(kStillClock);
    EXPECT_EQ(primality_text(n, budget), expected) << n;
    EXPECT_EQ(budget.candidates, trials) << n;
    // Each trial is charged three integer operations, and the square test adds none.
    EXPECT_EQ(budget.integer_operations, 3 * trials) << n;
  }
  ComputationBudget budget = start_computation_budget(kStillClock);
  for (const int n : {1, 0, -7}) {
    EXPECT_EQ(primality_text(n, budget),
              R"({"classification":"neither","detail":"Primality is defined here for positive integers at least two.",)"
              R"("input":")" + std::to_string(n) + R"(","kind":"primality","status":"exact"})");
  }
}

TEST(IntegersPrimality, TheSharedCandidatesBoundTheSearch) {
  // The largest prime below 4·10^10 is proved by its 100,000th trial; the
  // square test after it costs nothing.
  ComputationBudget budget = start_computation_budget(kStillClock);
  // Trial 100,000 divides by 199,999. The next candidate, 200,001, has a square above n, so the
  // proof finishes just as the allowance is used up.
  EXPECT_EQ(primality_text(mpz_class("39999999979"), budget), prime_record("39999999979", "200001"));
  EXPECT_EQ(budget.candidates, kBudgetCandidateLimit);
  // The same budget has no trials left.
  EXPECT_EQ(primality_text(4, budget), unresolved_record("4", "2"));
  // Still proved on the spent budget, because 2 * 2 exceeds 3 before a trial is requested; 4 above
  // needed one.
  EXPECT_EQ(primality_text(3, budget), prime_record("3", "2"));
  ComputationBudget fresh = start_computation_budget(kStillClock);
  // The square of 200,001 is 40,000,400,001, which is below this number, so one more trial would
  // be needed and the search ends unresolved.
  const mpz_class past = mpz_class("40000400039");  // prime, above 200,001^2
  EXPECT_EQ(primality_text(past, fresh), unresolved_record(past.get_str(), "200001"));
  EXPECT_EQ(fresh.candidates, kBudgetCandidateLimit);
  ComputationBudget canceled = start_computation_budget(kStillClock);
  canceled.cancel_flag->store(true);
  // The cancel flag is met when a trial is charged, so the number must be one that needs a trial.
  EXPECT_EQ(primality_text(97, canceled), "canceled: The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::core::primality_test
