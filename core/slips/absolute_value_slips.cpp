/*
 * Turns a relation with an absolute value on one member into candidate wrong lines, each paired
 * with the right line and the solution text. The entry function orients the relation and runs it
 * through a chain of checks, where a failed check returns the empty list. Reading p as c1·x + c0
 * then gives the boundary points r1 (p = k) and r2 (p = −k), which go to the equation helper or
 * the inequality helper. Both helpers count on those checks, above all k > 0 and c1 ≠ 0, and
 * append to the caller's vector.
 */
#include "core/slips/absolute_value_slips.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/course_helpers.h"
#include "core/slips/inequality_slips.h"
#include "core/slips/scaling.h"

namespace kelvra::core {

namespace {

// letter − root, written as letter + (−root).
Expr absolute_root_factor(std::string_view letter, const BoundedRational& root) {
  std::vector<Expr> terms;
  terms.reserve(2);
  terms.push_back(make_symbol(std::string(letter)));
  terms.push_back(expr_from_rational(rational_negate(root)));
  return flatten_sum_terms(std::move(terms));
}

// |p| = k solved as (x − r1)(x − r2) = 0: each case p = k and p = −k alone.
void push_absolute_one_case(const Expr& p, const BoundedRational& k, const BoundedRational& r1,
                            const BoundedRational& r2, std::string_view letter,
                            std::vector<LineSlipCandidate>& findings) {
  std::vector<Expr> factors;
  factors.reserve(2);
  factors.push_back(absolute_root_factor(letter, r1));
  factors.push_back(absolute_root_factor(letter, r2));
  // Built once, since both wrong lines share one right line. For |x/2| = 1/2 the roots 1 and −1
  // give (x − 1)(x + 1) = 0.
  const ScalarItem right = item::Relation{"eq", flatten_product_factors(std::move(factors)), make_integer(0)};
  const std::string name(symbol_display_name(letter));
  const std::string solution =
      name + "=" + rational_text(r1) + " \u2228 " + name + "=" + rational_text(r2);
  const BoundedRational minus_k = rational_negate(k);
  // The pairs hold pointers, so k and minus_k must stay alive through the loop. Their order sets
  // the order of the findings: p = k kept first, then p = −k.
  for (const auto& [a, b] : {std::pair{&k, &minus_k}, std::pair{&minus_k, &k}}) {
    const ScalarItem wrong = relation_to_rational("eq", p, *a);
    findings.push_back({.slots = {{"case", format_scalar_item_text(wrong)},
                                  {"other", format_scalar_item_text(relation_to_rational("eq", p, *b))},
                                  {"k", rational_text(k)},
                                  {"solution", solution}},
                        .right_text = solution,
                        .wrong_line = wrong,
                        .right_line = right,
                        .code = Slip::AbsoluteOneCase});
  }
}

// |p| op k solved as one interval or two: each side of the double condition
// alone.
void push_absolute_one_side(std::string_view op, const Expr& p, const BoundedRational& k, const BoundedRational& c1,
                            const BoundedRational& r1, const BoundedRational& r2, std::string_view letter,
                            std::vector<LineSlipCandidate>& findings) {
  const std::optional<std::string_view> sign = inequality_symbol(op);
  if (!sign) return;
  const bool less = op == "lt" || op == "le";
  const bool closed = op == "le" || op == "ge";
  // x = r1 solves p = k; with a negative c1 it is the lower root.
  const bool rising = !rational_is_negative(c1);
  // With k > 0 the two points differ, and the sign of c1 tells which is lower. For |3 − x| ≤ 6, c1
  // = −1 gives r1 = −3 and r2 = 9, so lo is r1.
  const BoundedRational& lo = rising ? r2 : r1;
  const BoundedRational& hi = rising ? r1 : r2;
  const InequalitySolution solution = roots_inequality_solution(less, closed, lo, hi, letter);
  const std::string_view below = closed ? "le" : "lt";
  const std::string_view above = closed ? "ge" : "gt";
  // Against −k the direction turns round: |x − 3| < 5 splits into x − 3 < 5 and x − 3 > −5.
  const ScalarItem sides[2] = {relation_to_rational(less ? below : above, p, k),
                               relation_to_rational(less ? above : below, p, rational_negate(k))};
  for (std::size_t i = 0; i < 2; ++i) {
    findings.push_back({.slots = {{"kept", format_scalar_item_text(sides[i])},
                                  {"other", format_scalar_item_text(sides[1 - i])},
                                  {"sign", std::string(*sign)},
                                  {"solution", solution.text}},
                        .right_text = solution.text,
                        .wrong_line = sides[i],
                        .right_line = solution.item,
                        .code = Slip::AbsoluteOneSide});
  }
}

}  // namespace

std::vector<LineSlipCandidate> detect_absolute_value_slips(std::string_view code, const Expr& left, const Expr& right,
                                                           std::string_view letter) {
  std::vector<LineSlipCandidate> findings;
  if (letter.empty()) return findings;
  // Oriented as |p| op k.
  const Expr* p = nullptr;
  const Expr* k_side = nullptr;
  std::optional<std::string_view> op;
  // The left member is tried first, so with an absolute value on both members the right one has to
  // pass as k.
  if (const auto* absolute = left.as<expr::Absolute>()) {
    p = &absolute->value.get();
    k_side = &right;
    if (code == "eq" || inequality_symbol(code)) op = code;
  } else if (const auto* mirrored = right.as<expr::Absolute>()) {
    p = &mirrored->value.get();
    k_side = &left;
    op = code == "eq" ? std::optional<std::string_view>(code) : reverse_relation_code(code);
  }
  if (!op) return findings;
  const std::optional<BoundedRational> k = evaluate_constant_expr(*k_side);
  // At k = 0 the two cases would be one and the same equation, and below zero |p| = k has no
  // solution.
  if (!k || rational_sign(*k) <= 0) return findings;
  const std::optional<QuadraticCoefficients> linear = expr_quadratic_coefficients(*p, letter);
  // |x^2| = 4 stops here on its square term, and |3| = 3 on b = 0, which would be the divisor
  // below.
  if (!linear || !rational_is_zero(linear->a) || rational_is_zero(linear->b)) return findings;
  const BoundedRational& c1 = linear->b;
  const BoundedRational& c0 = linear->c;
  // p = ±k is solved as x = (±k − c0)/c1. With 2x − 1 and k = 5 that is (5 + 1)/2 = 3 and (−5 +
  // 1)/2 = −2. A step that fails ends the work with no finding.
  const auto k_less_c0 = rational_subtract(*k, c0);
  const auto minus_k_less_c0 = rational_subtract(rational_negate(*k), c0);
  if (!k_less_c0 || !minus_k_less_c0) return findings;
  const auto r1 = rational_divide(*k_less_c0, c1);
  const auto r2 = rational_divide(*minus_k_less_c0, c1);
  if (!r1 || !r2) return findings;
  if (*op == "eq") {
    push_absolute_one_case(*p, *k, *r1, *r2, letter, findings);
  } else {
    push_absolute_one_side(*op, *p, *k, c1, *r1, *r2, letter, findings);
  }
  return findings;
}

}  // namespace kelvra::core
