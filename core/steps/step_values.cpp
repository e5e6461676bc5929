/*
 * Builds the pieces of a small step from expression trees and polynomials: signed term lists,
 * rewrite parts, sums in one letter, square roots and square texts. cancelled_pairs passes both of
 * its trees through signed_term_list, so terms arrive flat, sign-normal and without zeros and can
 * be matched by structure alone. short_polynomial_terms likewise splits what
 * polynomial_to_letter_expr has written. The functions share no state and can be called in any
 * order.
 */
#include "core/steps/step_values.h"

#include <algorithm>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/normal_forms.h"
#include "core/steps/line_terms.h"
#include "core/steps/step_texts.h"

namespace kelvra::core {
namespace {

// Whether every monomial is a constant or a power of the letter alone.
bool step_values_in_letter_only(const Polynomial& polynomial, std::string_view letter) {
  // A polynomial without terms passes too, so zero takes the single-letter path. A term in x·y
  // fails by its size, a term in y alone by its name.
  return std::all_of(polynomial.terms().begin(), polynomial.terms().end(), [&](const auto& term) {
    const Monomial& monomial = term.first;
    return monomial.empty() || (monomial.size() == 1 && monomial.front().name == letter);
  });
}

// The position of the first term structurally equal to `wanted`.
std::vector<Expr>::iterator step_values_find_term(std::vector<Expr>& terms, const Expr& wanted) {
  // Gives end() when nothing matches, which callers must test before they erase.
  return std::find_if(terms.begin(), terms.end(), [&](const Expr& term) { return exprs_equal(term, wanted); });
}

}  // namespace

bool exprs_equal_in_value(const Expr& a, const Expr& b) {
  const std::optional<Polynomial> first = evaluate_expr_value(a);
  // A tree without a value ends the comparison before the second is evaluated, so such a tree is
  // not even equal to itself.
  if (!first) return false;
  const std::optional<Polynomial> second = evaluate_expr_value(b);
  return second && *first == *second;
}

StepPart part_from_text(std::string from, const Expr& expression) {
  StepPart part;
  part.from = std::move(from);
  // Level 0 puts no brackets around the whole tree: x+1 stays x+1, where the level 4 of
  // square_text gives (x+1).
  part.to = format_expr_text(expression, 0);
  part.expression = expression;
  return part;
}

void drop_unchanged_parts(std::vector<StepPart>& parts) {
  std::erase_if(parts, [](const StepPart& part) { return part.from == part.to; });
}

std::vector<Expr> signed_term_list(const Expr& expression) {
  // The terms of the flattened copy are moved out of it, not copied again.
  Expr flat = flatten_expr(expression);
  std::vector<Expr> written;
  // A tree that is not a sum becomes a list of one term, so callers need no separate case for it.
  if (auto* sum = flat.as<expr::Add>()) {
    written = std::move(sum->terms);
  } else {
    written.push_back(std::move(flat));
  }
  std::vector<Expr> terms;
  terms.reserve(written.size());
  for (Expr& term : written) {
    // A number or its negation is its own constant value, read without
    // evaluating it.
    if (const std::optional<BoundedRational> number = signed_rational_of_expr(term)) {
      // A nonzero number skips the evaluation below and is kept. A product such as 0·5 is no plain
      // number, so it is dropped by its evaluated value instead.
      if (rational_is_zero(*number)) continue;
    } else if (const std::optional<BoundedRational> value = evaluate_constant_expr(term);
               value && rational_is_zero(*value)) {
      continue;
    }
    terms.push_back(normalize_expr_signs(std::move(term)));
  }
  return terms;
}

std::optional<std::vector<StepPart>> cancelled_pairs(const Expr& first, const Expr& second) {
  std::vector<Expr> left_over = signed_term_list(first);
  // Each term of the second tree uses up one equal term of the first, so repeated terms are
  // counted: x+2-x-2+x against x loses its first x and leaves 2, -x, -2, x.
  for (const Expr& term : signed_term_list(second)) {
    const auto found = step_values_find_term(left_over, term);
    if (found == left_over.end()) return std::nullopt;
    left_over.erase(found);
  }
  std::vector<StepPart> parts;
  while (!left_over.empty()) {
    // The term leaves the list before the search, so it can pair only with another entry. In the
    // example above 2 takes -2, then -x takes x, giving the parts 2-2 and -x+x.
    const Expr term = std::move(left_over.front());
    left_over.erase(left_over.begin());
    // The negation is normalized again because the match is structural: the opposite of -x has to
    // read x, not a double negation.
    const Expr opposite = normalize_expr_signs(negate_expr(term));
    const auto found = step_values_find_term(left_over, opposite);
    // One unpaired term voids the whole result, including pairs already found: 3x+5-4 against 3x
    // leaves 5 with no -5.
    if (found == left_over.end()) return std::nullopt;
    left_over.erase(found);
    const std::string texts[] = {format_expr_text(term, 1), format_expr_text(opposite, 1)};
    StepPart part;
    part.from = join_term_texts(texts);
    part.to = "0";
    part.expression = make_integer(0);
    parts.push_back(std::move(part));
  }
  return parts;
}

std::optional<Expr> polynomial_to_letter_expr(const Polynomial& polynomial, std::string_view letter) {
  std::vector<Expr> terms;
  terms.reserve(polynomial.size());
  if (step_values_in_letter_only(polynomial, letter)) {
    // The map walks from the constant up through the powers of the letter.
    for (auto term = polynomial.terms().rbegin(); term != polynomial.terms().rend(); ++term) {
      // An empty monomial is the constant term and has no front() to read, so its power is set to
      // 0 first.
      const std::int32_t power = term->first.empty() ? 0 : term->first.front().exponent;
      terms.push_back(expr_from_monomial(term->second, power, letter));
    }
    return flatten_sum_terms(std::move(terms));
  }
  for (const auto& [monomial, coefficient] : polynomial.terms()) {
    // Each term is wrapped as a polynomial of its own and written separately, and a single failure
    // gives up the whole sum: x·y/2+1 has no result although 1 could be written.
    std::optional<Expr> written = single_term_polynomial_expr(Polynomial::from_terms({{monomial, coefficient}}), letter);
    if (!written) return std::nullopt;
    terms.push_back(std::move(*written));
  }
  return flatten_sum_terms(std::move(terms));
}

std::optional<std::vector<Expr>> short_polynomial_terms(const Polynomial& polynomial, std::string_view letter) {
  const std::optional<Expr> written = polynomial_to_letter_expr(polynomial, letter);
  if (!written) return std::nullopt;
  std::vector<Expr> terms = collect_sum_terms(*written);
  // The limit applies to the written sum, after the polynomial has been turned into a tree.
  if (terms.size() > 3) return std::nullopt;
  return terms;
}

// Level 4 brackets sums, products and negative numbers, so the exponent covers the whole base:
// (2x)^2 and (-3)^2, but plain x^2.
std::string square_text(const Expr& expression) { return format_expr_text(expression, 4) + "^2"; }

namespace steps {

std::optional<Expr> monomial_square_root(const Expr& expression, std::string_view letter) {
  const std::optional<LetterMonomial> monomial = expr_as_monomial(expression, letter);
  // Odd powers and negative coefficients leave here, before any root is sought. A bare number
  // counts as power 0, which is even, so 16 gives 4.
  if (!monomial || monomial->power % 2 != 0 || rational_is_negative(monomial->coefficient)) return std::nullopt;
  // Numerator and denominator are rooted apart and both must succeed: 9x^4/4 gives 3 and 2, the
  // power halves to 2, and the result is 3x^2/2.
  const std::optional<std::string> numerator =
      perfect_square_root_text(monomial->coefficient.numerator().get_str());
  const std::optional<std::string> denominator =
      perfect_square_root_text(monomial->coefficient.denominator().get_str());
  if (!numerator || !denominator) return std::nullopt;
  MathOutcome<BoundedRational> root = rational_from_parts(*numerator, *denominator);
  if (!root) return std::nullopt;
  return expr_from_monomial(*root, monomial->power / 2, letter);
}

}  // namespace steps

}  // namespace kelvra::core
