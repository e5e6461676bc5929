#pragma once

// Small exact helpers of the course slip detectors: the one push of a slip
// found on an expression node, coefficient readings of a line, sums without
// their zero terms, polynomials and equations written back from
// coefficients, the two distinct rational roots of a quadratic and the
// solution set between or outside them. None keeps state and none reports an
// error: an operand of another shape, or a result past the rational bound,
// gives none, and the detector then predicts nothing from that branch.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"
#include "core/slips/catalogue.h"
#include "core/weigh.h"

namespace kelvra::core {

// Appends the slip found on `place`: its slots followed by "place" (the text
// of `place`), its parts ([wrong], [right]).
void push_expr_slip_finding(Slip code, Expr wrong, Expr right, std::span<const SlipSlot> slots, const Expr& place,
                            std::vector<SlipCandidate>& findings);

// p − q coefficient by coefficient; none when a difference leaves the bound.
std::optional<QuadraticCoefficients> subtract_quadratic_coefficients(const QuadraticCoefficients& p,
                                                                     const QuadraticCoefficients& q);

// a·x + b·y + c in two letters.
struct LinearPairCoefficients {
  BoundedRational a;
  BoundedRational b;
  BoundedRational c;
  friend bool operator==(const LinearPairCoefficients&, const LinearPairCoefficients&) = default;
};

// The sum read term by term as x-terms, y-terms and constants; none for a
// square, a product of the letters, another letter, a letter in a
// denominator, or a sum past the bound.
std::optional<LinearPairCoefficients> linear_coefficients_in_two_letters(const Expr& expression, std::string_view x,
                                                                         std::string_view y);

// The terms without those whose constant value is zero, joined as a flat
// sum (none left gives 0).
Expr sum_without_zero_terms(std::vector<Expr> terms);

// square·letter² + linear·letter + constant, zero coefficients left out
// (all zero gives 0).
Expr polynomial_from_coefficients(const BoundedRational& square, const BoundedRational& linear,
                                  const BoundedRational& constant, std::string_view letter);

// The roots (−b − √Δ)/(2a) and (−b + √Δ)/(2a) of a·x² + b·x + c, in that
// order; none for a double root, an irrational or missing root, a = 0, or a
// step past the bound.
std::optional<std::pair<BoundedRational, BoundedRational>> distinct_rational_roots(const BoundedRational& a,
                                                                                   const BoundedRational& b,
                                                                                   const BoundedRational& c);

// A solution set between two roots (lo below hi) or outside them, as a line
// and its plain text.
struct InequalitySolution {
  ScalarItem item;
  std::string text;
};

// `less`: lo < letter < hi joined by "and"; otherwise letter < lo or
// letter > hi joined by "or"; `closed` makes the signs non-strict.
InequalitySolution roots_inequality_solution(bool less, bool closed, const BoundedRational& lo,
                                             const BoundedRational& hi, std::string_view letter);

// How many of the trees mention the symbol id.
std::size_t count_exprs_mentioning_symbol(std::span<const Expr> expressions, std::string_view symbol);

// Machine-sized readings.

// |r| for an integer r that fits 64 bits; none otherwise.
std::optional<std::uint64_t> integer_magnitude_u64(const BoundedRational& value);

// The tree as an exact polynomial: none unless its rational form has the
// denominator 1, no definedness condition and no square root of a number.
std::optional<Polynomial> polynomial_of_expr(ComputationBudget& budget, const Expr& expression);

// An equation read as a·x + b·y = k, with the left side's constant part
// (always zero here) kept in its place: the left side must have no
// constant, the right side must be a constant.
struct LinearPair {
  BoundedRational a;
  BoundedRational b;
  BoundedRational zero;
  BoundedRational k;
  friend bool operator==(const LinearPair&, const LinearPair&) = default;
};
std::optional<LinearPair> read_linear_pair(std::string_view x, std::string_view y, const item::Relation& relation);

// p[i] + q[i]·m; none when a step leaves the bound or i is past either list.
std::optional<BoundedRational> add_scaled_coefficient(std::span<const BoundedRational> p,
                                                      std::span<const BoundedRational> q, const BoundedRational& m,
                                                      std::size_t i);

// Line builders.

// The side `terms` with term i replaced (a sum's terms spliced in), equated
// to `other`: on the left when `side_is_left`, else on the right.
ScalarItem equation_with_term_replaced(std::span<const Expr> terms, std::size_t i, bool side_is_left, const Expr& other,
                                       Expr replacement);

// The terms with terms i and i + 1 replaced by one (i + 1 must be a term).
Expr sum_with_pair_replaced(std::span<const Expr> terms, std::size_t i, Expr replacement);

// −(n·(p + q)), a negated product giving its operand.
Expr negated_scaled_sum(std::int64_t n, const Expr& p, Expr q);

// expression `code` value.
ScalarItem relation_to_rational(std::string_view code, const Expr& expression, const BoundedRational& value);

// a·letter² + b·letter + c = 0, zero terms left out (all zero gives 0 = 0).
ScalarItem quadratic_equation_from_coefficients(const BoundedRational& a, std::string_view letter,
                                                const BoundedRational& b, const BoundedRational& c);

// "<", "≤", ">", "≥" for lt, le, gt, ge; none for any other code.
std::optional<std::string_view> inequality_symbol(std::string_view code);

// The polynomial as a sum with the higher powers of the letter first (then
// in monomial order), each term a magnitude and its letters, a negative
// coefficient carried by the term's negation.
Expr polynomial_to_sorted_sum(const Polynomial& polynomial, std::string_view letter);

}  // namespace kelvra::core
