/*
 * Checks the root functions against results worked out by hand, by a full sort, or by sign changes
 * around the true root. Polynomials are written as short texts through list_of, and tables of
 * named cases let a failure show its polynomial. A budget adds up steps as it is used, so cases
 * that measure or cancel one start their own. The last test depends on how the functions charge
 * their work.
 */
#include "core/algebra/real_roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::real_roots_test {
namespace {

using testing::failure_of;
using testing::q;
using RootOutcome = MathOutcome<std::optional<BoundedRational>>;

// Coefficients constant first, as texts "n" or "n/d".
CoefficientList list_of(std::initializer_list<const char*> texts) {
  CoefficientList coefficients;
  // Entries are taken as written, with no trimming, so a caller must end the list in a nonzero
  // text. "3/2" is split at the slash into q("3", "2").
  for (const std::string text : texts) {
    const std::size_t slash = text.find('/');
    coefficients.push_back(slash == std::string::npos ? q(text) : q(text.substr(0, slash), text.substr(slash + 1)));
  }
  return coefficients;
}

// 2^6·3^4·5^2·7·11·13·17·19·23: 6,720 divisors.
constexpr const char* kManyDivisors = "963761198400";
// The largest prime below 10^12.
constexpr const char* kLargePrime = "999999999989";

TEST(RealRoots, ReadsTheCoefficientsOfOneUnknown) {
  const Monomial x{{"x", 1}};
  const Monomial x2{{"x", 2}};
  // The missing first power must appear as an explicit 0, or the 3 would stand for the wrong
  // power.
  EXPECT_EQ(coefficients_in_unknown(testing::poly({{-1}, {3, x2}}), "x"), list_of({"-1", "0", "3"}));
  EXPECT_EQ(coefficients_in_unknown(Polynomial{}, "x"), CoefficientList{});
  EXPECT_EQ(failure_of(coefficients_in_unknown(testing::poly({{1, x}, {1, Monomial{{"y", 1}}}}), "x")).code,
            "needs_context");
}

TEST(RealRoots, DividesAndTakesCommonFactors) {
  ComputationBudget budget = start_computation_budget();
  const CoefficientList cubic = list_of({"-2", "-3", "0", "1"});  // (x + 1)²(x − 2)
  // x + 1 divides the cubic, so the remainder must be empty rather than a list of zeros; the Sturm
  // chain and the gcd test it with empty().
  const MathOutcome<CoefficientDivision> division = divide_coefficients(cubic, list_of({"1", "1"}), budget);
  ASSERT_TRUE(division);
  EXPECT_EQ(division->quotient, list_of({"-2", "-1", "1"}));
  EXPECT_EQ(division->remainder, CoefficientList{});
  // A divisor that is not monic and has a zero constant: 2x·(x²/2 − 3/2) = x³ − 3x, which leaves
  // −2.
  const MathOutcome<CoefficientDivision> uneven = divide_coefficients(cubic, list_of({"0", "2"}), budget);
  ASSERT_TRUE(uneven);
  EXPECT_EQ(uneven->quotient, list_of({"-3/2", "0", "1/2"}));
  EXPECT_EQ(uneven->remainder, list_of({"-2"}));

  const MathError by_zero = failure_of(divide_coefficients(cubic, {}, budget));
  EXPECT_EQ(by_zero.code, "undefined_expression");
  EXPECT_EQ(by_zero.message, "Polynomial division by zero is undefined.");
  EXPECT_EQ(failure_of(divide_out_factor(cubic, {}, budget)).code, "undefined_expression");

  // (x − 1)(x + 1) and (x + 1)² share x + 1. Euclid's algorithm ends at −2x − 2, so this also
  // checks the monic step.
  EXPECT_EQ(coefficients_gcd(list_of({"-1", "0", "1"}), list_of({"1", "2", "1"}), budget), list_of({"1", "1"}));
  // With an empty first list the first round swaps the two, and 4x + 2 made monic is x + 1/2.
  EXPECT_EQ(coefficients_gcd({}, list_of({"2", "4"}), budget), list_of({"1/2", "1"}));
  // The derivative 3(x + 1)(x − 1) shares one x + 1 with the cubic; dividing it out leaves (x +
  // 1)(x − 2).
  EXPECT_EQ(square_free_part(cubic, budget), list_of({"-2", "-1", "1"}));
  EXPECT_EQ(remove_common_roots(cubic, list_of({"1", "1"}), budget), list_of({"-2", "-1", "1"}));
  EXPECT_EQ(remove_common_roots(cubic, list_of({"5", "1"}), budget), cubic);
  EXPECT_EQ(make_monic(list_of({"1", "-4"})), list_of({"-1/4", "1"}));
}

TEST(RealRoots, CountsDistinctRealRoots) {
  struct Case {
    const char* name;
    CoefficientList coefficients;
    std::size_t expected;
  };
  // The table covers odd and even degrees, a repeated root, a negative leading coefficient and a
  // constant. For x¹² − 2 the chain is x¹² − 2, 12x¹¹, 2: signs +, −, + at minus infinity and +,
  // +, + at plus infinity, so two roots.
  const Case cases[] = {
      {"x³ − x", list_of({"0", "-1", "0", "1"}), 3},
      {"x² + 1", list_of({"1", "0", "1"}), 0},
      {"(x − 1)²", list_of({"1", "-2", "1"}), 1},
      {"(x + 1)²(x − 2)", list_of({"-2", "-3", "0", "1"}), 2},
      {"−x² + 1/4", list_of({"1/4", "0", "-1"}), 2},
      {"x¹² − 2", list_of({"-2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}), 2},
      {"a constant", list_of({"5"}), 0},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(count_distinct_real_roots(c.coefficients, budget), c.expected) << c.name;
  }

  ComputationBudget budget = start_computation_budget();
  const MathOutcome<SturmChain> chain = build_sturm_chain(list_of({"0", "-1", "0", "1"}), budget);
  ASSERT_TRUE(chain);
  // Dividing x³ − x by 3x² − 1 leaves −2x/3, stored negated; the next division leaves −1, stored
  // as 1.
  EXPECT_EQ(*chain, (SturmChain{list_of({"0", "-1", "0", "1"}), list_of({"-1", "0", "3"}), list_of({"0", "2/3"}),
                                list_of({"1"})}));
  // Roots −1 and 0 lie in (−2, 1/2]; the count is exact at a root (0) too.
  const MathOutcome<std::size_t> at_minus_two = count_sign_changes_at(*chain, q("-2"), budget);
  const MathOutcome<std::size_t> at_half = count_sign_changes_at(*chain, q("1", "2"), budget);
  // At 0 the values are 0, −1, 0, 1. With zeros skipped that is one change, so the root 0 counts
  // as inside (−2, 0].
  const MathOutcome<std::size_t> at_zero = count_sign_changes_at(*chain, q("0"), budget);
  ASSERT_TRUE(at_minus_two && at_half && at_zero);
  EXPECT_EQ(*at_minus_two - *at_half, 2u);
  EXPECT_EQ(*at_minus_two - *at_zero, 2u);
}

TEST(RealRoots, FindsTheRationalRootOfSmallestSize) {
  struct Case {
    const char* name;
    CoefficientList coefficients;
    std::optional<BoundedRational> expected;
  };
  // x + 3/2 becomes 2x + 3, with candidates 1/2, 1, 3/2 and 3 in size. In the degree-12 case the
  // denominators are the 81 divisors of 10⁸, so 1/10⁸ is tried first and the root 1 last.
  const Case cases[] = {
      {"2x² − 3x + 1: 1/2 before 1", list_of({"1", "-3", "2"}), q("1", "2")},
      {"x³ − 6x² + 11x − 6", list_of({"-6", "11", "-6", "1"}), q("1")},
      {"2x³ − x: the constant is zero", list_of({"0", "-1", "0", "2"}), q("0")},
      {"x² − 4: positive first", list_of({"-4", "0", "1"}), q("2")},
      {"x + 3/2: negative, fractions scaled", list_of({"3/2", "1"}), q("-3", "2")},
      {"(x − 1)(10⁸x¹¹ + 1): earlier candidates need more than 256 bits",
       list_of({"-1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-100000000", "100000000"}), q("1")},
      {"x³ − 2", list_of({"-2", "0", "0", "1"}), std::nullopt},
      {"x² + x − 10¹³: too large to search", list_of({"-10000000000000", "1", "1"}), std::nullopt},
      {"a constant", list_of({"3"}), std::nullopt},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    // Wrapping the expected value makes "no root" a success holding an empty optional, so an error
    // does not pass for it.
    EXPECT_EQ(find_rational_root(c.coefficients, budget), RootOutcome(c.expected)) << c.name;
  }
}

TEST(RealRoots, ApproximatesTheSmallestRealRoot) {
  struct Case {
    const char* name;
    CoefficientList coefficients;
    std::optional<std::string> text;
  };
  // x³ + x starts on (−2, 2] and hits 0 at once. The double root 0 becomes simple in x³ − 3x² +
  // 2x, where the first midpoint of (−4, 4] is 0.
  const Case cases[] = {
      {"x³ − 2", list_of({"-2", "0", "0", "1"}), "1.260"},
      {"x³ + x: the first midpoint is the root", list_of({"0", "1", "0", "1"}), "0.000"},
      {"x³ − x: three roots", list_of({"0", "-1", "0", "1"}), "-1.000"},
      {"x¹² − 2", list_of({"-2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"}), "-1.059"},
      {"x + 1/10⁷: never -0.000", list_of({"1/10000000", "1"}), "0.000"},
      // Repeated roots: every chain member vanishes there, and p keeps its
      // sign across a double root.
      {"x⁴ − 3x³ + 2x²: double root 0 at the first midpoint", list_of({"0", "0", "2", "-3", "1"}), "0.000"},
      {"(x + 1)²(x − 3)", list_of({"-3", "-5", "-1", "1"}), "-1.000"},
      {"x² + 1", list_of({"1", "0", "1"}), std::nullopt},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    const MathOutcome<std::optional<BoundedRational>> root = approximate_smallest_real_root(c.coefficients, budget);
    ASSERT_TRUE(root) << c.name << ": " << root.error();
    ASSERT_EQ(root->has_value(), c.text.has_value()) << c.name;
    if (c.text) {
      EXPECT_EQ(format_approximate_root(**root), *c.text) << c.name;
    }
  }

  // x³ + x: exactly 0; x³ − 2: within 1/2,000,000 of ∛2.
  ComputationBudget budget = start_computation_budget();
  // Compared as a rational, because the text "0.000" would also accept a near miss.
  EXPECT_EQ(approximate_smallest_real_root(list_of({"0", "1", "0", "1"}), budget), RootOutcome(q("0")));
  const MathOutcome<std::optional<BoundedRational>> cube_root =
      approximate_smallest_real_root(list_of({"-2", "0", "0", "1"}), budget);
  ASSERT_TRUE(cube_root && *cube_root);
  const BoundedRational half_step = q("1", "2000000");
  const CoefficientList cubic = list_of({"-2", "0", "0", "1"});
  // x³ − 2 increases, so a negative value half a step below and a positive one half a step above
  // enclose the true root.
  EXPECT_LT(*evaluate_coefficients_at(cubic, *rational_subtract(**cube_root, half_step), budget), q("0"));
  EXPECT_GT(*evaluate_coefficients_at(cubic, *rational_add(**cube_root, half_step), budget), q("0"));
}

TEST(RealRoots, FormatsThreeDecimals) {
  // 1/16 = 0.0625 and 3/16 = 0.1875 are exact in binary and lie halfway between two texts; both go
  // to the even last digit, 0.062 and 0.188.
  const std::pair<BoundedRational, const char*> cases[] = {
      {q("-1", "10000000"), "0.000"}, {q("1", "3"), "0.333"},  {q("2"), "2.000"},
      {q("-1", "3"), "-0.333"},       {q("1", "16"), "0.062"}, {q("3", "16"), "0.188"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_approximate_root(value), text) << value;
}

// Every coprime pair, sorted by value: the order the lazy merge must give.
std::vector<RootCandidate> all_candidates_sorted(const std::vector<std::uint64_t>& numerators,
                                                 const std::vector<std::uint64_t>& denominators) {
  std::vector<RootCandidate> all;
  for (const std::uint64_t p : numerators) {
    for (const std::uint64_t d : denominators) {
      if (std::gcd(p, d) == 1) all.push_back({p, d});
    }
  }
  // Distinct coprime pairs have distinct values, so there is one right order. The mpz_class
  // products cannot overflow in the cross multiplication.
  std::ranges::stable_sort(all, [](const RootCandidate& a, const RootCandidate& b) {
    return mpz_class(a.numerator) * b.denominator < mpz_class(b.numerator) * a.denominator;
  });
  return all;
}

TEST(RealRoots, MergesCandidatesInTheOrderOfTheFullSort) {
  ComputationBudget budget = start_computation_budget();
  const auto divisors_of = [&budget](const char* n) {
    return positive_divisors(mpz_class(n), budget).value().value();
  };
  const std::vector<std::uint64_t> numerators = divisors_of("720720");
  const std::vector<std::uint64_t> denominators = divisors_of("-997920");
  EXPECT_EQ(numerators.size(), 240u);
  EXPECT_TRUE(std::ranges::is_sorted(denominators));
  const std::vector<RootCandidate> expected = all_candidates_sorted(numerators, denominators);
  // The first limit cuts the merge short; the second is larger than the number of pairs, so the
  // lanes run dry and no pair may be missing.
  for (const std::size_t limit : {std::size_t{400}, expected.size() + 1}) {
    const MathOutcome<std::vector<RootCandidate>> merged =
        smallest_root_candidates(numerators, denominators, limit, budget);
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, std::vector<RootCandidate>(expected.begin(),
                                                  expected.begin() + std::min(limit, expected.size())));
  }
  EXPECT_EQ(divisors_of("1"), std::vector<std::uint64_t>{1});
  EXPECT_EQ(divisors_of(kLargePrime), (std::vector<std::uint64_t>{1, 999999999989}));  // a prime
  EXPECT_EQ(divisors_of("-1000000000000").size(), 169u);  // 2^12·5^12, the largest searched
  // A refusal is an empty optional inside a success, here for zero and for the first number over
  // the bound.
  EXPECT_EQ(positive_divisors(mpz_class("0"), budget), std::nullopt);
  EXPECT_EQ(positive_divisors(mpz_class("1000000000001"), budget), std::nullopt);
}

TEST(RealRoots, SearchesEndCoefficientsWithThousandsOfDivisorsWithinTheBudget) {
  ComputationBudget budget = start_computation_budget();
  const MathOutcome<std::optional<std::vector<std::uint64_t>>> divisors =
      positive_divisors(mpz_class(kManyDivisors), budget);
  ASSERT_TRUE(divisors && *divisors);
  // The exponents 6, 4, 2 and six ones give 7·5·3·2⁶ = 6,720.
  EXPECT_EQ((*divisors)->size(), 6720u);

  // N·x³ + x + N: none of the 400 smallest candidates is a root, so all of
  // them are tried.
  const CoefficientList many = list_of({kManyDivisors, "1", "0", kManyDivisors});
  ComputationBudget search = start_computation_budget();
  EXPECT_EQ(find_rational_root(many, search), RootOutcome(std::nullopt));
  EXPECT_LT(search.steps, kBudgetStepLimit);
  // A candidate that is not a root costs three steps: one for itself and one for each of its two
  // signs.
  EXPECT_GE(search.steps, 3 * kRationalRootCandidateLimit);

  // A prime end coefficient costs a million trial divisions.
  const CoefficientList primes = list_of({kLargePrime, "1", "0", kLargePrime});
  ComputationBudget slow = start_computation_budget();
  EXPECT_EQ(find_rational_root(primes, slow), RootOutcome(std::nullopt));
  // Trial division runs from 2 to 999,999 for both end coefficients, which charges 976 steps each
  // at 1,024 trials per step.
  EXPECT_LT(slow.steps, kBudgetStepLimit);

  // The cancel is seen among the trial divisions and among the merged pairs,
  // not only once candidates are evaluated: the first check passes, the
  // second reads the cancel.
  int checks = 0;
  ComputationBudget dividing = start_computation_budget();
  dividing.outside_cancel_hook = [&checks] { return ++checks > 1; };
  EXPECT_EQ(failure_of(positive_divisors(mpz_class(kLargePrime), dividing)).code, "canceled");
  // The next hook captures the same counter, so it goes back to zero to let the merge pass its
  // first check.
  checks = 0;
  ComputationBudget merging = start_computation_budget();
  merging.outside_cancel_hook = [&checks] { return ++checks > 1; };
  EXPECT_EQ(failure_of(smallest_root_candidates(**divisors, **divisors, kRationalRootCandidateLimit, merging)).code,
            "canceled");

  ComputationBudget flagged = start_computation_budget();  // before any work
  // Factoring this number takes 18 trials, too few for a charge, so the flag is first seen after
  // the divisors are found.
  flagged.cancel_flag->store(true);
  EXPECT_EQ(failure_of(find_rational_root(many, flagged)).code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::real_roots_test
