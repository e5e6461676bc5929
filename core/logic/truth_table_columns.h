#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/logic/formula.h"

namespace kelvra::core::logic {

// Registers `formula` and each of its subformulas as a truth-table column and
// answers the formula's column index. Columns come in post-order (operands
// before their formula, left before right); a formula structurally equal to
// one already in `columns` reuses that column. The symbol id of every
// zero-arity predicate joins `atoms`.
//
// Only propositional formulas are admitted: a predicate with arguments, an
// equality or a quantifier fails with operation_unavailable. Whatever was
// registered before the failing part stays in `columns` and `atoms`; the
// caller discards both with the failed table.
MathOutcome<std::uint64_t> logic_register_truth_table_columns(const Formula& formula, std::vector<Formula>& columns,
                                                              std::set<std::string>& atoms);

}  // namespace kelvra::core::logic
