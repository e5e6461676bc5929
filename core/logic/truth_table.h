#pragma once

// Exhaustive truth tables of propositional arguments: every distinct
// subformula of the premises and the goal is a column, evaluated in every
// assignment of the atoms (the zero-arity predicates) exactly as a one-object
// model would evaluate it, with the same budget visits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/logic/formula.h"
#include "core/logic/results.h"

namespace kelvra::core::logic {

// 2^12 rows of 256 columns is the largest table that still answers inside
// the visit budget's reach.
inline constexpr std::size_t kLogicMaxTruthAtoms = 12;
inline constexpr std::size_t kLogicMaxTruthColumns = 256;

// Checks each premise, then the goal, collects their columns, then evaluates
// every column in every row. A failure (a check, a non-propositional formula,
// too many atoms or columns, the budget) yields no table.
MathOutcome<TruthTable> logic_truth_table(const std::vector<Formula>& premises, const std::optional<Formula>& goal,
                                          const std::vector<Symbol>& signature, VisitBudget& budget);

// One lowercase hexadecimal digit per 4-row group (each 0 to 15), in order.
std::string write_truth_bits_hex(const std::vector<std::uint8_t>& groups);

}  // namespace kelvra::core::logic
