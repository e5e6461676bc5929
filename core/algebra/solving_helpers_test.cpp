#include "core/algebra/solving_helpers.h"

#include <gtest/gtest.h>

namespace kelvra::core::solving_helpers_test {
namespace {

using Row = std::vector<BoundedRational>;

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
  const Polynomial bare_prefix = polynomial_from_symbol("surd:");
  const Polynomial x = polynomial_from_symbol("x");
  const Polynomial no_colon = polynomial_from_symbol("surd");
  const Polynomial constant = polynomial_one();
  const Polynomial zero;
  const Polynomial mixed = Polynomial::from_terms(
      {{Monomial{{"surd:3", 1}, {"y", 2}}, rational_one()}, {Monomial{}, rational_from_integer(4)}});

  EXPECT_TRUE(polynomials_only_surds(std::vector<Polynomial>{}));
  EXPECT_TRUE(polynomials_only_surds(std::vector<Polynomial>{surd, bare_prefix, constant, zero}));
  EXPECT_FALSE(polynomials_only_surds(std::vector<Polynomial>{surd, x}));
  EXPECT_FALSE(polynomials_only_surds(std::vector<Polynomial>{no_colon}));
  EXPECT_FALSE(polynomials_only_surds(std::vector<Polynomial>{mixed}));
}

TEST(SolvingHelpers, BothSidesKeepTheSideFirst) {
  const Expr side = expr::Add{{make_symbol("s:x"), make_integer(1)}};
  const Expr term = make_integer(2);
  EXPECT_EQ(build_both_sides_expression("divide_both_sides", term, side), Expr(expr::Divide{side, term}));
  EXPECT_EQ(build_both_sides_expression("add_both_sides", term, side), Expr(expr::Add{{side, term}}));
  EXPECT_EQ(build_both_sides_expression("multiply_both_sides", term, side), Expr(expr::Multiply{{side, term}}));
  // Any other name multiplies, and names are compared exactly.
  EXPECT_EQ(build_both_sides_expression("Divide_both_sides", term, side), Expr(expr::Multiply{{side, term}}));
}

}  // namespace
}  // namespace kelvra::core::solving_helpers_test
