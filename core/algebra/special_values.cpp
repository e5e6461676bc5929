/*
 * Builds the table of exact sine, cosine and tangent values and uses it to recognise equations in
 * one trigonometric call. The matcher moves everything to one side, replaces the call by a
 * placeholder symbol, and tries each table value in the resulting expression. For degrees above
 * one it also counts the real roots the function can reach, so an equation with a root outside the
 * table is refused rather than half solved. The single-value matcher is a filter over the general
 * one. Failures and a spent budget end as an empty result.
 */
#include "core/algebra/special_values.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/algebra/angle_forms.h"
#include "core/algebra/engine_helpers.h"
#include "core/algebra/real_roots.h"
#include "core/algebra/trig_expressions.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rewrite.h"

namespace kelvra::core {
namespace {

Expr special_half() { return make_rational(rational_fraction(1, 2)); }
Expr special_root(std::int64_t radicand) { return expr::Root{make_integer(radicand)}; }
Expr special_root_over(std::int64_t radicand, std::int64_t denominator) {
  return expr_over_integer(special_root(radicand), denominator);
}

}  // namespace

// The branches list only the positive values; the loop below derives the negative ones. That gives
// nine rows for "sen" and "cos", seven for "tg", and the zero row alone for another name.
std::vector<SpecialValue> special_values_of(std::string_view function) {
  std::vector<SpecialValue> base;
  SpecialValue zero{make_integer(0), rational_zero()};
  if (function == "tg") {
    base = {{special_root_over(3, 3), rational_fraction(1, 6)},
            {make_integer(1), rational_fraction(1, 4)},
            {special_root(3), rational_fraction(1, 3)}};
  } else if (function == "sen") {
    base = {{special_half(), rational_fraction(1, 6)},
            {special_root_over(2, 2), rational_fraction(1, 4)},
            {special_root_over(3, 2), rational_fraction(1, 3)},
            {make_integer(1), rational_fraction(1, 2)}};
  } else if (function == "cos") {
    // The cosine vanishes at a quarter turn, which is 1/2 in half-turns, so the default angle 0 of
    // the zero row is replaced before the row is stored.
    zero.angle = rational_fraction(1, 2);
    base = {{special_root_over(3, 2), rational_fraction(1, 6)},
            {special_root_over(2, 2), rational_fraction(1, 4)},
            {special_half(), rational_fraction(1, 3)},
            {make_integer(1), rational_zero()}};
  }
  std::vector<SpecialValue> table;
  table.reserve(1 + 2 * base.size());
  table.push_back(std::move(zero));
  for (SpecialValue& row : base) {
    // The table's angles are small fractions: these differences never leave
    // the bound.
    BoundedRational negative_angle =
        function == "cos" ? *rational_subtract(rational_one(), row.angle) : rational_negate(row.angle);
    // Sine and tangent are odd, so 1/2 at 1/6 gives −1/2 at −1/6; for the cosine, cos(π − a) =
    // −cos a turns 1/2 at 1/3 into −1/2 at 2/3. This row must be built before the next push, which
    // moves the value and the angle out of `row`.
    table.push_back(SpecialValue{expr::Negate{row.value}, std::move(negative_angle)});
    table.push_back(std::move(row));
  }
  return table;
}

namespace {

// The test is exact: for v − 1/2 the row 1/2 leaves a zero numerator. A form that cannot be
// computed reads as "does not vanish", so a false result is not proof that the row fails the
// equation.
bool special_value_zeroes(const SpecialValue& row, const Expr& difference, ComputationBudget& budget) {
  const auto form = expr_to_rational_form(expr_substitute_symbol(difference, kTrigValueSymbol, row.value), budget);
  return form && form->numerator.is_zero();
}

// The distinct real roots of the polynomial that are values of the
// function: those in [−1, 1] for the sine and the cosine, every one for any
// other function.
MathOutcome<std::size_t> count_roots_in_function_range(const CoefficientList& coefficients,
                                                       std::string_view function, ComputationBudget& budget) {
  // Repeated roots must count once, because the caller compares this number with a count of
  // distinct table rows.
  MathOutcome<CoefficientList> square_free = square_free_part(coefficients, budget);
  if (!square_free) return std::unexpected(std::move(square_free.error()));
  if (function != "sen" && function != "cos") return count_distinct_real_roots(*square_free, budget);
  MathOutcome<SturmChain> chain = build_sturm_chain(*square_free, budget);
  if (!chain) return std::unexpected(std::move(chain.error()));
  const BoundedRational upper = rational_one();
  const BoundedRational lower = rational_negate(upper);
  // At a root of a square-free polynomial its chain changes sign as just
  // right of it: V(−1) − V(1) counts the roots in (−1, 1], and −1 is looked
  // at apart.
  MathOutcome<std::size_t> at_lower = count_sign_changes_at(*chain, lower, budget);
  if (!at_lower) return at_lower;
  MathOutcome<std::size_t> at_upper = count_sign_changes_at(*chain, upper, budget);
  if (!at_upper) return at_upper;
  MathOutcome<BoundedRational> lower_value = evaluate_coefficients_at(*square_free, lower, budget);
  if (!lower_value) return std::unexpected(std::move(lower_value.error()));
  // For v² − 1 the chain is v² − 1, 2v and a positive constant: one sign change at −1, none at 1,
  // so the difference counts the root 1, and the zero value at −1 adds the other for a total of 2.
  // The count of changes never grows from left to right, so the unsigned subtraction cannot wrap.
  return *at_lower - *at_upper + (rational_is_zero(*lower_value) ? 1 : 0);
}

}  // namespace

std::optional<SpecialValue> first_zeroing_special_value(std::span<const SpecialValue> rows, const Expr& difference,
                                                        ComputationBudget& budget) {
  for (const SpecialValue& row : rows) {
    if (special_value_zeroes(row, difference, budget)) return row;
  }
  return std::nullopt;
}

std::vector<SpecialValue> zeroing_special_values(std::span<const SpecialValue> rows, const Expr& difference,
                                                 ComputationBudget& budget) {
  std::vector<SpecialValue> zeroing;
  for (const SpecialValue& row : rows) {
    if (special_value_zeroes(row, difference, budget)) zeroing.push_back(row);
  }
  return zeroing;
}

std::optional<TrigEquationValues> match_trig_equation_values(const Expr& left, const Expr& right,
                                                             std::string_view unknown, ComputationBudget& budget) {
  const Expr difference = expr_difference(left, right);
  std::vector<TrigCall> calls;
  if (!collect_trig_calls_of(difference, unknown, calls) || calls.empty()) return std::nullopt;
  const TrigCall& first = calls.front();
  // One symbol will stand for every call, which is right only if they are the same call: sen x +
  // cos x or sen x + sen 2x is refused here, before the rewrite.
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].function != first.function || !exprs_exactly_equal(calls[i].argument, first.argument, budget)) {
      return std::nullopt;
    }
  }
  const auto argument = angle_form_of(first.argument, unknown, std::nullopt);
  // A zero coefficient would leave no unknown to solve for. A rational constant, as in sen(x + 1),
  // is refused because the table's angles are fractions of π and the result has no field for such
  // a shift.
  if (!argument || rational_is_zero(argument->unknownCoefficient) || !rational_is_zero(argument->constantTerm)) {
    return std::nullopt;
  }
  const Expr rewritten = rewrite_expr_with_rule(
      difference, replace_calls_with_symbol(first.function, std::string(unknown), std::string(kTrigValueSymbol)));
  const auto form = expr_to_rational_form(rewritten, budget);
  if (!form || !form->conditions.empty()) return std::nullopt;
  const std::uint16_t degree = polynomial_degree_in(form->numerator, kTrigValueSymbol);
  // The call cancelled out, as in sen x = sen x, so the equation says nothing about its value.
  if (degree == 0) return std::nullopt;
  const std::vector<SpecialValue> table = special_values_of(first.function);
  std::vector<SpecialValue> values;
  if (degree == 1) {
    // One value of the call: the row that vanishes, whatever else the
    // coefficients hold.
    auto row = first_zeroing_special_value(table, rewritten, budget);
    if (!row) return std::nullopt;
    values.push_back(std::move(*row));
  } else {
    // The root count needs plain rational coefficients, so an equation of higher degree with
    // another letter in them stops here, unlike the linear case.
    const auto coefficients = coefficients_in_unknown(form->numerator, kTrigValueSymbol);
    if (!coefficients) return std::nullopt;
    values = zeroing_special_values(table, rewritten, budget);
    if (values.empty()) return std::nullopt;
    // A root the table lacks would be solutions lost: sen x·(3 sen x − 1) = 0
    // vanishes at the row 0 and at 1/3.
    const auto in_range = count_roots_in_function_range(*coefficients, first.function, budget);
    // The rows have distinct values within the range and each one found is a root, so equal counts
    // mean none is lacking. For sen²x = 1/4 both counts are 2. The comparison also catches a row
    // skipped because its form could not be computed: the list is then too short and the match is
    // refused.
    if (!in_range || *in_range != values.size()) return std::nullopt;
  }
  return TrigEquationValues{first.function, argument->unknownCoefficient, argument->piCoefficient,
                            std::move(values)};
}

std::optional<TrigEquationMatch> match_trig_equation(const Expr& left, const Expr& right, std::string_view unknown,
                                                     ComputationBudget& budget) {
  auto matched = match_trig_equation_values(left, right, unknown, budget);
  // The number of values decides, not the degree: sen²x = 0 has the single value 0 and passes,
  // while sen²x = 1 has −1 and 1 and does not.
  if (!matched || matched->values.size() != 1) return std::nullopt;
  SpecialValue& row = matched->values.front();
  // The row is a reference into the local `matched`, so its parts can be moved out. The angle
  // comes before the value here, the reverse of their order in SpecialValue.
  return TrigEquationMatch{std::move(matched->function), std::move(matched->alpha), std::move(matched->beta),
                           std::move(row.angle), std::move(row.value)};
}

}  // namespace kelvra::core
