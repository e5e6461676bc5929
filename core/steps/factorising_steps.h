#pragma once

// The factorising step: how one side of a line was rewritten as a product.
// A common factor taken out, terms grouped, a common bracket taken out, a
// difference of two squares, the square of a sum or of a difference, or a
// trinomial split by the two numbers whose product is a·c and whose sum is b,
// with that search shown. Every chain has the way "factorised"; none means
// the rewrite is not one of these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/expr.h"
#include "core/steps/step_chain.h"
#include "core/weigh.h"

namespace kelvra::core {

// The two-numbers search looks only at trinomials with |a·c| up to this
// bound, so it tries at most 100 divisors.
inline constexpr std::int64_t kTwoNumbersProductLimit = 10000;

// The small step "pairs" shows this many of the last candidate pairs, the
// one that worked last.
inline constexpr std::size_t kTwoNumbersShownAttempts = 4;

// What the two-numbers search found: its small steps "wanted" (the side, the
// product a·c and the sum b) and "pairs" (the candidates tried), and the two
// numbers p + q = b, p·q = a·c in the order found.
struct TwoNumbers {
  StepLink wanted;
  StepLink pairs;
  std::int64_t p = 0;
  std::int64_t q = 0;
  bool operator==(const TwoNumbers&) const = default;
};

// The pair of whole numbers with product a·c and sum b, searched through
// the divisors of |a·c| from the smallest. None when a, b or c is not a
// whole number of 64 bits, a·c is 0 or past kTwoNumbersProductLimit, or no
// pair sums to b. `side` is the sum the coefficients were read from.
std::optional<TwoNumbers> two_numbers_search(const QuadraticCoefficients& coefficients, const Expr& side);

// The chain "factorised" from the old side to the new one, or none when the
// two sides differ in value or the new side is no factorisation this knows.
std::optional<StepChain> factorise_side_steps(const Expr& old_side, const Expr& new_side, const SideContext& context,
                                              std::string_view letter);

// Whether the term, sign-normalised and written as a term of a sum, and the
// written text differ once brackets and minus signs are left out of both:
// 6x and 2·3·x differ, -x^2 and (x)^2 do not.
bool steps_texts_differ(const Expr& expected, std::string_view written);

// The next rewrite, from position onwards, of a term into the text written
// for it, passing over the pairs whose texts agree (steps_texts_differ). The
// part goes from the term's text without its leading minus signs to the
// written text. Moves position past the pair it answers; none at the end.
// The two lists have the same length.
std::optional<StepPart> steps_next_part_entry(std::span<const Expr> expected, std::span<const std::string> written,
                                              std::size_t& position);

}  // namespace kelvra::core
