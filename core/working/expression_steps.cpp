/*
 * Rebuilds expression trees from term lists, one output entry per term kept. The polynomial pass
 * assembles its factors by hand and puts the sign outside, while the two passes in x leave the
 * writing to expr_from_monomial and differ only in how they treat zero coefficients. The last pass
 * works on finished trees and only wraps them.
 */
#include "core/working/expression_steps.h"

namespace kelvra::core {

std::vector<Expr> polynomial_terms_to_signed_exprs(std::span<const PolynomialTermRef> terms) {
  std::vector<Expr> out;
  out.reserve(terms.size());
  for (const auto& [monomial, coefficient] : terms) {
    // The magnitude stays one number node, a fraction included: the slips
    // compare these trees with the ones they were read from.
    const BoundedRational magnitude = rational_abs(*coefficient);
    std::vector<Expr> factors;
    factors.reserve(monomial->size() + 1);
    // The constant term 1 has an empty monomial, so without the second test its factor list would
    // be empty.
    if (!rational_is_one(magnitude) || monomial->empty()) factors.push_back(make_rational(magnitude));
    for (const MonomialFactor& factor : *monomial) {
      Expr symbol = make_symbol(factor.name);
      if (factor.exponent == 1) {
        factors.push_back(std::move(symbol));
      } else {
        factors.push_back(expr::IntegerPower{std::move(symbol), static_cast<std::int32_t>(factor.exponent)});
      }
    }
    Expr term = flatten_product_factors(std::move(factors));
    // The sign is read from the original coefficient, since the magnitude has lost it: -2/3 with
    // x³ becomes a negation around the product of 2/3 and x³.
    out.push_back(rational_is_negative(*coefficient) ? Expr(expr::Negate{std::move(term)}) : std::move(term));
  }
  return out;
}

std::vector<Expr> nonzero_x_terms_to_exprs(std::vector<LetterMonomial> terms) {
  std::vector<Expr> out;
  out.reserve(terms.size());
  for (const LetterMonomial& term : terms) {
    if (rational_is_zero(term.coefficient)) continue;
    out.push_back(expr_from_monomial(term.coefficient, term.power, kWorkingUnknownId));
  }
  return out;
}

std::vector<Expr> x_terms_to_exprs(std::vector<LetterMonomial> terms) {
  std::vector<Expr> out;
  out.reserve(terms.size());
  for (const LetterMonomial& term : terms) {
    out.push_back(expr_from_monomial(term.coefficient, term.power, kWorkingUnknownId));
  }
  return out;
}

std::vector<Expr> negate_flagged_terms(std::vector<FlaggedTerm> terms) {
  std::vector<Expr> out;
  out.reserve(terms.size());
  for (FlaggedTerm& entry : terms) {
    if (entry.minus) {
      out.push_back(expr::Negate{std::move(entry.term)});
    } else {
      out.push_back(std::move(entry.term));
    }
  }
  return out;
}

}  // namespace kelvra::core
