/*
 * Runs domain_contains_domain on touching, unbounded, punctured and periodically excluded domains
 * and turns each outcome into text, so answers and failures are checked by one string comparison.
 * The first test covers the answers and one passed-on failure, while the second builds domains
 * whose inclusion hangs on an order that stays open.
 */
#include "core/functions/domain_inclusion.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/function_builders.h"
#include "core/functions/real_domain.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::domain_inclusion_test {
namespace {

using namespace kelvra::core::testing;

std::string inclusion_text(const MathOutcome<DomainInclusion>& outcome) {
  // A failure becomes its code and message, so a table row can expect one in the same column as an
  // answer.
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  switch (*outcome) {
    case DomainInclusion::contained:
      return "contained";
    case DomainInclusion::not_contained:
      return "not contained";
    case DomainInclusion::undecided:
      break;
  }
  return "undecided";
}

// The interval [0,2] fits only because the outer [0,1] and [1,2] are merged first. The members of
// period(pi/2,pi) nearest to 0 are about -1.57 and 1.57, so (-1,1) misses them and (0,2) does not.
// The unbounded (0,inf) stays undecided although it holds 1.57 as well, and [0,1000] contains 1001
// integers, too many for the index window.
TEST(DomainContainsDomain, Answers) {
  const struct {
    const char* inner;
    const char* outer;
    const char* expected;
  } cases[] = {
      {"empty", "[0,1]", "contained"},
      {"[0,1]", "R", "contained"},
      {"(0,1)", "[0,1]", "contained"},
      {"[0,1]", "(0,1]", "undecided"},  // lies in no interval: no witness is looked for
      {"[0,1]", "[0,1)", "undecided"},
      {"[0,2]", "[0,1]\u222A[1,2]", "contained"},
      {"[0,1]\u222A[3,4]", "(-1,2)\u222A[3,inf)", "contained"},
      {"(0,inf)", "(-1,inf)", "contained"},
      {"(-inf,0)", "(-1,inf)", "undecided"},
      {"(0,1)", "R\\{1/2}", "not contained"},
      {"(0,1)", "R\\{5}", "contained"},
      {"(0,1)\\{1/2}", "R\\{1/2}", "contained"},
      {"(-1,1)", "R except period(pi/2,pi)", "contained"},
      {"(0,2)", "R except period(pi/2,pi)", "not contained"},
      {"(0,inf)", "R except period(pi/2,pi)", "undecided"},
      {"R except period(pi/2,pi)", "R except period(pi/2,pi)", "contained"},
      {"[1,2]\\{period(pi/2,pi)}", "R except period(pi/2,pi)\\{5}", "contained"},
      {"[0,1]", "empty", "undecided"},
      {"[0,1000]", "R except period(0,1)",
       "computation_limit: The exact branch enumeration exceeds its bounded window."},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(inclusion_text(
                  domain_contains_domain(fx_read_domain(test.inner), fx_read_domain(test.outer), budget)),
              test.expected)
        << test.inner << " in " << test.outer;
  }
}

// sin 1 (about 0.84) and exp 2 (about 7.39) have no exact enclosure, so
// their order against 1/2 and 8 stays open.
TEST(DomainContainsDomain, UndecidedOrderLeavesDoubt) {
  // Both inclusions are in fact true, but truth without proof must give undecided. In the first
  // case the interval is not shown to fit. In the second it fits the whole line, and only the
  // excluded point leaves the doubt that reaches the final return.
  const FunctionExpr sine = fx_call("sin", fx_num(1));
  const struct {
    const char* name;
    RealDomain inner, outer;
  } cases[] = {
      {"an undecided end", domain_single_interval(fx_num(0), fx_call("exp", fx_num(2)), true, true),
       domain_single_interval(fx_num(0), fx_num(8), true, true)},
      {"an excluded point that cannot be placed", domain_single_interval(fx_num(0), fx_frac("1", "2"), true, true),
       RealDomain{{Interval{}}, {sine}, {}}},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(inclusion_text(domain_contains_domain(test.inner, test.outer, budget)), "undecided") << test.name;
  }
}

}  // namespace
}  // namespace kelvra::core::domain_inclusion_test
