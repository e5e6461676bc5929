#pragma once

// The natural-deduction proof kernel: validates the block tree of a proof,
// then checks every line in proof order against the classical rules, with one
// verdict per line, and tells whether the goal is reached. Pure: a function of
// its input and a visit budget.

#include <cstddef>

#include "core/budget.h"
#include "core/errors.h"
#include "core/logic/proof.h"

namespace kelvra::core::logic {

// An argument is small enough to read in one view.
inline constexpr std::size_t kLogicMaxPremises = 16;
// Blocks besides the root, and their nesting below it (the root at depth 0).
inline constexpr std::size_t kLogicMaxBlocks = 16;
inline constexpr std::size_t kLogicMaxBlockDepth = 8;
// Lines in the whole proof, counted over every block.
inline constexpr std::size_t kLogicMaxProofLines = 100;

// The structural validation alone: the signature, the premise count, every
// premise and the goal, then the block tree (depth, counts, unique ids, kinds,
// fresh local objects). The first fault is the answer.
MathOutcome<void> logic_validate_proof_input(const ProofInput& input);

// Validation, then every line checked in proof order. Faults of validation,
// of a block assumption and of the budget end the call; any other fault only
// rejects its line.
MathOutcome<ProofCheck> logic_check_proof(const ProofInput& input, VisitBudget& budget);

}  // namespace kelvra::core::logic
