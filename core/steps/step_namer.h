#pragma once

// How one line of working became the next, named as a short chain of small
// steps: the relation steps first (a term moved across, both members
// multiplied or divided), else the one generator that fits the one side
// that changed (factorised, expanded, like terms collected, a term split,
// or plain arithmetic worked out in order).

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/expr.h"
#include "core/notation.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// A chain longer than this is no longer a step a student takes at once.
inline constexpr std::size_t kMaxSmallSteps = 6;

// The named step from `previous` to `next` in `letter` (empty: the one
// symbol both lines share, if any), or none: identical lines, lines of
// different kinds or relations, no side or more than one side changed, no
// generator that applies, or a chain without a last line or too long.
std::optional<StepChain> name_small_steps(const ScalarItem& previous, const ScalarItem& next, std::string_view letter,
                                          const Notation& notation);

}  // namespace kelvra::core
