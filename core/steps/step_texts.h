#pragma once

// Small shared pieces of the step generators: whole lines and products
// written as text, a small step put together, numbers read out of trees,
// simple trees built, and trees measured. Texts are plain Unicode, products
// written with "·". Nothing here keeps state or fails: a reading that does
// not apply gives none.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// The whole line around a new side: the text alone for an expression line
// (or when no other side is known), else the two sides joined by the
// relation's symbol without spaces, the new side standing where it changed.
std::string format_text_relation(const SideContext& context, std::string_view side_text);

// The terms' texts as one sum: a text that begins with "-" follows directly,
// any other after a "+". No texts give the empty text.
std::string join_term_texts(std::span<const std::string> texts);

// A small step with its named values (a slot given twice keeps its last
// text), its rewrites and the line after it; it tried nothing.
StepLink make_step_link(std::string_view does, std::vector<std::pair<std::string, std::string>> values,
                        std::vector<StepPart> parts, std::optional<std::string> line);

// The decimal text of the whole square root of a run of decimal digits
// (after one optional "+") whose value fits 64 unsigned bits; none for any
// other text and for a value that is not a perfect square.
std::optional<std::string> perfect_square_root_text(std::string_view text);

// A whole number that fits 64 signed bits; none otherwise.
std::optional<std::int64_t> rational_to_small_integer(const BoundedRational& value);

// The value of a number or of the negation of a number; none otherwise.
std::optional<BoundedRational> signed_rational_of_expr(const Expr& expression);

// n·e as one product, |n| in front and the sign of n outside it.
Expr integer_times_expr(std::int64_t n, const Expr& expression);

// n times the letter, in the shape a student writes it (x, -x, 3x).
Expr letter_term(std::int64_t n, std::string_view letter);

// A polynomial of at most one term as a tree: 0 for the zero polynomial, a
// number, a monomial in the letter, or the monomial of several letters when
// its coefficient is whole. None for more terms or a fractional coefficient
// on a term that is not in the letter alone.
std::optional<Expr> single_term_polynomial_expr(const Polynomial& polynomial, std::string_view letter);

// How many operations the tree writes out: n - 1 for a sum or product of n
// parts, one for each quotient, integer power and square root; a negation
// is free.
std::uint64_t count_operations(const Expr& expression);

// Whether a sum stands in the tree, looking through negations, products,
// both sides of quotients, the bases of integer powers and square roots.
bool contains_sum(const Expr& expression);

// The steps' own versions of names the slip writers use with another
// behaviour.
namespace steps {

// a·b, each factor in brackets when it is a negation, a sum, a quotient or
// a negative number.
std::string format_product_text(const Expr& a, const Expr& b);

}  // namespace steps

}  // namespace kelvra::core
