#pragma once

// The checks through which the line operations sift the slips proposed for a
// line: whether the item is a quadratic equation in its unknown, whether the
// written line looks like the quadratic formula, whether a trigonometric
// slip names functions the item really uses, and the item with a slip undone.
// Every check is a pure function; one that does not apply answers false or
// none.

#include <optional>
#include <span>
#include <string_view>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// An equation ("eq") both of whose sides are sums of monomials of power 0, 1
// or 2 in the letter, with square coefficients that differ: x^2 + x = x^2 + 1
// is not quadratic. False for an empty letter.
bool is_quadratic_equation_in(const ScalarItem& item, std::string_view letter);

// A plus-minus sign (±, ∓, \pm, \mp, or "+-" as a keyboard without it types
// ±) and a division sign (/, :, ÷, \frac, \div) both somewhere in the text.
bool has_plus_minus_and_division(std::string_view text);

// Whether a trigonometric slip fits the functions the item uses: a
// "trig-swapped" slip only when its slot "other" is one of them, a
// "trig-value-swapped" slip only when the first word of its slot "function"
// is none of them (a blank slot always fits). Every other slip fits.
bool slip_candidate_fits_item_functions(const LineSlip& slip, const ScalarItem& item);

// The item with the slip undone: an equation given back its inequality sign
// ("sign-became-equals"), an inequality turned back ("sign-not-turned"), or
// otherwise the slip's wrong parts replaced by its right parts in the
// expression or in the first side of a relation that holds them. None when
// the slip cannot be undone on this item.
std::optional<ScalarItem> apply_relation_direction_candidate(const ScalarItem& item, const LineSlip& slip);

// The first run of consecutive terms of a sum equal to `wrong` (compared
// after sign normalisation) replaced by `right`, searched at the node's own
// level first and then in its children as the slip walk visits them (through
// negations, terms, factors, numerators and integer-power bases). A node
// that is not a sum is replaced whole when it equals the single wrong part.
// `wrong` must already be sign-normalised. None when nothing matches.
std::optional<Expr> replace_terms_in_expr(const Expr& expression, std::span<const Expr> wrong,
                                          std::span<const Expr> right);

}  // namespace kelvra::core
