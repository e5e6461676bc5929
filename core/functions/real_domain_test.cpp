/*
 * Checks reading, validation and membership of real domains, largely through tables that pair an
 * input with its expected answer. Reading results are compared as LaTeX or as a code with its
 * message, so one string covers both a domain and a refusal. Membership rows build their domains
 * directly and do not depend on the reader. Table rows start with a budget of their own, so one
 * row cannot use up another's. Errors from evaluation and from a canceled budget are tested apart
 * from the tables.
 */
#include "core/functions/real_domain.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/function_reader.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/numeric_domains.h"

namespace kelvra::core::real_domain_test {
namespace {

using testing::fx_call;
using testing::fx_div;
using testing::fx_frac;
using testing::fx_interval;
using testing::fx_mul;
using testing::fx_num;
using testing::fx_pi;
using testing::fx_sym;


// The LaTeX of the domain read, or "code: message" of the failure.
std::string read_outcome(std::string_view text) {
  ComputationBudget budget = start_computation_budget();
  const auto domain = functions_read_domain(text, budget);
  if (!domain) return domain.error().code + ": " + domain.error().message;
  return domain_format_latex(*domain);
}

// Takes a built domain and skips the reader, so rules can be tested on domains the reader does not
// produce, such as ends still unevaluated.
std::string validate_outcome(const RealDomain& domain) {
  ComputationBudget budget = start_computation_budget();
  const auto checked = domain_validate(domain, budget);
  if (!checked) return checked.error().code + ": " + checked.error().message;
  return "valid";
}

struct ReadCase {
  const char* text;
  const char* expected;
};

// The refusals show which check answers first. "(0,1" has four characters and fails on length, "0
// to 1" has six and fails on its brackets, and "[0,1\{0}" fails on its prefix before the exclusion
// is read. exp(2) is about 7.39 and so below 8, yet [exp(2),8] is refused because the exact
// comparison does not settle it.
TEST(FunctionsReadDomain, TextsAndRefusals) {
  const ReadCase cases[] = {
      {"R", "\\mathbb{R}"},
      {"\u211D", "\\mathbb{R}"},
      {" \tR\u00A0", "\\mathbb{R}"},
      {"(-inf,inf)", "\\mathbb{R}"},
      {"{}", "\\varnothing"},
      {"\u2205", "\\varnothing"},
      {"empty", "\\varnothing"},
      {"[0,1]", "[0,1]"},
      {"[0,1)", "[0,1)"},
      {"[-pi/2,pi/2]", "[-\\frac{1}{2} \\cdot \\pi,\\frac{1}{2} \\cdot \\pi]"},
      {"(0.5, sqrt(8)]", "(\\frac{1}{2},2 \\cdot \\sqrt{2}]"},
      {"[-\u221E,0)", "invalid_domain: Infinite endpoints are open."},
      {"(-inf,0)\u222A(0,inf)", "(-\\infty,0)\\cup (0,\\infty)"},
      {"(-inf,0);(0,+\u221E)", "(-\\infty,0)\\cup (0,\\infty)"},
      {"[0,2]\u222A[1,3]", "[0,2]\\cup [1,3]"},
      {"(inf,0)", "invalid_domain: Infinity must be on its corresponding side."},
      {"(+inf,0)", "invalid_domain: Infinity must be on its corresponding side."},
      {"(0,-inf)", "invalid_domain: Infinity must be on its corresponding side."},
      {"[1,1]", "[1,1]"},
      {"[1,1)", "invalid_domain: An interval's endpoints must enclose a nonempty set."},
      {"(1,1]", "invalid_domain: An interval's endpoints must enclose a nonempty set."},
      {"[2,1]", "invalid_domain: An interval's endpoints must enclose a nonempty set."},
      {"[0,1];", "invalid_domain: Use R, empty, or intervals such as [-pi/2,pi/2]."},
      {"0 to 1", "invalid_domain: Specify open or closed interval endpoints."},
      {"(0,1", "invalid_domain: Use R, empty, or intervals such as [-pi/2,pi/2]."},
      {"[0 1]", "invalid_domain: Separate the interval endpoints with a comma."},
      {"[exp(2),8]", "comparison_unavailable: The endpoint order needs an admitted exact comparison."},
      {"R\\{0}", "(-\\infty,\\infty)\\setminus\\{0\\}"},
      {"R\\{0; 1, 2}", "(-\\infty,\\infty)\\setminus\\{0,1,2\\}"},
      {"R\\{}", "\\mathbb{R}"},
      {"[0,1)\u222A(2,inf)\\{3; period(1,2)}",
       "[0,1)\\cup (2,\\infty)\\setminus\\{3\\}\\setminus\\{1+n(2):n\\in\\mathbb{Z}\\}"},
      {"R except period(0,2)", "(-\\infty,\\infty)\\setminus\\{0+n(2):n\\in\\mathbb{Z}\\}"},
      {"R\\{period(0,-1)}", "invalid_domain: A periodic exclusion needs a proven positive period."},
      {"R\\{period(0,0)}", "invalid_domain: A periodic exclusion needs a proven positive period."},
      {"R\\{period(1)}", "invalid_domain: Use period(offset,positive-period)."},
      {"R\\{0", "invalid_domain: Close the domain exclusions with }."},
      {"R\\{", "invalid_domain: Close the domain exclusions with }."},
      {"[0,1\\{0}", "invalid_domain: Use R, empty, or intervals such as [-pi/2,pi/2]."},
      {"[0,x]", "missing_input: Supply a value for x."},
  };
  for (const ReadCase& test : cases) EXPECT_EQ(read_outcome(test.text), test.expected) << test.text;
}

TEST(FunctionsReadDomain, EndsAreExactValues) {
  ComputationBudget budget = start_computation_budget();
  const auto domain = functions_read_domain("[1+1, 6/2]", budget);
  ASSERT_TRUE(domain.has_value()) << domain.error();
  // Comparing the stored expressions shows that 1+1 and 6/2 became 2 and 3 on reading, and were
  // not merely simplified by the formatter.
  EXPECT_EQ(domain->intervals.at(0), fx_interval(fx_num(2), true, fx_num(3), true));
}

TEST(FunctionsReadDomain, ReaderErrorsPassThrough) {
  // The backslash of a LaTeX "\}" stays in the last item for the expression
  // reader to refuse.
  ComputationBudget budget = start_computation_budget();
  const auto domain = functions_read_domain("R\\{0\\}", budget);
  ASSERT_FALSE(domain.has_value());
  // The expected error is taken from the reader itself, so its wording may change without breaking
  // this test; what is fixed is that the error arrives unaltered.
  const auto item = functions_read_expression("0\\");
  ASSERT_FALSE(item.has_value());
  EXPECT_EQ(domain.error(), item.error());
}

TEST(FunctionsReadDomain, SixteenIntervalsAreTheLimit) {
  std::string text;
  // Produces the disjoint intervals [0,1], [2,3] and so on, so the count is the only rule that can
  // refuse them.
  for (int k = 0; k < 17; ++k) {
    if (k > 0) text += "\u222A";
    text += "[" + std::to_string(2 * k) + "," + std::to_string(2 * k + 1) + "]";
    // At k = 15 the text holds sixteen intervals, the most allowed; the next round adds [32,33]
    // and makes seventeen.
    if (k == 15) {
      ComputationBudget budget = start_computation_budget();
      const auto sixteen = functions_read_domain(text, budget);
      ASSERT_TRUE(sixteen.has_value()) << sixteen.error();
      EXPECT_EQ(sixteen->intervals.size(), 16u);
    }
  }
  EXPECT_EQ(read_outcome(text), "domain_limit: The domain exceeds its component or exclusion limit.");
}

TEST(DomainReadBound, UnboundedMarkersAndValues) {
  ComputationBudget budget = start_computation_budget();
  // The outcome succeeds while the optional inside it is empty. The three spellings give the same
  // answer, since the side is judged by the interval reader and not here.
  for (const char* text : {"inf", " -inf ", "+inf"}) {
    const auto bound = domain_read_bound(text, budget);
    ASSERT_TRUE(bound.has_value()) << text;
    EXPECT_FALSE(bound->has_value()) << text;
  }
  const auto value = domain_read_bound(" 2*3 ", budget);
  // Both layers are asserted together, because the double dereference below needs each of them
  // filled.
  ASSERT_TRUE(value.has_value() && value->has_value());
  EXPECT_EQ(**value, fx_num(6));
}

TEST(DomainValidate, LimitsAndRules) {
  RealDomain too_many_points = domain_whole_line();
  // Copies of one point count separately: 33 zeros exceed the limit of 32, while 32 of them are
  // valid, so duplicates are no error.
  too_many_points.excluded_points.assign(kDomainExcludedPointLimit + 1, fx_num(0));
  EXPECT_EQ(validate_outcome(too_many_points), "domain_limit: The domain exceeds its component or exclusion limit.");
  RealDomain thirty_two_points = domain_whole_line();
  thirty_two_points.excluded_points.assign(kDomainExcludedPointLimit, fx_num(0));
  EXPECT_EQ(validate_outcome(thirty_two_points), "valid");

  // The upper end is missing but flagged closed, the mirror of [-inf,0) in the reading table.
  RealDomain closed_infinite_upper{{fx_interval(fx_num(0), true, std::nullopt, true)}, {}, {}};
  EXPECT_EQ(validate_outcome(closed_infinite_upper), "invalid_domain: Infinite endpoints are open.");

  // Ends need not be written as exact values, only have one.
  RealDomain computed_ends{{fx_interval(fx_div(fx_pi(), fx_num(2)), false, fx_mul(fx_num(2), fx_pi()), false)}, {}, {}};
  EXPECT_EQ(validate_outcome(computed_ends), "valid");

  RealDomain symbolic_point = domain_whole_line();
  symbolic_point.excluded_points.push_back(fx_sym("s:x"));
  EXPECT_EQ(validate_outcome(symbolic_point), "missing_input: Supply a value for x.");

  // The sum has the value 65, above the lower end 0, so the endpoint order cannot be the reason
  // for refusal; its size is. The code and message are left open.
  FunctionExpr big = fx_num(1);
  for (int k = 0; k < 64; ++k) big = testing::fx_add(std::move(big), fx_num(1));
  RealDomain big_end{{fx_interval(fx_num(0), true, big, true)}, {}, {}};
  EXPECT_NE(validate_outcome(big_end), "valid");

  // Overlapping and unsorted intervals stay valid.
  RealDomain unsorted{{fx_interval(fx_num(2), true, fx_num(3), true), fx_interval(fx_num(0), true, fx_num(2), true)}, {}, {}};
  EXPECT_EQ(validate_outcome(unsorted), "valid");

  // sin(1) − 1 is about −0.16. An unsettled sign and one settled as negative give the same
  // sentence, because the rule asks for proof that the period is positive.
  RealDomain undecided_period = domain_whole_line();
  undecided_period.periodic_exclusions.push_back(
      PeriodicExclusion{fx_num(0), testing::fx_add(fx_call("sin", fx_num(1)), fx_num(-1))});
  EXPECT_EQ(validate_outcome(undecided_period), "invalid_domain: A periodic exclusion needs a proven positive period.");
}

struct MembershipCase {
  const char* name;
  RealDomain domain;
  FunctionExpr value;
  DomainMembership expected;
};

// Lets a failed row print a word instead of a bare enum value. The switch has no default, so a
// compiler that warns about unhandled enumerators points out a new one here.
const char* membership_name(DomainMembership membership) {
  switch (membership) {
    case DomainMembership::inside:
      return "inside";
    case DomainMembership::outside:
      return "outside";
    case DomainMembership::undecided:
      return "undecided";
  }
  return "?";
}

// Periodic rows turn on the index (value − offset) / period. For 4 with period 2 it is 2, for 3 it
// is 3/2, and for 5π/2 with offset π/2 and period π it is 2 again. With period π/10^13 the index
// of 1 is about 3.2·10^12, above the limit of 10^12, so the answer stays undecided.
TEST(DomainContainsValueExact, Answers) {
  using enum DomainMembership;
  const auto closed_open = [](std::int64_t lower, bool lower_closed, std::int64_t upper, bool upper_closed) {
    return RealDomain{{fx_interval(fx_num(lower), lower_closed, fx_num(upper), upper_closed)}, {}, {}};
  };
  const auto without_point = [](FunctionExpr point) {
    RealDomain domain = domain_whole_line();
    domain.excluded_points.push_back(std::move(point));
    return domain;
  };
  const auto without_period = [](FunctionExpr offset, FunctionExpr period) {
    RealDomain domain = domain_whole_line();
    domain.periodic_exclusions.push_back(PeriodicExclusion{std::move(offset), std::move(period)});
    return domain;
  };
  // exp(2) has a sign but no enclosure, so its order against 8 stays open.
  const Interval undecided_end = fx_interval(fx_call("exp", fx_num(2)), true, fx_num(10), true);
  // For 8 the first interval is undecided and the second holds, so the answer stays undecided; 11
  // lies above both upper ends and is outside without settling exp(2).
  RealDomain undecided_and_inside{{undecided_end, fx_interval(fx_num(0), true, fx_num(9), true)}, {}, {}};
  RealDomain undecided_then_excluded = undecided_and_inside;
  // Excluding 8 settles that same value: an exact match with an excluded point gives outside,
  // whatever exp(2) is.
  undecided_then_excluded.excluded_points.push_back(fx_num(8));

  const MembershipCase cases[] = {
      {"whole line", domain_whole_line(), fx_num(-7), inside},
      {"empty domain", RealDomain{}, fx_num(0), outside},
      {"closed lower end", closed_open(0, true, 1, false), fx_num(0), inside},
      {"open upper end", closed_open(0, true, 1, false), fx_num(1), outside},
      {"closed upper end", closed_open(0, false, 1, true), fx_num(1), inside},
      {"open lower end", closed_open(0, false, 1, true), fx_num(0), outside},
      {"single point", closed_open(2, true, 2, true), fx_num(2), inside},
      {"value is evaluated", closed_open(0, false, 1, false), fx_div(fx_num(1), fx_num(2)), inside},
      {"excluded point", without_point(fx_num(0)), fx_num(0), outside},
      {"beside an excluded point", without_point(fx_num(0)), fx_num(1), inside},
      {"even multiple of the period", without_period(fx_num(0), fx_num(2)), fx_num(4), outside},
      {"half way along the period", without_period(fx_num(0), fx_num(2)), fx_num(3), inside},
      {"offset multiple of pi", without_period(fx_div(fx_pi(), fx_num(2)), fx_pi()), fx_mul(fx_frac("5", "2"), fx_pi()),
       outside},
      {"irrational index between two integers", without_period(fx_num(0), fx_pi()), fx_num(1), inside},
      {"index estimate too large", without_period(fx_num(0), fx_mul(fx_frac("1", "10000000000000"), fx_pi())),
       fx_num(1), undecided},
      {"undecided end only", RealDomain{{undecided_end}, {}, {}}, fx_num(8), undecided},
      {"undecided end beside a holding interval", undecided_and_inside, fx_num(8), undecided},
      {"undecided end outside another interval", undecided_and_inside, fx_num(11), outside},
      {"decided exclusion wins over undecided end", undecided_then_excluded, fx_num(8), outside},
  };
  for (const MembershipCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto answer = domain_contains_value_exact(test.domain, test.value, budget);
    // A failed assertion ends the whole test, because the dereference below needs a present
    // answer; a failed expectation lets the remaining rows run.
    ASSERT_TRUE(answer.has_value()) << test.name << ": " << answer.error();
    EXPECT_STREQ(membership_name(*answer), membership_name(test.expected)) << test.name;
  }
}

TEST(DomainContainsValueExact, FailuresPassThrough) {
  ComputationBudget budget = start_computation_budget();
  // The whole line has no end to compare with, so the error comes from evaluating the value
  // itself.
  const auto unbound = domain_contains_value_exact(domain_whole_line(), fx_sym("s:t"), budget);
  ASSERT_FALSE(unbound.has_value());
  EXPECT_EQ(unbound.error().code, "missing_input");

  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  // Even a plain number on the whole line must report the cancellation and not answer inside.
  const auto stopped = domain_contains_value_exact(domain_whole_line(), fx_num(1), canceled);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::real_domain_test
