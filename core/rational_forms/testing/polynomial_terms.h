#pragma once

// Small builders for tests of the exact polynomials and rational forms:
// polynomials written as lists of (coefficient, monomial) and the texts of
// their errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

// Readable failure output: "3*x^2 + -1/2*surd:2", terms in walk order.
inline void PrintTo(const Polynomial& polynomial, std::ostream* out) {
  if (polynomial.is_zero()) *out << "0";
  bool first = true;
  for (const auto& [monomial, coefficient] : polynomial.terms()) {
    *out << (first ? "" : " + ") << coefficient;
    first = false;
    for (const MonomialFactor& factor : monomial) {
      *out << "*" << factor.name;
      if (factor.exponent != 1) *out << "^" << factor.exponent;
    }
  }
}

}  // namespace kelvra::core

namespace kelvra::core::testing {

inline BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  MathOutcome<BoundedRational> value = rational_from_parts(numerator, denominator);
  if (!value) ADD_FAILURE() << "not a rational: " << numerator << "/" << denominator;
  return value.value_or(BoundedRational{});
}

struct TestTerm {
  TestTerm(std::int64_t integer, Monomial monomial = {})
      : coefficient(rational_from_integer(integer)), monomial(std::move(monomial)) {}
  TestTerm(BoundedRational value, Monomial monomial = {})
      : coefficient(std::move(value)), monomial(std::move(monomial)) {}

  BoundedRational coefficient;
  Monomial monomial;
};

// The terms added one by one, like terms merged, under a budget of their own.
inline Polynomial poly(std::initializer_list<TestTerm> terms) {
  ComputationBudget budget = start_computation_budget();
  Polynomial result;
  for (const TestTerm& term : terms) {
    if (auto added = polynomial_add_term(result, term.monomial, term.coefficient, budget); !added) {
      ADD_FAILURE() << "test polynomial refused: " << added.error();
    }
  }
  return result;
}

inline Polynomial var(std::string name) { return polynomial_from_symbol(std::move(name)); }

// The error of an outcome, or a marker that matches no real error when it
// succeeded, so a wrong success fails cleanly.
template <typename T>
MathError failure_of(const MathOutcome<T>& outcome) {
  return outcome ? MathError{"(succeeded)", ""} : outcome.error();
}

inline const MathError kPolynomialLimits{
    "computation_limit", "Polynomial arithmetic admits eight variables, degree twelve and 256 terms."};

}  // namespace kelvra::core::testing
