/*
 * Compares the results of the four set operations with expected LaTeX, or with the code and
 * message of a failure. Most inputs are read from short domain texts; the others are built by hand
 * where a case needs many excluded points or an end whose order cannot be decided. A fresh budget
 * is started for each table row, so rows do not use up each other's allowance.
 */
#include "core/functions/domain_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/real_domain.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::domain_sets_test {
namespace {

using namespace kelvra::core::testing;

// The LaTeX of a domain result, or "code: message" of its failure.
std::string shown(const MathOutcome<RealDomain>& outcome) {
  // Failures and domains share one string form, so a table can list both in its expected column.
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  return domain_format_latex(*outcome);
}

constexpr const char* kDomainSetsOrderFailure =
    "comparison_unavailable: The domain endpoints have no resolved exact order.";

struct MergeCase {
  const char* name;
  RealDomain domain;
  const char* expected;
};

// The rows cover the ways two neighbors can meet: equal ends with one or no closed side, overlap,
// containment, and an end that is unbounded. The row with equal lower ends puts the open interval
// first, so the closed flag must come from the second one.
TEST(DomainMergeIntervals, Cases) {
  RealDomain repeated_points = fx_read_domain("R\\{0; 0; 1; 0}");
  RealDomain repeated_periods = fx_read_domain("R\\{period(0,2); period(0,2); period(1,2)}");
  // exp(2) has no enclosure, so its order against 8 stays open.
  RealDomain unordered{{Interval{Box<FunctionExpr>(testing::fx_call("exp", testing::fx_num(2))),
                                 Box<FunctionExpr>(testing::fx_num(10)), true, true}},
                       {},
                       {}};
  // Sorting this second interval into place has to compare lower ends exp(2) and 8. The true
  // value, about 7.39, is below 8, but without a proof the merge must fail.
  unordered.intervals.push_back(fx_read_domain("[8,9]").intervals.at(0));
  const MergeCase cases[] = {
      {"closed end meets open end", fx_read_domain("[0,1)\u222A[1,2]"), "[0,2]"},
      {"two open ends stay apart", fx_read_domain("[0,1)\u222A(1,2]"), "[0,1)\\cup (1,2]"},
      {"unbounded lower end", fx_read_domain("(-inf,0]\u222A[-5,3)"), "(-\\infty,3)"},
      {"sorted by lower end", fx_read_domain("[4,5]\u222A[0,1]\u222A[2,3)"), "[0,1]\\cup [2,3)\\cup [4,5]"},
      {"equal lower ends close together", fx_read_domain("(0,1]\u222A[0,2)"), "[0,2)"},
      {"contained interval", fx_read_domain("[0,5]\u222A(1,2)"), "[0,5]"},
      {"equal upper ends close together", fx_read_domain("[0,2)\u222A[1,2]"), "[0,2]"},
      {"reaches the whole line", fx_read_domain("(-inf,1]\u222A(0,inf)"), "\\mathbb{R}"},
      {"repeated points only next to each other", repeated_points, "(-\\infty,\\infty)\\setminus\\{0,1,0\\}"},
      {"repeated periodic exclusions", repeated_periods,
       "(-\\infty,\\infty)\\setminus\\{0+n(2):n\\in\\mathbb{Z}\\}\\setminus\\{1+n(2):n\\in\\mathbb{Z}\\}"},
      {"undecided order", unordered, kDomainSetsOrderFailure},
  };
  for (const MergeCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(shown(domain_merge_intervals(test.domain, budget)), test.expected) << test.name;
  }
}

struct PairCase {
  const char* first;
  const char* second;
  const char* expected;
};

// Touching closed ends leave single points such as [1,1], while a closed end against an open one
// leaves nothing. In the row of R without 0 against [0,1] without 1, the excluded points stay
// listed although the intervals are not cut there; that is left to the split.
TEST(DomainIntersect, Cases) {
  const PairCase cases[] = {
      {"[0,2]", "(1,3)", "(1,2]"},
      {"[0,1]", "[1,2]", "[1,1]"},
      {"[0,1)", "[1,2]", "\\varnothing"},
      {"[3,4]", "[0,1]", "\\varnothing"},
      {"R\\{0}", "R\\{0}", "(-\\infty,\\infty)\\setminus\\{0\\}"},
      {"R\\{0}", "[0,1]\\{1}", "[0,1]\\setminus\\{0,1\\}"},
      {"(-inf,1)", "(-inf,2]", "(-\\infty,1)"},
      {"R", "R", "\\mathbb{R}"},
      {"[0,2]\u222A[4,6]", "(1,5)", "(1,2]\\cup [4,5)"},
      {"[0,1]\u222A[4,5]", "[1,4]", "[1,1]\\cup [4,4]"},
  };
  for (const PairCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(shown(domain_intersect(fx_read_domain(test.first), fx_read_domain(test.second), budget)), test.expected)
        << test.first << " with " << test.second;
  }
}

TEST(DomainIntersect, ConcatenatedExclusionsKeepTheLimit) {
  RealDomain first = domain_whole_line();
  RealDomain second = domain_whole_line();
  // The ranges 0 to 16 and 100 to 116 share no number, so dropping repeats removes nothing and the
  // joined list holds 34 points when the final merge validates it.
  for (int k = 0; k < 17; ++k) {
    first.excluded_points.push_back(testing::fx_num(k));
    second.excluded_points.push_back(testing::fx_num(100 + k));
  }
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(shown(domain_intersect(first, second, budget)),
            "domain_limit: The domain exceeds its component or exclusion limit.");
}

TEST(DomainIntersect, ChecksTheBudgetPerPair) {
  ComputationBudget budget = start_computation_budget();
  // Whole lines have no ends to compare, so the cancellation must be noticed by the step charged
  // for the pair.
  budget.cancel_flag->store(true);
  const auto outcome = domain_intersect(domain_whole_line(), domain_whole_line(), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "canceled");
}

// A point inside an interval gives two pieces, one on an end only opens that end, and one outside
// changes nothing. The single point [2,2] without 2 leaves the empty domain, which is a result and
// not a failure.
TEST(DomainSplitAtExclusions, Cases) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[-1,1]\\{0}", "[-1,0)\\cup (0,1]"},
      {"[0,1]\\{0}", "(0,1]"},
      {"[0,1]\\{1}", "[0,1)"},
      {"[2,2]\\{2}", "\\varnothing"},
      {"[0,1]\\{5}", "[0,1]"},
      {"R\\{0, 1}", "(-\\infty,0)\\cup (0,1)\\cup (1,\\infty)"},
      {"[0,1]\u222A[2,4]\\{3}", "[0,1]\\cup [2,3)\\cup (3,4]"},
      {"R\\{period(0,1)}", "range_unavailable: This range requires a finite interval decomposition."},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(shown(domain_split_at_exclusions(fx_read_domain(test.text), budget)), test.expected) << test.text;
  }
}

