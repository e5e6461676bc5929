#include "core/polynomial_lines/xc_polynomial.h"

#include <utility>

namespace kelvra::core {

namespace {

// Adds `coefficient` under `monomial`: a zero sum removes the term, and a new
// monomial in a full polynomial is refused. `hint` is where the search
// starts; walks in increasing order pass the previous position so that an
// ordered merge costs amortised constant time per term.
MathOutcome<XcPolynomial::iterator> accumulate_term(XcPolynomial& polynomial,
                                                    XcPolynomial::iterator hint,
                                                    const XcMonomial& monomial,
                                                    const BoundedRational& coefficient) {
  auto at = hint;
  if (at == polynomial.end() || monomial < at->first) {
    at = polynomial.lower_bound(monomial);
  } else {
    while (at != polynomial.end() && at->first < monomial) ++at;
  }
  if (at != polynomial.end() && at->first == monomial) {
    auto sum = rational_add(at->second, coefficient);
    if (!sum) return std::unexpected(std::move(sum.error()));
    if (rational_is_zero(*sum)) return polynomial.erase(at);
    at->second = std::move(*sum);
    return std::next(at);
  }
  if (polynomial.size() >= kXcPolynomialTermLimit) {
    return std::unexpected(work_limit_error());
  }
  // A coefficient is never zero inside a polynomial, so a missing monomial
  // plus a nonzero coefficient stays nonzero.
  return std::next(polynomial.emplace_hint(at, monomial, coefficient));
}

}  // namespace

MathError degree_overflow_error() {
  return math_error_with_code(kCodeInvalidExpression,
                              "Symbolic degree exceeds the syntax-node bound.");
}

XcPolynomial xc_polynomial_constant(BoundedRational value) {
  XcPolynomial polynomial;
  if (!rational_is_zero(value)) polynomial.emplace(XcMonomial{}, std::move(value));
  return polynomial;
}

XcPolynomial xc_polynomial_x() {
  XcPolynomial polynomial;
  polynomial.emplace(XcMonomial{.x_degree = 1, .c_degree = 0}, rational_one());
  return polynomial;
}

XcPolynomial xc_polynomial_c() {
  XcPolynomial polynomial;
  polynomial.emplace(XcMonomial{.x_degree = 0, .c_degree = 1}, rational_one());
  return polynomial;
}

MathOutcome<XcPolynomial> xc_polynomial_negate(XcPolynomial polynomial, std::uint64_t& work) {
  if (auto charged = charge_work(work, polynomial.size()); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  for (auto& [monomial, coefficient] : polynomial) coefficient = rational_negate(coefficient);
  return polynomial;
}

MathOutcome<void> xc_polynomial_merge(XcPolynomial& accumulator, const XcPolynomial& added,
                                      std::uint64_t& work) {
  if (&accumulator == &added) {
    // Doubling in place would walk a map while changing it.
    const XcPolynomial copy = added;
    return xc_polynomial_merge(accumulator, copy, work);
  }
  if (auto charged = charge_work(work, added.size()); !charged) return charged;
  auto hint = accumulator.begin();
  for (const auto& [monomial, coefficient] : added) {
    auto next = accumulate_term(accumulator, hint, monomial, coefficient);
    if (!next) return std::unexpected(std::move(next.error()));
    hint = *next;
  }
  return {};
}

MathOutcome<XcPolynomial> xc_polynomial_multiply(const XcPolynomial& left,
                                                 const XcPolynomial& right, std::uint64_t& work) {
  XcPolynomial product;
  if (left.empty() || right.empty()) return product;
  // The whole charge is taken before any coefficient is multiplied, so a
  // product too large for the count costs nothing but the refusal.
  std::uint64_t pairs = 0;
  std::uint64_t units = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(left.size()),
                             static_cast<std::uint64_t>(right.size()), &pairs) ||
      __builtin_mul_overflow(pairs, std::uint64_t{2}, &units)) {
    return std::unexpected(work_limit_error());
  }
  if (auto charged = charge_work(work, units); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  for (const auto& [left_monomial, left_coefficient] : left) {
    for (const auto& [right_monomial, right_coefficient] : right) {
      XcMonomial monomial;
      if (__builtin_add_overflow(left_monomial.x_degree, right_monomial.x_degree,
                                 &monomial.x_degree) ||
          __builtin_add_overflow(left_monomial.c_degree, right_monomial.c_degree,
                                 &monomial.c_degree)) {
        return std::unexpected(degree_overflow_error());
      }
      auto coefficient = rational_multiply(left_coefficient, right_coefficient);
      if (!coefficient) return std::unexpected(std::move(coefficient.error()));
      // Products of one left term arrive in increasing order, but across left
      // terms they interleave, so each search starts from scratch.
      auto placed = accumulate_term(product, product.end(), monomial, *coefficient);
      if (!placed) return std::unexpected(std::move(placed.error()));
    }
  }
  return product;
}

}  // namespace kelvra::core
