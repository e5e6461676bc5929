#pragma once

// Builders and readers of expression trees that the slip detectors, line
// checkers, step generators and engines share. Every operation is a pure
// function: the builders always succeed, and a reading that does not apply
// gives none rather than an error.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// coefficient·letter^power, the letter being the unknown a reader was asked
// about. (Not the algebra engine's Monomial, which is a product of named
// variables without a coefficient.)
struct LetterMonomial {
  BoundedRational coefficient;
  std::int32_t power = 0;
  friend bool operator==(const LetterMonomial&, const LetterMonomial&) = default;
};

// Builders.

// A number with its sign outside: -3/4 is Negate(Divide(3, 4)), -5 is
// Negate(5), an integer is its literal.
Expr expr_from_rational(const BoundedRational& value);

// The integer literal itself, its sign inside: -3 is the literal -3.
Expr expr_from_small_integer(std::int64_t value);

// Negate(x) gives x back, anything else is wrapped in one Negate; only the
// top level is looked at, so a negative literal is wrapped too.
Expr negate_expr(Expr expression);

// The terms joined into one sum; a term that is itself a sum gives its own
// terms in its place (one level only). No terms is 0, one term is that term.
Expr flatten_sum_terms(std::vector<Expr> terms);

// The same for the factors of a product; no factors is 1.
Expr flatten_product_factors(std::vector<Expr> factors);

// coefficient·letter^power in the shape a student writes it: x, 3x, -x^2,
// 2x/3, -x^2/2. A zero coefficient is kept (0·x^2); power 0 or an empty
// letter gives the number alone.
Expr expr_from_monomial(const BoundedRational& coefficient, std::int32_t power, std::string_view letter);

// Readers.

// The tree read as c·letter^n through negations, products, quotients by
// constants and non-negative integer powers. None for a sum (even of like
// terms), another letter, a letter in a denominator, a negative exponent or
// a coefficient past the rational bound.
std::optional<LetterMonomial> expr_as_monomial(const Expr& expression, std::string_view letter);

// Copies of the terms of a sum, or a one-element list with a copy of any
// other tree.
std::vector<Expr> collect_sum_terms(const Expr& expression);

// The exact value of a tree without any name in it (no letter, called
// function, derivative variable or trigonometric call without an exact
// value); none otherwise or when the value is not an exact rational.
std::optional<BoundedRational> evaluate_constant_expr(const Expr& expression);

// Whether the id is among the names the tree mentions. The letters inside a
// trigonometric call without an exact value are not mentioned on their own:
// the call is one name. An empty id is never mentioned.
bool expr_mentions_symbol(const Expr& expression, std::string_view symbol);

// Every name the tree mentions, sorted.
std::set<std::string> expr_symbol_names(const Expr& expression);

// Every name the top-level expressions of either line mention, sorted, each
// once.
std::vector<std::string> lines_unknowns(const ScalarItem& first, const ScalarItem& second);

// Whether a sum or a called function stands in the tree, looking only
// through negations, products, quotients and the bases of integer powers.
bool expr_has_sum_or_call(const Expr& expression);

// What the exact arithmetic cannot weigh in the tree, the first such node in
// reading order, named as a student's note names it: "logarithm" (ln, log),
// "power" (exp, or a power whose exponent holds a letter or is not whole),
// "root" (a square root of something that holds a letter, or a root of a
// higher index), "trigonometric" (a trigonometric function of a letter, or
// its inverse) and "function" (any other real function). None when every node has an
// exact treatment.
std::optional<std::string_view> expr_unweighable_part(const Expr& expression);

// A Negate node or a negative literal; zero is not negative.
bool expr_is_negative(const Expr& expression);

// Whether the denominator is 1.
bool is_integer_rational(const BoundedRational& value);

// c·x^(p-1) for a term that reads as c·x^p in the unknown with p >= 1 and
// c != 0; none for a constant term, a zero coefficient or any other term.
std::optional<Expr> divide_monomial_by_unknown(const Expr& term, std::string_view unknown);

// Copies of the terms that mention the symbol (as expr_mentions_symbol
// tells), then copies of the others, each list in the given order.
std::pair<std::vector<Expr>, std::vector<Expr>> partition_terms_by_symbol(std::span<const Expr> terms,
                                                                          std::string_view symbol);

}  // namespace kelvra::core
