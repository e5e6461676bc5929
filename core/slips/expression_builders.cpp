/*
 * Turns numbers and lists of terms into expression trees, splitting a rational into sign,
 * numerator and denominator and splicing sums by moving their terms out of the vector passed in by
 * value.
 */
#include "core/slips/expression_builders.h"

#include <utility>

namespace kelvra::core {
namespace {

// One part of a bounded rational as an integer literal. The part is itself
// within the bound, so the check cannot refuse it.
Expr integer_literal(const mpz_class& part) { return make_rational(rational_check_bound(mpq_class(part)).value()); }

}  // namespace

Expr expr_from_rational(const BoundedRational& value) {
  const BoundedRational magnitude = rational_abs(value);
  Expr body = magnitude.denominator() == 1
                  ? make_rational(magnitude)
                  : Expr(expr::Divide{integer_literal(magnitude.numerator()), integer_literal(magnitude.denominator())});
  if (rational_is_negative(value)) return expr::Negate{std::move(body)};
  return body;
}

Expr expr_from_small_integer(std::int64_t value) { return make_integer(value); }

Expr flatten_sum_terms(std::vector<Expr> terms) {
  // A first pass counts the terms after splicing, so the second can move them into a vector that
  // never reallocates.
  std::size_t count = 0;
  for (const Expr& term : terms) {
    const auto* sum = term.as<expr::Add>();
    count += sum == nullptr ? 1 : sum->terms.size();
  }
  std::vector<Expr> flat;
  flat.reserve(count);
  for (Expr& term : terms) {
    if (auto* sum = term.as<expr::Add>()) {
      for (Expr& inner : sum->terms) flat.push_back(std::move(inner));
    } else {
      flat.push_back(std::move(term));
    }
  }
  // An empty sum adds nothing, so a list of empty sums also ends here as 0.
  if (flat.empty()) return make_integer(0);
  if (flat.size() == 1) return std::move(flat.front());
  return expr::Add{std::move(flat)};
}

}  // namespace kelvra::core
