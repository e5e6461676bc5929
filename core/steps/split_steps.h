#pragma once

// The step by which one term of a side is written as two: 5x becoming 2x+3x
// inside x^2+5x+6, usually on the way to a factorisation by grouping. When
// the two new terms are the letter terms of the two numbers that factorise
// the quadratic (product a·c, sum b), the chain shows that search before the
// split. Every chain has the way "split"; none means the new side is no
// split of one term of the old.

#include <optional>
#include <string_view>

#include "core/expr.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// The chain "split" from the old side to the new one, whose terms are those
// of the old side with one of them written as two; the terms after the
// split are not compared one by one, only the whole sides by value. Rule
// "two-numbers" with the small steps "wanted", "pairs" and "part-with" when
// the two new terms are p·letter and q·letter of the two-numbers search,
// rule "part" with the one small step "part" otherwise.
std::optional<StepChain> split_term_steps(const Expr& old_side, const Expr& new_side, const SideContext& context,
                                          std::string_view letter);

}  // namespace kelvra::core
