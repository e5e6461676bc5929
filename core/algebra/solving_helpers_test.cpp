/*
 * Checks the solving helpers on small inputs worked out by hand, comparing exact rationals,
 * polynomials and expression trees by equality and using a tolerance only for the floating-point
 * value. Table-driven cases carry a name or an expression that is printed on failure. The last
 * test also checks the JSON record of a relation.
 */
#include "core/algebra/solving_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/algebra/rational_form_json.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::solving_helpers_test {
namespace {

// The shared expression helpers; in a unity batch kelvra::core::test_support
// (the JSON cases) would otherwise be found first.
namespace test_support = kelvra::test_support;

using Row = std::vector<BoundedRational>;

// Lists the coefficients first and the constant term last, the layout find_inconsistent_row reads:
// {0, 0, 5} with two unknowns is 0 = 5.
Row row_of(std::initializer_list<std::int64_t> values) {
  Row row;
  for (const std::int64_t value : values) row.push_back(rational_from_integer(value));
  return row;
}

TEST(SolvingHelpers, FindsTheFirstRowReadingZeroEqualsNonzero) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::size_t unknowns;
    std::optional<std::size_t> expected;
  };
  // The expected value is the row's position in the list, not a count: in the first case the
  // contradiction follows two harmless rows and sits at index 2. The case without a constant term
  // has exactly as many entries as unknowns, the longest row that must still be passed over.
  const Case cases[] = {
      {"contradiction after a zero row", {row_of({1, 0, 3}), row_of({0, 0, 0}), row_of({0, 0, 5})}, 2, 2},
      {"a zero row is no contradiction", {row_of({1, 0, 3}), row_of({0, 0, 0})}, 2, std::nullopt},
      {"the first of two", {row_of({0, 0, -1}), row_of({0, 0, 5})}, 2, 0},
      {"a nonzero coefficient", {row_of({0, 2, 5})}, 2, std::nullopt},
      {"no unknowns", {row_of({0}), row_of({7})}, 0, 1},
      {"a row without its constant term", {row_of({0, 0})}, 2, std::nullopt},
      {"no rows", {}, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_inconsistent_row(c.rows, c.unknowns), c.expected) << c.name;
  }
  // Fractions count by value, not by their parts.
  const std::vector<Row> fractions{{rational_zero(), rational_from_parts("1", "3").value()}};
  EXPECT_EQ(find_inconsistent_row(fractions, 1), 0u);
}

TEST(SolvingHelpers, PolynomialsOfSurdsOnly) {
  const Polynomial surd = polynomial_from_symbol("surd:2");
  // The prefix alone is enough, since the check is only how the name starts; "surd" without the
  // colon is the near miss that must fail.
  const Polynomial bare_prefix = polynomial_from_symbol("surd:");
  const Polynomial x = polynomial_from_symbol("x");
  const Polynomial no_colon = polynomial_from_symbol("surd");
  const Polynomial constant = polynomial_one();
  const Polynomial zero;
  // This is surd:3 · y² + 4: a single foreign factor beside a surd, in one term of two, must
  // already make the answer false.
  const Polynomial mixed = Polynomial::from_terms(
      {{Monomial{{"surd:3", 1}, {"y", 2}}, rational_one()}, {Monomial{}, rational_from_integer(4)}});

  EXPECT_TRUE(polynomials_only_surds(std::vector<Polynomial>{}));
  EXPECT_TRUE(polynomials_only_surds(std::vector<Polynomial>{surd, bare_prefix, constant, zero}));
  EXPECT_FALSE(polynomials_only_surds(std::vector<Polynomial>{surd, x}));
  EXPECT_FALSE(polynomials_only_surds(std::vector<Polynomial>{no_colon}));
  EXPECT_FALSE(polynomials_only_surds(std::vector<Polynomial>{mixed}));
}

TEST(SolvingHelpers, BothSidesKeepTheSideFirst) {
  // Side and term are different trees, so swapped operands would fail the comparison, for addition
  // and multiplication as well as for division.
  const Expr side = expr::Add{{make_symbol("s:x"), make_integer(1)}};
  const Expr term = make_integer(2);
  EXPECT_EQ(build_both_sides_expression("divide_both_sides", term, side), Expr(expr::Divide{side, term}));
  EXPECT_EQ(build_both_sides_expression("add_both_sides", term, side), Expr(expr::Add{{side, term}}));
  EXPECT_EQ(build_both_sides_expression("multiply_both_sides", term, side), Expr(expr::Multiply{{side, term}}));
  // Any other name multiplies, and names are compared exactly.
  EXPECT_EQ(build_both_sides_expression("Divide_both_sides", term, side), Expr(expr::Multiply{{side, term}}));
}

