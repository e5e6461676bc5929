/*
 * Checks interval enclosures and domain coverage against tables of named cases, with intervals
 * placed at and beside poles, domain edges and piece boundaries. The local helper encloses an
 * expression over an interval of x from depth 0 with a new visit counter, so no case uses up
 * another's allowance. A missing enclosure is a result like any other here: it is written as
 * nullopt, and a table case passes only when presence and both bounds agree. The limits test
 * instead carries one counter through two calls, to pin the last visit that is still accepted.
 */
#include "core/functions/interval_enclosure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/numeric_domains.h"

namespace kelvra::core::interval_enclosure_test {
namespace {

namespace fe = function_expr;
using namespace kelvra::core::testing;

// Bindings default to none, so a free symbol other than x has no value unless the test passes one.
std::optional<NumericEnclosure> enclose(const FunctionExpr& expression, double lo, double hi,
                                        const NumericBindings& bindings = {}) {
  std::uint64_t visits = 0;
  return functions_enclose_numeric(expression, "x", lo, hi, bindings, 0, visits);
}

struct EnclosureCase {
  const char* name;
  FunctionExpr expression;
  double lo;
  double hi;
  std::optional<NumericEnclosure> expected;
};

// The closed pieces [0, 1] and [1, 2] share the point 1. An interval such as [0.5, 1.5] therefore
// fits in neither piece, while [1, 1] fits in both, and the two values 1 and 2 conflict there.
FunctionExpr piecewise_zero_one_two() {
  return fe::Piecewise{{Piece{"x", fx_closed_domain(0, 1), fx_num(1)}, Piece{"x", fx_closed_domain(1, 2), fx_num(2)}}};
}

TEST(FunctionsEncloseNumeric, Table) {
  const FunctionExpr x = fx_sym("x");
  // acos(-1) is π, so this is acos(0): the upper bound expected once the decreasing acos swaps the
  // ends of [0, 1].
  const double half_pi = std::acos(-1.0) / 2;
  const EnclosureCase cases[] = {
      {"1/x across its pole", fx_div(fx_num(1), x), -1, 1, std::nullopt},
      {"1/x away from its pole", fx_div(fx_num(1), x), 1, 2, NumericEnclosure{0.5, 1}},
      {"divisor touching zero", fx_div(fx_num(1), x), 0, 1, std::nullopt},
      {"x squared across zero", fx_ipow(x, 2), -2, 1, NumericEnclosure{0, 4}},
      {"x cubed", fx_ipow(x, 3), -2, 1, NumericEnclosure{-8, 1}},
      {"x to the minus two across zero", fx_ipow(x, -2), -1, 1, std::nullopt},
      {"x to the minus one, negative", fx_ipow(x, -1), -2, -1, NumericEnclosure{-1, -0.5}},
      {"x to the zero away from zero", fx_ipow(x, 0), 1, 2, NumericEnclosure{1, 1}},
      {"tan over a pole", fx_call("tan", x), 1, 2, std::nullopt},
      {"tan between poles", fx_call("tan", x), -1, 1, NumericEnclosure{std::tan(-1.0), std::tan(1.0)}},
      {"sqrt of negatives", fx_call("sqrt", x), -1, 1, std::nullopt},
      {"sqrt", fx_call("sqrt", x), 0, 4, NumericEnclosure{0, 2}},
      {"log at zero", fx_call("log", x), 0, 1, std::nullopt},
      {"acos reverses", fx_call("acos", x), 0, 1, NumericEnclosure{0, half_pi}},
      {"asin past one", fx_call("asin", x), 0, 2, std::nullopt},
      {"sin of a small cell", fx_call("sin", x), 0, 0.001, NumericEnclosure{-1, 1}},
      {"abs across zero", fx_call("abs", x), -3, 2, NumericEnclosure{0, 3}},
      {"abs of negatives", fx_call("abs", x), -3, -2, NumericEnclosure{2, 3}},
      {"unknown name", fx_call("ln", x), 1, 2, std::nullopt},
      {"product with a negative constant", fx_mul(fx_num(-2), fx_add(x, fx_num(1))), 0, 1, NumericEnclosure{-4, -2}},
      {"negation", fx_neg(x), 1, 3, NumericEnclosure{-3, -1}},
      {"real power", fx_rpow(x, fx_frac("1", "2")), 1, 4, NumericEnclosure{1, 2}},
      {"real power of a base reaching zero", fx_rpow(x, fx_num(2)), 0, 4, std::nullopt},
      {"call of a declared function", fe::FunctionCall{"f", x}, 0, 1, std::nullopt},
      {"overflow", fx_call("exp", x), 0, 1000, std::nullopt},
      {"no piece covers", piecewise_zero_one_two(), 0.5, 1.5, std::nullopt},
      {"first piece covers", piecewise_zero_one_two(), 0.2, 0.8, NumericEnclosure{1, 1}},
      // Both pieces hold 1: the function is not defined there.
      {"two pieces cover", piecewise_zero_one_two(), 1, 1, std::nullopt},
      {"piece over another variable", fe::Piecewise{{Piece{"t", fx_closed_domain(0, 1), fx_num(1)}}}, 0.2, 0.8,
       std::nullopt},
      {"no pieces", fe::Piecewise{}, 0, 1, std::nullopt},
      // t ↦ 1/t on [1, 2] applied to x + 1.
      {"composition inside its domain",
       fe::Applied{"t", fx_add(x, fx_num(1)), fx_div(fx_num(1), fx_sym("t")), fx_closed_domain(1, 2)}, 0, 1,
       NumericEnclosure{0.5, 1}},
      {"composition leaving its domain",
       fe::Applied{"t", fx_add(x, fx_num(1)), fx_div(fx_num(1), fx_sym("t")), fx_closed_domain(1, 2)}, 0, 2,
       std::nullopt},
      {"restriction inside", fe::Restricted{x, x, fx_closed_domain(0, 1)}, 0, 1, NumericEnclosure{0, 1}},
      {"restriction outside", fe::Restricted{x, x, fx_closed_domain(0, 1)}, 0, 2, std::nullopt},
  };
  for (const EnclosureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = enclose(c.expression, c.lo, c.hi);
    // A mismatch in presence ends the whole test here, which keeps the dereferences below from
    // reading an empty optional.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (!result) continue;
    // The comparison allows a few units in the last place, since the steps behind a bound may
    // round differently from the expected value.
    EXPECT_DOUBLE_EQ(result->lower, c.expected->lower);
    EXPECT_DOUBLE_EQ(result->upper, c.expected->upper);
  }
}

TEST(FunctionsEncloseNumeric, ParametersComeFromTheBindings) {
  const FunctionExpr body = fx_mul(fx_sym("a"), fx_sym("x"));
  // The variable runs over the interval even when the bindings hold a value
  // for it, as they do while a plot samples.
  EXPECT_EQ(enclose(body, 1, 2, {{"a", 3}, {"x", 100}}), (NumericEnclosure{3, 6}));
  // The value for x does not help: a has none, so the product has no enclosure.
  EXPECT_EQ(enclose(body, 1, 2, {{"x", 1}}), std::nullopt);
}

// Pins both limits from each side: the deepest nesting and the last visit that still give an
// enclosure, then one step more of each.
TEST(FunctionsEncloseNumeric, DepthAndVisitLimits) {
  FunctionExpr nested = fx_sym("x");
  // 64 negations put x at depth 64, the deepest accepted level. Their number is even, so the signs
  // cancel and [1, 2] comes back unchanged.
  for (int i = 0; i < 64; ++i) nested = fx_neg(std::move(nested));
  EXPECT_EQ(enclose(nested, 1, 2), (NumericEnclosure{1, 2}));
  // One more negation puts x at depth 65, and the whole expression loses its enclosure.
  EXPECT_EQ(enclose(fx_neg(nested), 1, 2), std::nullopt);

  // The second operand of a binary node sits one level deeper, like the first.
  FunctionExpr right_nested = fx_sym("x");
  // Adding 0 keeps the bounds at [1, 2], so only the depth of the second operand is under test.
  for (int i = 0; i < 64; ++i) right_nested = fx_add(fx_num(0), std::move(right_nested));
  EXPECT_EQ(enclose(right_nested, 1, 2), (NumericEnclosure{1, 2}));
  EXPECT_EQ(enclose(fx_add(fx_num(0), right_nested), 1, 2), std::nullopt);

  // The first call raises the counter to exactly the limit and succeeds. The second goes one past
  // it and fails, but its visit stays counted, hence limit + 1 at the end.
  std::uint64_t visits = kNumericVisitLimit - 1;
  EXPECT_EQ(functions_enclose_numeric(fx_sym("x"), "x", 0, 1, {}, 0, visits), (NumericEnclosure{0, 1}));
  EXPECT_EQ(functions_enclose_numeric(fx_sym("x"), "x", 0, 1, {}, 0, visits), std::nullopt);
  EXPECT_EQ(visits, kNumericVisitLimit + 1);
}

struct CoverCase {
  const char* name;
  RealDomain domain;
  double a;
  double b;
  bool covered;
};

TEST(DomainCoversIntervalNumeric, Table) {
  // The line without 0, ±π, ±2π and so on: [3, 4] contains π ≈ 3.14159, while [1, 2] lies strictly
  // between 0 and π.
  const RealDomain all_but_pi_multiples{{Interval{}}, {}, {PeriodicExclusion{fx_num(0), fx_pi()}}};
  // Together the pieces fill [0, 2], yet [0.5, 1.5] is not covered, because one single interval
  // has to hold all of it.
  RealDomain two_pieces{{fx_interval(fx_num(0), fx_num(1)), fx_interval(fx_num(1), fx_num(2))}, {}, {}};
  RealDomain half_open{{fx_interval(fx_num(0), fx_num(1))}, {}, {}};
  // The domain becomes [0, 1), so [0, 1] fails on its right end alone.
  half_open.intervals[0].upper_closed = false;
  // The bound 1/0 cannot be evaluated, which rules out the first interval only; the second has no
  // bounds and still covers [0, 1].
  const RealDomain broken_bound{{fx_interval(fx_div(fx_num(1), fx_num(0)), std::nullopt), Interval{}}, {}, {}};
  // An exclusion whose period is unknown could fall anywhere, so the answer is false even though
  // the interval itself is unbounded.
  const RealDomain broken_period{{Interval{}}, {}, {PeriodicExclusion{fx_num(0), fx_div(fx_num(1), fx_num(0))}}};
  const CoverCase cases[] = {
      {"periodic exclusion inside", all_but_pi_multiples, 3, 4, false},
      {"periodic exclusion outside", all_but_pi_multiples, 1, 2, true},
      {"excluded point inside", fx_reals_without(0), -1, 1, false},
      {"excluded point outside", fx_reals_without(0), 0.5, 1, true},
      {"within one interval", fx_closed_domain(0, 2), 0, 2, true},
      {"union of two intervals", two_pieces, 0.5, 1.5, false},
      {"open end", half_open, 0, 1, false},
      {"no intervals", RealDomain{}, 0, 1, false},
      {"a later interval serves when a bound fails", broken_bound, 0, 1, true},
      {"a period that fails", broken_period, 1, 2, false},
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t visits = 0;
    EXPECT_EQ(domain_covers_interval_numeric(c.domain, c.a, c.b, visits), c.covered);
  }
}

}  // namespace
}  // namespace kelvra::core::interval_enclosure_test
