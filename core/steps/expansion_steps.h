#pragma once

// Naming the step by which the brackets of one side are written out:
// 2(x+3) becomes 2x+6, -(x-1) becomes -x+1, (x+1)(x+2) becomes
// x^2+2x+x+2, (x-3)^2 becomes x^2-3x-3x+9, (4x+2)/2 becomes 2x+1. The
// helpers that read a term as multiplier and bracket and multiply two terms
// serve the factorising steps too.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// The ways one term can be written out.
enum class ExpandableShape {
  negated_bracket,           // -(S)
  multiplier_times_bracket,  // k·S, or the negation of such a product
  bracket_times_bracket,     // S·T
  square_of_bracket,         // S^2
  bracket_over_constant,     // S/k, k with an exact constant value
};

// A term's shape with its pieces: the sum for a negated bracket or a
// square; the multiplier and the sum; the two sums in order; the sum and
// the denominator.
struct ExpandableTerm {
  ExpandableShape shape;
  std::vector<Expr> pieces;
  friend bool operator==(const ExpandableTerm&, const ExpandableTerm&) = default;
};

// None for every term that is not one of the shapes: a number, a letter, a
// product of two brackets and another factor, a power other than 2, ...
std::optional<ExpandableTerm> classify_expandable_term(const Expr& term);

// The term as multiplier and bracket: k and S for k·S (the negation of k
// for -(k·S)), the number -1 and S for -(S); none for every other shape.
std::optional<std::pair<Expr, Expr>> expandable_term_factors(const Expr& term);

// The product of two terms: as monomials in the letter when both read as
// such, else as exact polynomials written back as a single term. None when
// a reading or the product fails or the product has several terms.
std::optional<Expr> multiply_terms(const Expr& a, const Expr& b, std::string_view letter);

// The multiplier times every term of the sum, in order: one part per term
// (the product written with "·" to the product's text, keeping the product)
// and the product terms. None as soon as one product cannot be formed.
std::optional<std::pair<std::vector<StepPart>, std::vector<Expr>>> distribute_over_sum(const Expr& multiplier,
                                                                                        const Expr& sum,
                                                                                        std::string_view letter);

// The whole line with term n of the side's terms replaced by the given
// texts; n is less than the number of terms.
std::string line_with_term_replaced(std::span<const Expr> terms, std::size_t n,
                                    std::span<const std::string> replacements, const SideContext& context);

// The texts of the flattened expression's terms, as terms of a sum, sorted
// by byte order.
std::vector<std::string> sorted_term_texts(const Expr& expression);

// The chain "expanded" naming how the old side's brackets were written out
// term by term to give the new side, ending with a small step "collect"
// when the new side has also collected like terms. None when no term is
// expandable, a product cannot be formed, or the written-out side neither
// matches the new side term by term nor collects to it.
std::optional<StepChain> expand_side_steps(const Expr& old_side, const Expr& new_side, const SideContext& context,
                                           std::string_view letter);

}  // namespace kelvra::core