TEST(SolvingHelpers, ValueOfALineAtAFloatingPointArgument) {
  struct Case {
    const char* expression;
    double argument;
    std::optional<double> expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The empty results come from different steps: 1/x at 0 has no value after substitution,
  // infinity and NaN are refused before any text is written, and 1e100 is finite but its 101-digit
  // text is not accepted as a bounded rational.
  const Case cases[] = {
      {"1/x", 0.0, std::nullopt},
      {"x^2", 0.1, 1.0 / 100.0},
      {"x", -0.5, -0.5},
      {"2x + 1", 3.0, 7.0},
      {"x", std::numeric_limits<double>::infinity(), std::nullopt},
      {"x", nan, std::nullopt},
      {"x", 1e100, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh budget for each case keeps the work of one from affecting the next.
    ComputationBudget budget = start_computation_budget();
    const auto value = line_value_at_float(test_support::read_test_expression(c.expression), "s:x", c.argument, budget);
    // The presence check must stop the test on a mismatch, because the comparison below
    // dereferences the expected value.
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.expression << " at " << c.argument;
    if (value) {
      EXPECT_NEAR(*value, *c.expected, 1e-15) << c.expression << " at " << c.argument;
    }
  }
}

TEST(SolvingHelpers, SplitsAPolynomialLinearInALetter) {
  using testing::poly;
  const Monomial x = {{"x", 1}};
  const Monomial y = {{"y", 1}};
  const Monomial xy = {{"x", 1}, {"y", 1}};
  // 3xy + 2y − 5 is (3y)·x + (2y − 5), so the first part loses x but keeps y.
  const auto [coefficient, rest] = split_linear_in_letter(poly({{3, xy}, {2, y}, {-5}}), "x");
  EXPECT_EQ(coefficient, poly({{3, y}}));
  EXPECT_EQ(rest, poly({{2, y}, {-5}}));
  // The square goes into neither part.
  const auto [linear, none] = split_linear_in_letter(poly({{1, {{"x", 2}}}, {1, x}}), "x");
  EXPECT_EQ(linear, poly({{1}}));
  EXPECT_TRUE(none.is_zero());
}

TEST(SolvingHelpers, AdmissibleRootsLeaveOutRepeatsAndUndefinedPoints) {
  using testing::poly;
  using testing::q;
  const Monomial x = {{"x", 1}};
  const Monomial x2 = {{"x", 2}};
  // The form is filled in by hand so that numerator and condition still share x − 1; the exclusion
  // can only be seen while that factor is present.
  RationalForm form;
  // (x² − 1)/(x − 1) as written: x = 1 is no solution.
  form.numerator = poly({{1, x2}, {-1}});
  form.conditions = {poly({{1, x}, {-1}})};
  ComputationBudget budget = start_computation_budget();
  auto admissible = admissible_root_polynomial("x", form, budget);
  ASSERT_TRUE(admissible) << admissible.error();
  // Coefficients run from the constant term upwards: {1, 1} is x + 1, whose root −1 is the one
  // solution left.
  EXPECT_EQ(*admissible, (CoefficientList{q("1"), q("1")}));
  // (x − 2)² has the one simple root 2.
  form.numerator = poly({{1, x2}, {-4, x}, {4}});
  // Without conditions only the square-free step acts, so the result x − 2 shows that the repeated
  // factor was reduced.
  form.conditions.clear();
  admissible = admissible_root_polynomial("x", form, budget);
  ASSERT_TRUE(admissible) << admissible.error();
  EXPECT_EQ(*admissible, (CoefficientList{q("-2"), q("1")}));
}

TEST(SolvingHelpers, RecordAndNames) {
  const ScalarItem next = test_support::read_test_item("x = 2");
  // std::get throws if the text was read as something other than a relation, which fails the test
  // here rather than in the JSON checks.
  const Meaning relation = std::get<item::Relation>(next);
  const nlohmann::json record = scalar_item_record(relation);
  EXPECT_EQ(record["kind"], "expression");
  EXPECT_EQ(record["meaning"]["family"], (nlohmann::json{{"id", "scalar-v1"}, {"version", 2}}));
  EXPECT_EQ(record["notation"], "x = 2");

  // "xx" contains "x", so this case shows that whole names are compared, not parts of them.
  EXPECT_TRUE(symbol_absent_from("x", {"xx", "y"}));
  EXPECT_FALSE(symbol_absent_from("y", {"xx", "y"}));
}

}  // namespace
}  // namespace kelvra::core::solving_helpers_test
