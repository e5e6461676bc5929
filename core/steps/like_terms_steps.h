#pragma once

// Naming the step by which like terms of one side are collected
// (2x+3x-4+1 becomes 5x-3), and the grouping of like terms that the
// expansion steps end with.

#include <optional>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// One part per group of two or more like terms of the side, in the order of
// the groups' first terms: the group's texts to its collected term. A term
// groups only when it is an exact single monomial with no sum or call in it;
// numbers are like each other. Empty when there is no group.
std::vector<StepPart> like_term_groups(const Expr& side, std::string_view letter);

// The chain "collected" / "like-terms" with one small step "collect" whose
// parts are the old side's groups, when the new side has the old side's
// exact value. None when there is no group or the values differ.
std::optional<StepChain> collect_like_terms_steps(const Expr& old_side, const Expr& new_side,
                                                  const SideContext& context, std::string_view letter);

}  // namespace kelvra::core
