#include "core/algebra/special_values.h"

#include <utility>

#include "core/algebra/angle_forms.h"
#include "core/algebra/engine_helpers.h"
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
    table.push_back(SpecialValue{expr::Negate{row.value}, std::move(negative_angle)});
    table.push_back(std::move(row));
  }
  return table;
}

std::optional<SpecialValue> first_zeroing_special_value(std::span<const SpecialValue> rows, const Expr& difference,
                                                        ComputationBudget& budget) {
  for (const SpecialValue& row : rows) {
    const auto form = expr_to_rational_form(expr_substitute_symbol(difference, kTrigValueSymbol, row.value), budget);
    if (form && form->numerator.is_zero()) return row;
  }
  return std::nullopt;
}

std::optional<TrigEquationMatch> match_trig_equation(const Expr& left, const Expr& right, std::string_view unknown,
                                                     ComputationBudget& budget) {
  const Expr difference = expr_difference(left, right);
  std::vector<TrigCall> calls;
  if (!collect_trig_calls_of(difference, unknown, calls) || calls.empty()) return std::nullopt;
  const TrigCall& first = calls.front();
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].function != first.function || !exprs_exactly_equal(calls[i].argument, first.argument, budget)) {
      return std::nullopt;
    }
  }
  const auto argument = angle_form_of(first.argument, unknown, std::nullopt);
  if (!argument || rational_is_zero(argument->unknownCoefficient) || !rational_is_zero(argument->constantTerm)) {
    return std::nullopt;
  }
  const Expr rewritten = rewrite_expr_with_rule(
      difference, replace_calls_with_symbol(first.function, std::string(unknown), std::string(kTrigValueSymbol)));
  const auto form = expr_to_rational_form(rewritten, budget);
  if (!form || polynomial_degree_in(form->numerator, kTrigValueSymbol) == 0 || !form->conditions.empty()) {
    return std::nullopt;
  }
  const std::vector<SpecialValue> table = special_values_of(first.function);
  auto row = first_zeroing_special_value(table, rewritten, budget);
  if (!row) return std::nullopt;
  return TrigEquationMatch{first.function, argument->unknownCoefficient, argument->piCoefficient,
                           std::move(row->angle), std::move(row->value)};
}

}  // namespace kelvra::core
