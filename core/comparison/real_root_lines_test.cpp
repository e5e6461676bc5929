#include "core/comparison/real_root_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/algebra/testing/relation_forms.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::real_root_lines_test {
namespace {

using testing::failure_of;
using testing::q;
using testing::relation_of;

constexpr std::string_view kX = "s:x";

MathOutcome<LineComparison> compare(std::string_view previous, std::string_view next, bool complex_domain = false) {
  ComputationBudget budget = start_computation_budget();
  return compare_by_real_roots(test_support::read_test_item(previous), test_support::read_test_item(next),
                               relation_of(previous).form, relation_of(next).form, kX, complex_domain, budget);
}

TEST(RealRootLines, SameRealSolutionsAreEquivalent) {
  struct Case {
    const char* previous;
    const char* next;
  };
  const Case cases[] = {
      // The complex roots of x³ − 8 do not count.
      {"x^3 = 8", "x = 2"},
      // Multiplicities do not count.
      {"(x-1)^2 (x+2) = 0", "(x-1)(x+2) = 0"},
      // Neither line has a real solution.
      {"x^4 + 1 = 0", "x^2 = -3"},
      // 0 is not admissible in the previous line.
      {"(x^3 - x)/x = 0", "x^2 = 1"},
  };
  for (const Case& c : cases) {
    auto comparison = compare(c.previous, c.next);
    ASSERT_TRUE(comparison) << c.previous << " | " << c.next << ": " << comparison.error();
    EXPECT_EQ(*comparison, LineComparison{line_comparison::Equivalent{}}) << c.previous << " | " << c.next;
  }
}

TEST(RealRootLines, RationalWitnessBindsTheUnknownWithBothEvaluations) {
  struct Case {
    const char* previous;
    const char* next;
    const char* at;
    std::optional<BoundedRational> previous_value;
    std::optional<BoundedRational> next_value;
  };
  const Case cases[] = {
      {"x^3 - x = 0", "x^2 - 1 = 0", "0", q("0"), q("-1")},
      // The next line's condition x removes its root 0; it is undefined there.
      {"x^3 - 2x = 0", "(x^3 - 2x)/x = 0", "0", q("0"), std::nullopt},
      // A solution the next line gained.
      {"x^2 - 1 = 0", "x^3 - x = 0", "0", q("-1"), q("0")},
      // A rational root of the next line comes before an irrational one of
      // the previous line.
      {"x^3 = 2", "x^3 = 8", "2", q("6"), q("0")},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.previous) + " | " + c.next;
    auto comparison = compare(c.previous, c.next);
    ASSERT_TRUE(comparison) << label << ": " << comparison.error();
    const auto* differs = std::get_if<line_comparison::Differs>(&*comparison);
    ASSERT_NE(differs, nullptr) << label;
    const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
    ASSERT_NE(values, nullptr) << label;
    EXPECT_EQ(values->values, (SymbolValues{{std::string(kX), make_rational(q(c.at))}})) << label;
    EXPECT_EQ(values->previous.value, c.previous_value) << label;
    EXPECT_EQ(values->next.value, c.next_value) << label;
  }
}

TEST(RealRootLines, IrrationalWitnessIsTheSmallestRootToThreeDecimals) {
  struct Case {
    const char* previous;
    const char* next;
    line_witness::ApproximateRoot expected;
  };
  const Case cases[] = {
      {"x^3 = 2", "x^3 = 3", {std::string(kX), "1.260", true}},
      // The next line gains ±√2; the smaller one is named.
      {"x^3 + x = 0", "x^3 = 2x", {std::string(kX), "-1.414", false}},
  };
  for (const Case& c : cases) {
    auto comparison = compare(c.previous, c.next);
    ASSERT_TRUE(comparison) << c.previous << ": " << comparison.error();
    EXPECT_EQ(*comparison, LineComparison{line_comparison::Differs{c.expected}}) << c.previous << " | " << c.next;
  }
}

TEST(RealRootLines, UndecidableComparisonsAndFailures) {
  // Degree 13 cannot be read as a line; the form is built directly.
  RationalForm thirteenth;
  thirteenth.numerator = Polynomial::from_terms(
      {{Monomial{{std::string(kX), 13}}, rational_one()}, {Monomial{}, rational_from_integer(-1)}});
  ComputationBudget budget = start_computation_budget();
  const ScalarItem line = test_support::read_test_item("x = 1");
  auto comparison =
      compare_by_real_roots(line, line, thirteenth, relation_of("x = 1").form, kX, false, budget);
  ASSERT_TRUE(comparison) << comparison.error();
  EXPECT_EQ(*comparison, LineComparison{line_comparison::Unavailable{"degree_unavailable"}});

  comparison = compare("x^3 = 8", "x = 2", true);
  ASSERT_TRUE(comparison) << comparison.error();
  EXPECT_EQ(*comparison, LineComparison{line_comparison::Unavailable{"degree_unavailable"}});

  // A line that holds for every value is refused before any polynomial is
  // built, so the other symbol of the next line raises nothing.
  comparison = compare("x^3 - x^3 = 0", "x^3 = y");
  ASSERT_TRUE(comparison) << comparison.error();
  EXPECT_EQ(*comparison, LineComparison{line_comparison::Unavailable{"check_unavailable"}});

  EXPECT_EQ(failure_of(compare("x^3 = 8", "x^3 = y")).code, "needs_context");
}

}  // namespace
}  // namespace kelvra::core::real_root_lines_test
