/*
 * Finds the typical wrong next lines for an inequality, each paired with the right one. Both
 * detectors gather the line into coefficients, work out the true solution from them, and build the
 * wrong lines by changing one thing in that solution or in the line as written. They share no
 * state, and a line whose coefficients cannot be read or subtracted ends in an empty list.
 */
#include "core/slips/inequality_slips.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/course_helpers.h"
#include "core/slips/scaling.h"

namespace kelvra::core {

namespace {

// Later code dereferences inequality_symbol(code) without a check and relies on this test having
// passed.
bool is_inequality_code(std::string_view code) { return inequality_symbol(code).has_value(); }

}  // namespace

std::optional<LinearSideCoefficients> read_linear_side(const Expr& side, std::string_view letter) {
  LinearSideCoefficients result{rational_zero(), rational_zero()};
  for (const Expr& term : collect_sum_terms(side)) {
    const std::optional<LetterMonomial> monomial = expr_as_monomial(term, letter);
    if (!monomial || monomial->power > 1) return std::nullopt;
    BoundedRational& into = monomial->power == 1 ? result.a : result.b;
    auto sum = rational_add(into, monomial->coefficient);
    if (!sum) return std::nullopt;
    into = std::move(*sum);
  }
  return result;
}

ScalarItem solved_relation_item(std::string_view letter, const BoundedRational& value, std::string_view code) {
  return item::Relation{std::string(code), make_symbol(std::string(letter)), expr_from_rational(value)};
}

std::vector<LineSlipCandidate> detect_inequality_sign_slips(std::string_view code, const Expr& left, const Expr& right,
                                                            std::string_view letter) {
  std::vector<LineSlipCandidate> findings;
  if (!is_inequality_code(code) || letter.empty()) return findings;
  const auto left_side = read_linear_side(left, letter);
  const auto right_side = read_linear_side(right, letter);
  if (!left_side || !right_side) return findings;
  // The line as A·x op B.
  const auto a = rational_subtract(left_side->a, right_side->a);
  // Constants move to the right, so this subtraction runs the other way round from a. For 3x − 1 >
  // 5x + 3, a = 3 − 5 = −2 and b = 3 − (−1) = 4, which gives the value −2.
  const auto b = rational_subtract(right_side->b, left_side->b);
  // A zero a means the letter cancels, as in x + 3 > x + 1, and there is nothing to divide by.
  if (!a || !b || rational_is_zero(*a)) return findings;
  const auto value = rational_divide(*b, *a);
  if (!value) return findings;
  const bool turned = rational_is_negative(*a);
  const std::string_view solved_code = turned ? reverse_relation_code(code).value_or(code) : code;
  const ScalarItem solved = solved_relation_item(letter, *value, solved_code);
  const std::string sign(*inequality_symbol(code));

  findings.push_back({.slots = {{"sign", sign}, {"solved", format_scalar_item_text(solved)}},
                      .right_text = std::nullopt,
                      .wrong_line = item::Relation{"eq", left, right},
                      .right_line = solved,
                      .code = Slip::SignBecameEquals});

  // Only division by a negative a turns the sign, so only then can leaving it be a slip: −2x ≥ 6
  // has the right line x ≤ −3 and the wrong line x ≥ −3, with the same value.
  if (turned) {
    findings.push_back({.slots = {{"k", rational_text(*a)},
                                  {"letter", std::string(symbol_display_name(letter))},
                                  {"sign", sign},
                                  {"turned", std::string(inequality_symbol(solved_code).value_or(sign))}},
                        .right_text = std::nullopt,
                        .wrong_line = solved_relation_item(letter, *value, code),
                        .right_line = solved,
                        .code = Slip::SignNotTurned});
  }
  return findings;
}

std::vector<LineSlipCandidate> detect_quadratic_inequality_slips(std::string_view code, const Expr& left,
                                                                 const Expr& right, std::string_view letter) {
  std::vector<LineSlipCandidate> findings;
  if (!is_inequality_code(code) || letter.empty()) return findings;
  const auto left_coefficients = expr_quadratic_coefficients(left, letter);
  const auto right_coefficients = expr_quadratic_coefficients(right, letter);
  if (!left_coefficients || !right_coefficients) return findings;
  auto d = subtract_quadratic_coefficients(*left_coefficients, *right_coefficients);
  if (!d || rational_is_zero(d->a)) return findings;
  // With a positive square coefficient the parabola opens upwards: below
  // zero between the roots, above zero outside them.
  std::string_view op = code;
  if (rational_is_negative(d->a)) {
    // Multiplying by −1 keeps the roots, but all three coefficients and the operator must flip
    // together: −x² + 5x − 6 ≤ 0 becomes x² − 5x + 6 ≥ 0. From here the operator alone tells
    // between from outside.
    d = QuadraticCoefficients{rational_negate(d->a), rational_negate(d->b), rational_negate(d->c)};
    op = *reverse_relation_code(op);
  }
  const auto roots = distinct_rational_roots(d->a, d->b, d->c);
  if (!roots) return findings;
  // The ends built below need r1 to be the smaller root: with r1 = 2 and r2 = 3, a "less" line
  // must give x > 2 and x < 3.
  const auto& [r1, r2] = *roots;
  const bool closed = op == "le" || op == "ge";
  const bool less = op == "lt" || op == "le";

  const InequalitySolution solution = roots_inequality_solution(less, closed, r1, r2, letter);
  // Only the side of the roots is swapped; whether the ends belong stays as in the line. The text
  // and item are moved out below, while solution is copied because three findings use it.
  InequalitySolution other = roots_inequality_solution(!less, closed, r1, r2, letter);

  findings.push_back({.slots = {{"wrote", less ? "outside" : "between"},
                                {"r1", rational_text(r1)},
                                {"r2", rational_text(r2)},
                                {"written", std::move(other.text)},
                                {"solution", solution.text}},
                      .right_text = solution.text,
                      .wrong_line = std::move(other.item),
                      .right_line = solution.item,
                      .code = Slip::InsideForOutside});

  const std::string_view low_code = closed ? "le" : "lt";
  const std::string_view high_code = closed ? "ge" : "gt";
  // The end at r2 takes the direction of the inequality and the end at r1 the opposite one: with
  // roots 2 and 3, < gives x < 3 and x > 2, while ≥ gives x ≥ 3 and x ≤ 2.
  const std::string_view near_code = less ? low_code : high_code;
  const std::string_view far_code = less ? high_code : low_code;
  const ScalarItem near_end = solved_relation_item(letter, r2, near_code);
  const ScalarItem far_end = solved_relation_item(letter, r1, far_code);
  const auto push_one_end = [&](const ScalarItem& kept, const ScalarItem& lost) {
    findings.push_back({.slots = {{"kept", format_scalar_item_text(kept)},
                                  {"lost", format_scalar_item_text(lost)},
                                  {"solution", solution.text}},
                        .right_text = solution.text,
                        .wrong_line = kept,
                        .right_line = solution.item,
                        .code = Slip::OneEndLost});
  };
  push_one_end(near_end, far_end);
  push_one_end(far_end, near_end);
  return findings;
}

}  // namespace kelvra::core
