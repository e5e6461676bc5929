#include "core/counting/counting_arguments.h"
#include "core/counting/limits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/counting/order_groups.h"
#include "core/counting/outcome_pages.h"
#include "core/counting/testing/resolved_builders.h"
#include "core/counting/traversal.h"
#include "core/counting/tree_view.h"
#include "core/counting/unranking.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::counting_limits_test {
namespace {

using nlohmann::json;
using test_support::counting_constrained;
using test_support::counting_indexed_draw;
using test_support::counting_named_draw;

// One limit: the answer to an input exactly at it, and the refusal of an
// input one past it.
struct LimitRow {
  const char* limit;
  std::function<std::string(std::uint64_t)> run;
  std::uint64_t at;
  std::string refusal;
};

// "answered", or the refusal as "code: message".
template <class T>
std::string answered(const MathOutcome<T>& outcome) {
  return outcome ? "answered" : outcome.error().code + ": " + outcome.error().message;
}

TEST(CountingLimits, EachLimitAnswersAtItsValueAndRefusesOnePast) {
  // 10^6 outcomes of two draws from 1,000 values: room for every page.
  const ResolvedChoice wide = counting_indexed_draw("w", 1'000, 2, true, true);
  const ResolvedChoice unordered = counting_named_draw("u", 20, 3, false, false);
  // Every outcome passes, so the accepted ordinal is the base rank.
  const ResolvedChoice everything =
      counting_constrained("c", counting_indexed_draw("b", 200'000, 1, true, false),
                           resolved_predicate::Occurrences{0, "ge", 0});
  const ResolvedChoice long_draw = counting_named_draw("l", 2, kCountingOutcomeEntryLimit, true, true);
  const ResolvedChoice huge_pool = counting_indexed_draw("h", kCountingIndexedPoolSizeLimit, 1, true, false);
  // A clock that stands still: each limit is met by its own count, however
  // long a busy machine takes to reach it.
  test_support::ManualBudgetClock clock;
  const auto fresh = [&clock] { return start_computation_budget(clock); };

  const std::vector<LimitRow> rows = {
      {"outcome page rows", [&](std::uint64_t n) {
         ComputationBudget budget = fresh();
         return answered(counting_outcomes(wide, read_counting_arguments({{"count", n}}), budget));
       },
       kCountingOutcomePageRowLimit, "invalid_counting: Request at most 256 rows."},
      {"tree rows", [&](std::uint64_t n) {
         ComputationBudget budget = fresh();
         return answered(counting_tree(wide, read_counting_arguments({{"count", n}}), budget));
       },
       kCountingTreeRowLimit, "invalid_counting: Request at most 64 rows."},
      {"tree child offset", [&](std::uint64_t n) {
         ComputationBudget budget = fresh();
         return answered(counting_tree(huge_pool, read_counting_arguments({{"offset", std::to_string(n)}, {"count", 1}}), budget));
       },
       kCountingTreeOffsetLimit, "invalid_counting: Choose a child offset within the pool."},
      {"order group rows", [&](std::uint64_t n) {
         ComputationBudget budget = fresh();
         return answered(counting_order_groups(unordered, read_counting_arguments({{"count", n}}), budget));
       },
       kCountingGroupRowLimit, "invalid_counting: Request at most 64 rows."},
      {"filtered ordinal", [&](std::uint64_t n) {
         ComputationBudget budget = fresh();
         auto outcome = counting_enumerate_outcomes(everything, mpz_class(n), budget);
         // The ordinal names an outcome: the scan reached it.
         if (outcome && !*outcome) return std::string("none");
         return answered(outcome);
       },
       kCountingFilteredOrdinalLimit,
       "computation_limit: This accepted ordinal requires a larger filtered traversal."},
      {"outcome positions", [&](std::uint64_t n) {
         const auto& draw = std::get<resolved_choice::Arrangement>(long_draw).arrangement;
         const json outcome(n, json{{"memberId", "m0"}, {"poolId", "p"}});
         return answered(counting_read_outcome(draw, outcome));
       },
       kCountingOutcomeEntryLimit, "invalid_counting: An outcome has at most 128 positions."},
  };
  for (const LimitRow& row : rows) {
    EXPECT_EQ(row.run(row.at), "answered") << row.limit << " at " << row.at;
    EXPECT_EQ(row.run(row.at + 1), row.refusal) << row.limit << " past " << row.at;
  }
}

}  // namespace
}  // namespace kelvra::core::counting_limits_test
