/*
 * Decides whether two expression lines are the same expression and, when they are not, looks for a
 * point that shows it. The general comparison first settles powers of one symbol by their
 * exponents, then subtracts the two rational forms, and samples integer points only when a nonzero
 * difference remains. Real-valued parts and trigonometric calls of fixed angles lead to the
 * floating-point comparison, which takes its points from the same generator and judges them with a
 * tolerance. Both stop at the first point that differs and work within the caller's budget.
 */
#include "core/comparison/expression_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "core/exact_values.h"
#include "core/expression/expression_builders.h"
#include "core/latex.h"
#include "core/rational_forms/approximate.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/rational_form.h"
#include "core/rewrite.h"
#include "core/weigh.h"
#include "core/numeric.h"

namespace kelvra::core {

namespace {

std::set<std::string> item_symbol_set(const ScalarItem& item) {
  std::set<std::string> names;
  for (const Expr* expression : scalar_item_expressions(item)) collect_expr_symbols(*expression, names);
  return names;
}

// s^n for an expression built of one symbol alone by products, quotients
// and whole powers (b^3 · b^6 is b^9): the symbol and n. None for anything
// else, and where n leaves 64 bits.
struct SymbolPower {
  std::string symbol;
  // Can be zero or negative: x/x gives 0 and x/x^3 gives −2.
  std::int64_t exponent = 0;
};

std::optional<SymbolPower> symbol_power(const Expr& expression);

// The first operand is taken by value and also holds the result. The overflow built-ins write into
// it and report whether the true result fitted, so a wrapped exponent is never returned. From b^3
// and b^6 a product gives 9 and a quotient gives −3.
std::optional<SymbolPower> combined_powers(std::optional<SymbolPower> first, const std::optional<SymbolPower>& second,
                                           bool divide) {
  if (!first || !second || second->symbol != first->symbol) return std::nullopt;
  const bool overflow = divide ? __builtin_sub_overflow(first->exponent, second->exponent, &first->exponent)
                               : __builtin_add_overflow(first->exponent, second->exponent, &first->exponent);
  if (overflow) return std::nullopt;
  return first;
}

// Raising a power multiplies the exponents: (b^3)^4 gives 3 · 4 = 12. An empty base stays empty,
// so callers can pass on a failed inner result unchecked.
std::optional<SymbolPower> raised_power(std::optional<SymbolPower> base, std::int64_t times) {
  if (!base || __builtin_mul_overflow(base->exponent, times, &base->exponent)) return std::nullopt;
  return base;
}

// Works down the tree and is all or nothing: a single part that is not a power of the same symbol
// makes the whole result none. So 2x is refused because of its factor 2, and a sum is refused
// whatever its terms are.
std::optional<SymbolPower> symbol_power(const Expr& expression) {
  if (const auto* symbol = expression.as<expr::Symbol>()) return SymbolPower{symbol->id, 1};
  if (const auto* power = expression.as<expr::IntegerPower>()) {
    return raised_power(symbol_power(*power->base), power->exponent);
  }
  if (const auto* power = expression.as<expr::Power>()) {
    const std::optional<BoundedRational> times = expr_rational_value(*power->exponent);
    // The range test must come before get_si, which would cut a larger number down to its low bits
    // without any report. An exponent such as 1/2 is refused by its denominator.
    if (!times || times->denominator() != 1 || !times->numerator().fits_slong_p()) return std::nullopt;
    return raised_power(symbol_power(*power->base), times->numerator().get_si());
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    // Calling front() on an empty vector is undefined, so an empty product has to leave here.
    if (product->factors.empty()) return std::nullopt;
    std::optional<SymbolPower> total = symbol_power(product->factors.front());
    for (std::size_t k = 1; k < product->factors.size() && total; ++k) {
      total = combined_powers(std::move(total), symbol_power(product->factors[k]), false);
    }
    return total;
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    return combined_powers(symbol_power(*quotient->numerator), symbol_power(*quotient->denominator), true);
  }
  return std::nullopt;
}

// v^m and v^n differ for m ≠ n unless v is 0 (both positive), 1, or −1 with
// exponents of one parity.
bool powers_differ_at(std::int64_t v, std::int64_t m, std::int64_t n) {
  // Decides from the exponents alone, without computing a power, so their size costs nothing. The
  // caller must leave out v = 0 unless both exponents are positive, because the answer for 0 rests
  // on that.
  if (v == 0 || v == 1) return false;
  // The bit test also works for negative exponents: −3 & 1 is 1, while −3 % 2 is −1 and would make
  // −3 and 5 look like different parities. At −1 the exponents 3 and 5 both give −1, but 3 and 4
  // give −1 and 1.
  if (v == -1) return (m & 1) != (n & 1);
  return m != n;
}

// Two powers of one symbol are compared by their exponents, whatever their
// size: the first sample where both are defined and differ is the witness.
// None unless both lines are such powers of the same symbol.
std::optional<MathOutcome<LineComparison>> compare_symbol_powers(const ScalarItem& previous, const ScalarItem& next,
                                                                 ComputationBudget& budget);

// std::ranges::includes needs sorted ranges, which std::set provides. An empty set is contained in
// every other, so a line without letters is nested with any line: {x} and {} pass, {x, y} and {y,
// z} do not.
bool symbols_nested(const ScalarItem& first, const ScalarItem& second) {
  const std::set<std::string> first_names = item_symbol_set(first);
  const std::set<std::string> second_names = item_symbol_set(second);
  return std::ranges::includes(first_names, second_names) || std::ranges::includes(second_names, first_names);
}

SymbolValues::value_type sample_binding(const std::string& unknown, std::int64_t value) {
  return {unknown, make_integer(value)};
}

bool form_is_zero(const RationalForm& form) { return form.numerator.is_zero(); }

// Does not test whether the two values differ; the caller must already know that they do at this
// point. An evaluation error is returned in place of the witness.
MathOutcome<LineComparison> differs_at_point(const ScalarItem& previous, const ScalarItem& next,
                                             const SymbolValues& point, ComputationBudget& budget) {
  auto previous_value = evaluate_item_at(previous, point, budget);
  if (!previous_value) return std::unexpected(std::move(previous_value.error()));
  auto next_value = evaluate_item_at(next, point, budget);
  if (!next_value) return std::unexpected(std::move(next_value.error()));
  return line_comparison::Differs{line_witness::Values{point, std::move(*previous_value), std::move(*next_value)}};
}

std::optional<MathOutcome<LineComparison>> compare_symbol_powers(const ScalarItem& previous, const ScalarItem& next,
                                                                 ComputationBudget& budget) {
  // Both items must hold expressions, since std::get throws otherwise. compare_lines_general makes
  // sure of this before it calls.
  const std::optional<SymbolPower> first = symbol_power(std::get<item::Expression>(previous).value);
  const std::optional<SymbolPower> second = symbol_power(std::get<item::Expression>(next).value);
  if (!first || !second || first->symbol != second->symbol) return std::nullopt;
  if (first->exponent == second->exponent) return MathOutcome<LineComparison>(line_comparison::Equivalent{});
  // At 0 a negative exponent would divide by zero, and an exponent of 0 is left out as well, so 0
  // is sampled only when both exponents are positive.
  const bool defined_at_zero = first->exponent > 0 && second->exponent > 0;
  // For x^2 and x^4 the samples 0, 1 and −1 are passed over, and 2 gives 4 against 16. For x^2 and
  // x^3 the sample −1 is enough, with 1 against −1.
  for (const std::int64_t v : kLineSampleIntegers) {
    if (v == 0 && !defined_at_zero) continue;
    if (!powers_differ_at(v, first->exponent, second->exponent)) continue;
    return differs_at_point(previous, next, SymbolValues{sample_binding(first->symbol, v)}, budget);
  }
  return std::nullopt;
}

// A floating-point value shown as the value of a line.
ItemEvaluation approximate_evaluation(double value, const Notation& notation) {
  // Only the text is filled in. The exact value stays unset, because a rounded double must not
  // pass for an exact result.
  ItemEvaluation evaluation;
  evaluation.value_latex = format_approximate_latex(value, notation);
  evaluation.decided = true;
  return evaluation;
}

// Both expressions' floating-point values at the point; none where either
// has none.
std::optional<std::pair<double, double>> approximate_values_at(const Expr& previous_expression,
                                                               const Expr& next_expression,
                                                               const SymbolValues& point, ComputationBudget& budget) {
  const std::optional<double> previous_value =
      approximate_expr_value(substitute_expr_symbols(previous_expression, point), budget);
  const std::optional<double> next_value =
      approximate_expr_value(substitute_expr_symbols(next_expression, point), budget);
  if (!previous_value || !next_value) return std::nullopt;
  return std::pair{*previous_value, *next_value};
}

LineWitness approximate_witness(const SymbolValues& point, std::pair<double, double> values,
                                const Notation& notation) {
  return line_witness::Values{point, approximate_evaluation(values.first, notation),
                              approximate_evaluation(values.second, notation)};
}

// The 1.0 in the maximum makes the tolerance absolute for small values and relative for large
// ones. Near 0 a gap of 1e-10 still counts as agreement, and at a size of 1e6 the gap allowed
// grows to 0.001.
bool values_agree(double a, double b) {
  return std::abs(a - b) <= kNumericAgreementTolerance * std::max({std::abs(a), std::abs(b), 1.0});
}

// The previous line's value at a point where the next line has none for a
// root of a negative number, while the previous one holds an even root of
// an even power, which has a value for every real number: the next line
// lost part of the previous one's domain (√[4](25x²), then √(5x), at
// x = −1). None elsewhere: a line that has no value at a point only skips
// it (ln(x²) and 2·ln(x) agree wherever both have values).
std::optional<double> value_the_next_line_lost(const Expr& previous_expression, const Expr& next_expression,
                                               const SymbolValues& point, ComputationBudget& budget) {
  const std::optional<double> previous_value =
      approximate_expr_value(substitute_expr_symbols(previous_expression, point), budget);
  if (!previous_value) return std::nullopt;
  // The fault is looked for in the next line only after the previous one is known to have a value;
  // where both are undefined nothing was lost.
  if (constant_domain_fault(substitute_expr_symbols(next_expression, point), budget) != DomainFault::radicand) {
    return std::nullopt;
  }
  return previous_value;
}

}  // namespace

std::vector<SymbolValues> line_sample_points(std::span<const std::string> unknowns) {
  std::vector<SymbolValues> points;
  const std::size_t sample_count = kLineSampleIntegers.size();
  for (std::size_t i = 0; i < sample_count; ++i) {
    SymbolValues point;
    for (std::size_t k = 0; k < unknowns.size(); ++k) {
      // Shifting the index by k gives the letters different values at one point: with two letters
      // the first points are (0, 1), (1, −1) and (−1, 2). If all letters shared a value, x and y
      // could not be told apart.
      point.insert(sample_binding(unknowns[k], kLineSampleIntegers[(i + k) % sample_count]));
    }
    points.push_back(std::move(point));
  }
  // For one letter the grid would add nothing, as 1, −1 and 2 are already among the samples. Four
  // letters would need 3^4 = 81 points, more than the limit.
  if (unknowns.size() == 2 || unknowns.size() == 3) {
    std::size_t grid_size = 1;
    for (std::size_t k = 0; k < unknowns.size(); ++k) grid_size *= kLineGridValues.size();
    for (std::size_t j = 0; j < grid_size; ++j) {
      SymbolValues point;
      // Reads j as a number in base 3, one digit for each letter. With two letters j = 5 gives the
      // digit 2 and then 1, which are the values 2 and −1. A grid point may repeat a rotation, as
      // (1, −1) does; that costs work but does not change the answer.
      std::size_t digits = j;
      for (const std::string& unknown : unknowns) {
        point.insert(sample_binding(unknown, kLineGridValues[digits % kLineGridValues.size()]));
        digits /= kLineGridValues.size();
      }
      points.push_back(std::move(point));
    }
  }
  if (points.size() > kLineSamplePointLimit) points.resize(kLineSamplePointLimit);
  return points;
}

// Looks at the node itself before its children and stops at the first hit. An angle that still
// holds a free letter has no rational value and does not count by itself.
bool has_trig_of_constant_angle(const Expr& expression) {
  if (const auto* trig = expression.as<expr::Trig>(); trig != nullptr && expr_rational_value(*trig->angle)) {
    return true;
  }
  for (const Expr* child : expr_children(expression)) {
    if (has_trig_of_constant_angle(*child)) return true;
  }
  return false;
}

bool lines_use_same_symbols(const ScalarItem& first, const ScalarItem& second) {
  return item_symbol_set(first) == item_symbol_set(second);
}

MathOutcome<LineWitness> witness_at_value(const ScalarItem& previous, const ScalarItem& next,
                                          std::string_view unknown, const BoundedRational& value,
                                          ComputationBudget& budget) {
  SymbolValues values;
  // With an empty name the value is ignored and both lines are evaluated as they stand.
  if (!unknown.empty()) values.emplace(std::string(unknown), make_rational(value));
  auto previous_value = evaluate_item_at(previous, values, budget);
  if (!previous_value) return std::unexpected(std::move(previous_value.error()));
  auto next_value = evaluate_item_at(next, values, budget);
  if (!next_value) return std::unexpected(std::move(next_value.error()));
  // The bindings are moved only here, because both evaluations above read them.
  return LineWitness{line_witness::Values{std::move(values), std::move(*previous_value), std::move(*next_value)}};
}

// Reports a difference without checking for one, so the caller must pass a value at which the
// lines are known to differ.
MathOutcome<LineComparison> line_difference_witness(const ScalarItem& previous, const ScalarItem& next,
                                                    std::string_view letter, const BoundedRational& value,
                                                    ComputationBudget& budget) {
  auto witness = witness_at_value(previous, next, letter, value, budget);
  if (!witness) return std::unexpected(std::move(witness.error()));
  return line_comparison::Differs{std::move(*witness)};
}

MathOutcome<LineComparison> compare_lines_general(const ScalarItem& previous, const ScalarItem& next,
                                                  const Notation& notation, ComputationBudget& budget) {
  const auto* previous_line = std::get_if<item::Expression>(&previous);
  const auto* next_line = std::get_if<item::Expression>(&next);
  if (previous_line == nullptr || next_line == nullptr) {
    return line_comparison::Unavailable{kCodeCheckUnavailable};
  }
  // b^18 is past the degree a rational form holds; its exponent is not.
  if (auto powers = compare_symbol_powers(previous, next, budget)) return std::move(*powers);
  auto previous_form = expr_to_rational_form(previous_line->value, budget);
  auto next_form = expr_to_rational_form(next_line->value, budget);
  // This test must come before the two error returns. A failure that still has a real value, in
  // either line, is a reason to approximate both lines, and returning it as an error would end the
  // comparison too early.
  if (failed_with_real_value(previous_form) || failed_with_real_value(next_form)) {
    return compare_lines_numerically(previous, next, previous_line->value, next_line->value, notation, budget);
  }
  if (!previous_form) return std::unexpected(std::move(previous_form.error()));
  if (!next_form) return std::unexpected(std::move(next_form.error()));

  auto difference = rational_form_subtract(*previous_form, *next_form, budget);
  if (!difference) return std::unexpected(std::move(difference.error()));
  if (form_is_zero(*difference)) return line_comparison::Equivalent{};

  // A nonzero difference proves nothing here. The exact form holds a trigonometric call under a
  // name of its own, so the sine of 30° less 1/2 does not cancel although the two are equal in
  // value.
  if (has_trig_of_constant_angle(previous_line->value) || has_trig_of_constant_angle(next_line->value)) {
    return compare_lines_numerically(previous, next, previous_line->value, next_line->value, notation, budget);
  }
  // A line whose letters are all the other's is the same expression in
  // fewer letters ((x + 8)/(x + 4), then 8/4 with x struck out): compared
  // by their values. Letters on each side the other lacks need a context.
  if (!symbols_nested(previous, next)) return line_comparison::Unavailable{kCodeNeedsContext};

  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  // For (x + 8)/(x + 4) and 8/4 the point x = 0 gives 2 on both sides and is passed over. At x = 1
  // the values are 9/5 and 2, and that point becomes the witness.
  for (const SymbolValues& point : line_sample_points(unknowns)) {
    auto previous_at = expr_form_at(previous_line->value, point, budget);
    if (!previous_at) return std::unexpected(std::move(previous_at.error()));
    auto next_at = expr_form_at(next_line->value, point, budget);
    if (!next_at) return std::unexpected(std::move(next_at.error()));
    // Two layers are told apart: a failed outcome has already ended the comparison above, while an
    // empty result inside a successful one only means that this point cannot be used.
    if (!*previous_at || !*next_at) continue;
    auto gap = rational_form_subtract(**previous_at, **next_at, budget);
    if (!gap) return std::unexpected(std::move(gap.error()));
    if (form_is_zero(*gap)) continue;
    return differs_at_point(previous, next, point, budget);
  }
  // The difference is already known not to be identically zero, so agreement at the sampled points
  // must not be reported as equivalence.
  return line_comparison::Unavailable{kCodeCheckUnavailable};
}

MathOutcome<LineComparison> compare_lines_numerically(const ScalarItem& previous, const ScalarItem& next,
                                                      const Expr& previous_expression, const Expr& next_expression,
                                                      const Notation& notation, ComputationBudget& budget) {
  std::vector<std::string> unknowns = lines_unknowns(previous, next);
  // These names stand for whole calls whose values follow from their angles. Giving them sample
  // integers would add points that bind no real letter.
  std::erase_if(unknowns, [](const std::string& name) { return name.starts_with(kTrigPseudoSymbolPrefix); });
  // Without letters a single empty binding is enough; the generator would return sixteen equal
  // ones and repeat the same evaluation.
  const std::vector<SymbolValues> points =
      unknowns.empty() ? std::vector<SymbolValues>(1) : line_sample_points(unknowns);

  // Depends only on the previous expression and not on the point, so it is worked out once before
  // the loop.
  const bool previous_defined_everywhere = holds_even_root_of_even_power(previous_expression, budget);
  bool some_point_agreed = false;
  for (const SymbolValues& point : points) {
    if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
    const auto values = approximate_values_at(previous_expression, next_expression, point, budget);
    // For √[4](25x²) and √(5x) the points 0 and 1 agree, and at −1 only the first has a value.
    // This must be looked at before the plain skip below, or the lost part of the domain would go
    // unnoticed. The empty evaluation in the witness marks the next line as having no value there.
    if (!values && previous_defined_everywhere) {
      if (const auto lost = value_the_next_line_lost(previous_expression, next_expression, point, budget)) {
        return line_comparison::Differs{
            line_witness::Values{point, approximate_evaluation(*lost, notation), ItemEvaluation{}}};
      }
    }
    if (!values) continue;
    if (values_agree(values->first, values->second)) {
      // One agreement does not end the loop, since a later point may still differ.
      some_point_agreed = true;
      continue;
    }
    return line_comparison::Differs{approximate_witness(point, *values, notation)};
  }
  // Skipped points count neither way, so a separate flag is needed to tell agreement from having
  // had nothing to compare. For ln(x²) and 2·ln(x) the point 0 is skipped and 1 gives 0 on both
  // sides.
  if (some_point_agreed) return line_comparison::Equivalent{};
  return line_comparison::Unavailable{kCodeCheckUnavailable};
}

std::optional<bool> relation_holds_approximately(std::string_view op, const Expr& left, const Expr& right,
                                                 const SymbolValues& point, ComputationBudget& budget) {
  const auto values = approximate_values_at(left, right, point, budget);
  if (!values) return std::nullopt;
  // The sign is that of left minus right, and agreement is tested before order. A left side of
  // 4.9999999999 against 5 therefore gives 0 and not −1, so rounding does not break an equality or
  // satisfy a strict inequality.
  const int sign = values_agree(values->first, values->second) ? 0 : (values->first < values->second ? -1 : 1);
  return relation_holds_for_sign(sign, op);
}

// Builds the witness whether or not the two values agree; judging them is left to the caller.
std::optional<LineWitness> approximate_witness_at(const Expr& previous_expression, const Expr& next_expression,
                                                  const SymbolValues& point, const Notation& notation,
                                                  ComputationBudget& budget) {
  const auto values = approximate_values_at(previous_expression, next_expression, point, budget);
  if (!values) return std::nullopt;
  return approximate_witness(point, *values, notation);
}

std::string format_approximate_latex(double value, const Notation& notation) {
  std::string text = fixed_decimal_text(value, 4);
  // Zeros may be dropped only after a decimal point, or 100 would turn into 1. 2.5000 becomes 2.5,
  // while 3.0000 first becomes "3." and then loses the point too.
  if (text.find('.') != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    while (text.ends_with('.')) text.pop_back();
  }
  // The notation's decimal mark is put in last, because the trimming above looks for a plain
  // point.
  return "\\approx " + write_latex_decimal_marks(notation, text);
}

}  // namespace kelvra::core
