/*
 * Gives equation solvers their small shared steps over exact rationals, polynomials and expression
 * trees. The functions are independent of each other and keep no state; the computation budget
 * that some of them take belongs to the caller and is handed on to the calls that do the heavy
 * work. Ordinary misses come back as an empty optional, while the polynomial path returns the
 * first error it meets unchanged. The error builders at the end fix one code and one message for
 * each refusal.
 */
#include "core/algebra/solving_helpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/rational_forms/approximate.h"
#include "core/rewrite.h"

namespace kelvra::core {

std::optional<std::size_t> find_inconsistent_row(std::span<const std::vector<BoundedRational>> rows,
                                                 std::size_t unknowns) {
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::vector<BoundedRational>& row = rows[index];
    // The solver's rows always hold the constant term; a shorter one is read
    // as no contradiction rather than indexed past its end.
    if (row.size() <= unknowns) continue;
    const auto coefficients_end = row.begin() + static_cast<std::ptrdiff_t>(unknowns);
    // With zero unknowns the coefficient range is empty and all_of holds, so the row {7} alone
    // reads 0 = 7 and is reported. The constant is read at index `unknowns`, which the size check
    // above keeps in range.
    if (std::all_of(row.begin(), coefficients_end, rational_is_zero) && !rational_is_zero(row[unknowns])) {
      return index;
    }
  }
  return std::nullopt;
}

bool polynomials_only_surds(std::span<const Polynomial> polynomials) {
  // Each nested all_of is true on an empty range: the zero polynomial has no terms and a
  // constant's monomial has no factors, so both pass without a special case.
  return std::all_of(polynomials.begin(), polynomials.end(), [](const Polynomial& polynomial) {
    return std::all_of(polynomial.terms().begin(), polynomial.terms().end(), [](const auto& term) {
      return std::all_of(term.first.begin(), term.first.end(),
                         [](const MonomialFactor& factor) { return factor.name.starts_with(kSurdSymbolPrefix); });
    });
  });
}

Expr build_both_sides_expression(std::string_view operation, const Expr& term, const Expr& side) {
  if (operation == kDivideBothSides) return expr::Divide{side, term};
  if (operation == kAddBothSides) return expr::Add{{side, term}};
  // Multiplication is the fall-through and kMultiplyBothSides is never compared, so a new
  // operation needs its own branch above this line or it silently multiplies.
  return expr::Multiply{{side, term}};
}

std::optional<double> line_value_at_float(const Expr& expression, std::string_view letter, double argument,
                                          ComputationBudget& budget) {
  if (!std::isfinite(argument)) return std::nullopt;
  // Fixed notation without a precision is the shortest text that reads back
  // to the same double; a huge argument gives a text the reader refuses.
  std::array<char, 400> text{};
  // The decimal text, not the binary value, becomes the rational: 0.1 gives 1/10, and squaring it
  // gives exactly 1/100 before the approximation. The longest fixed texts of a double stay under
  // 330 characters, so the buffer holds them.
  const auto written = std::to_chars(text.data(), text.data() + text.size(), argument, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::nullopt;
  auto exact = rational_from_decimal_text(std::string_view(text.data(), written.ptr));
  if (!exact) return std::nullopt;
  SymbolValues values;
  values.emplace(std::string(letter), expr::Rational{std::move(*exact)});
  return approximate_expr_value(substitute_expr_symbols(expression, values), budget);
}

std::pair<Polynomial, Polynomial> split_linear_in_letter(const Polynomial& polynomial, std::string_view letter) {
  Polynomial::Terms with_letter;
  Polynomial::Terms without_letter;
  for (const auto& [monomial, coefficient] : polynomial.terms()) {
    auto factor = std::ranges::find(monomial, letter, &MonomialFactor::name);
    if (factor == monomial.end()) {
      without_letter.emplace(monomial, coefficient);
    } else if (factor->exponent == 1) {
      // The monomial is a key of the source polynomial and const here, so the factor is erased
      // from a copy. For 3xy and the letter x the rest is y, stored with the coefficient 3.
      Monomial rest = monomial;
      rest.erase(rest.begin() + (factor - monomial.begin()));
      with_letter.emplace(std::move(rest), coefficient);
    }
  }
  return {Polynomial::from_terms(std::move(with_letter)), Polynomial::from_terms(std::move(without_letter))};
}

MathOutcome<CoefficientList> admissible_root_polynomial(std::string_view letter, const RationalForm& form,
                                                        ComputationBudget& budget) {
  auto numerator = coefficients_in_unknown(form.numerator, letter);
  if (!numerator) return numerator;
  auto admissible = square_free_part(*numerator, budget);
  if (!admissible) return admissible;
  for (const Polynomial& condition : form.conditions) {
    auto condition_coefficients = coefficients_in_unknown(condition, letter);
    if (!condition_coefficients) return condition_coefficients;
    // Each pass starts from the previous result, so the exclusions add up. For x² − 1 with the
    // condition x − 1, the factor x − 1 goes and x + 1 is left.
    admissible = remove_common_roots(*admissible, *condition_coefficients, budget);
    if (!admissible) return admissible;
  }
  return admissible;
}

bool symbol_absent_from(std::string_view name, const std::set<std::string, std::less<>>& names) {
  return !names.contains(name);
}

MathError verification_failed_error() {
  return math_error_with_code("verification_failed", "The system's solution was not read.");
}

MathError invalid_definedness_condition_error() {
  return math_error_with_code("invalid_condition", "The definedness condition is invalid.");
}

// Shares the code "invalid_condition" with the definedness refusal; only the message tells the two
// apart.
MathError invalid_case_condition_error() {
  return math_error_with_code("invalid_condition", "The case condition is invalid.");
}

MathError linear_system_required_error() {
  return math_error_with_code("linear_system_required", "The system needs affine equations with rational coefficients.");
}

}  // namespace kelvra::core