TEST(DomainSplitAtExclusions, SeventeenthPieceIsRefusedAtItsPoint) {
  RealDomain domain = domain_whole_line();
  // Fifteen distinct points cut the line into sixteen pieces, exactly the largest number accepted.
  for (int k = 0; k < 15; ++k) domain.excluded_points.push_back(testing::fx_num(k));
  ComputationBudget budget = start_computation_budget();
  const auto sixteen = domain_split_at_exclusions(domain, budget);
  ASSERT_TRUE(sixteen.has_value()) << sixteen.error();
  EXPECT_EQ(sixteen->intervals.size(), 16u);

  // The sixteenth point makes the seventeenth piece; the unreadable point
  // after it is never reached.
  domain.excluded_points.push_back(testing::fx_num(15));
  domain.excluded_points.push_back(testing::fx_sym("s:x"));
  // A new budget keeps the work of the first run from turning the expected domain_limit into a
  // budget failure.
  ComputationBudget again = start_computation_budget();
  EXPECT_EQ(shown(domain_split_at_exclusions(domain, again)),
            "domain_limit: The exclusions require more than sixteen interval pieces.");
}

// The pair [0,1] and [1,2] meets in the point 1 alone, which already makes it not disjoint;
// opening one end there or excluding 1 reverses the answer.
TEST(DomainDisjoint, Cases) {
  const struct {
    const char* first;
    const char* second;
    bool expected;
  } cases[] = {
      {"[0,1]", "[1,2]", false},     {"[0,1)", "[1,2]", true},    {"[0,1]", "[1,2]\\{1}", true},
      {"(-inf,0)", "(0,inf)", true}, {"R\\{0}", "[-1,1]", false}, {"empty", "R", true},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto outcome = domain_disjoint(fx_read_domain(test.first), fx_read_domain(test.second), budget);
    ASSERT_TRUE(outcome.has_value()) << test.first << " and " << test.second << ": " << outcome.error();
    EXPECT_EQ(*outcome, test.expected) << test.first << " and " << test.second;
  }
  ComputationBudget budget = start_computation_budget();
  // The intersection succeeds and keeps the periodic family, so the failure comes from the split,
  // even though [0,1] is bounded.
  const auto periodic = domain_disjoint(fx_read_domain("R\\{period(0,1)}"), fx_read_domain("[0,1]"), budget);
  ASSERT_FALSE(periodic.has_value());
  EXPECT_EQ(periodic.error().code, "range_unavailable");
}

}  // namespace
}  // namespace kelvra::core::domain_sets_test
