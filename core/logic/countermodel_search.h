#pragma once

// The search for a small countermodel: every interpretation of the signature
// over one, two and three objects, in mixed-radix counting order with the
// last cell of the last symbol changing fastest, until the first countermodel,
// the interpretation limit or the end of the budget. Running out is told in
// the result, never as a failure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/logic/formula.h"
#include "core/logic/results.h"

namespace kelvra::core::logic {

inline constexpr std::uint64_t kLogicMaxSearchDomainSize = 3;
// Enough for every small propositional or one-predicate argument, few enough
// to answer well inside the deadline.
inline constexpr std::uint64_t kLogicMaxSearchInterpretations = 10'000;

// Fails only when the signature, a premise or the goal does not check.
MathOutcome<ModelSearch> logic_find_countermodel(const std::vector<Formula>& premises,
                                                 const std::optional<Formula>& goal,
                                                 const std::vector<Symbol>& signature, VisitBudget& budget);

}  // namespace kelvra::core::logic
