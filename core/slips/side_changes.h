#pragma once

// Which kind of change a pair of lines shows on the one side a student
// rewrote: brackets put in (factorised), brackets taken out (expanded), like
// terms gathered (collected) or a term written as two like terms (split).
// The answer comes from the shape of the two versions of that side alone:
// their numbers of terms and bracketed sums and the monomials of their
// terms. Nothing is computed or proved; the caller checks the step itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/expression/expression_builders.h"

namespace kelvra::core {

// In this order; the kinds' texts are "factorised", "expanded", "collected"
// and "split".
enum class SideChange : std::uint8_t { Factorised, Expanded, Collected, Split };

// The kind's text.
std::string_view side_change_text(SideChange change);

// The kind of change when exactly one side differs (after sign
// normalisation) between the two lines and, for a non-empty letter, one of
// its versions mentions the letter; none otherwise or when no kind fits.
std::optional<SideChange> classify_side_change(const ScalarItem& before, const ScalarItem& after,
                                               std::string_view letter);

// The sides of the flattened item: [left, right] of an equation ("eq"),
// [value] of an expression; none for any other item.
std::optional<std::vector<Expr>> equation_sides(const ScalarItem& item);

// The sums that stand in brackets anywhere in the tree: as a negation's
// operand, a factor, a numerator or an integer power's base. The top node is
// never counted, nor a sum that is a denominator or a call's argument (the
// sums inside those are).
std::size_t count_bracketed_sums(const Expr& expression);

// Under any negations, a product with a sum among its factors or an integer
// power of a sum.
bool has_top_level_bracket(const Expr& expression);

// The monomials in the letter of the side's terms, in order, leaving out the
// terms that hold a sum or a call and those that are not monomials.
std::vector<LetterMonomial> side_monomials(const Expr& side, std::string_view letter);

// Whether side `index` differs between two lines once both versions have
// their signs normalised. A side that only one line has differs; one that
// neither has does not.
bool side_differs_after_signs(std::span<const Expr> first, std::span<const Expr> second, std::size_t index);

}  // namespace kelvra::core
