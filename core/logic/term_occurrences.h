#pragma once

// Rewriting chosen occurrences of a term inside a formula, for the rule that
// substitutes one side of an equation for the other. Occurrences are named,
// not searched for: each is a path of child indices from the formula's root
// through connectives, quantifiers and atoms down to a term, then through
// function applications to the term to replace.
//
// Index meaning: predicate argument i; equation side 0 (left) or 1 (right);
// negation and quantifiers 0 (the body); binary connectives 0 (left) or 1
// (right); an application's argument i. Truth, falsity, variables, parameters
// and constants have no children.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/errors.h"
#include "core/logic/formula.h"

namespace kelvra::core::logic {

inline constexpr std::size_t kLogicMaxOccurrencePaths = 128;
inline constexpr std::size_t kLogicMaxOccurrencePathLength = 64;

using OccurrencePath = std::vector<std::uint64_t>;

// `formula` with the term at each path, which must equal `sought` exactly,
// replaced by a copy of `replacement`. Paths address the formula before any
// rewriting; 1 to 128 distinct, nonoverlapping paths of at most 64 indices.
// Every fault is invalid_occurrences; the first one ends the rewriting.
MathOutcome<Formula> logic_rewrite_occurrences(const Formula& formula, const Term& sought, const Term& replacement,
                                               const std::vector<OccurrencePath>& paths);

// The term part of a path: follows `remaining` through applications from
// `term`, checks the subterm reached against `sought` and replaces it.
MathOutcome<void> logic_rewrite_term_path(Term& term, std::span<const std::uint64_t> remaining, const Term& sought,
                                          const Term& replacement);

}  // namespace kelvra::core::logic
