/*
 * Both checks read the value's text as a scalar expression and differ in how they test it: one
 * approximates it in floating point against written roundings, the other needs an exact rational.
 * A value that cannot be tested yields no answer in the first and counts as kept in the second.
 */
#include "app/marking/condition_answers.h"

#include <cstdlib>
#include <string>

#include "app/reading/written_lines.h"
#include "core/budget.h"
#include "core/exact_values.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/approximate.h"

namespace kelvra::app {

std::optional<bool> rounded_answer_keeps(std::string_view text, const core::Notation& notation,
                                         std::string_view letter, std::string_view excluded) {
  const std::optional<RoundedAnswer> rounded = read_rounded_answer(text, notation);
  if (!rounded || rounded->letter != letter) return std::nullopt;
  auto reading = core::read_scalar_item(excluded, "");
  const auto* value = reading ? std::get_if<core::item::Expression>(&reading->item) : nullptr;
  if (value == nullptr) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  const std::optional<double> approximate = core::approximate_expr_value(value->value, budget);
  if (!approximate) return std::nullopt;
  for (const RoundedValue& number : rounded->values) {
    // With −√6, about −2.449, the answer x ≈ 2.45 or x ≈ −2.45 fails on its first number and
    // matches on its second at two places.
    if (rounds_to(*approximate, std::strtod(number.number.c_str(), nullptr), number.places)) return true;
  }
  return false;
}

bool conditions_keep_value(const std::optional<core::LetterCondition>& condition, std::string_view value) {
  if (!condition) return true;
  auto reading = core::read_scalar_item(value, "");
  const auto* expression = reading ? std::get_if<core::item::Expression>(&reading->item) : nullptr;
  const std::optional<core::BoundedRational> rational =
      expression != nullptr ? core::expr_rational_value(expression->value) : std::nullopt;
  if (!rational) return true;
  core::ComputationBudget budget = core::start_computation_budget();
  auto holds = core::letter_condition_holds_at(*condition, *rational, budget);
  // Only a definite "does not hold" drops the value; a test that fails keeps it.
  return !holds || *holds;
}

}  // namespace kelvra::app
