#pragma once

// Points on the number line kept as exact rationals: an increasing list of
// distinct points built one value at a time, and a sample strictly between
// two of them.

#include <optional>
#include <vector>

#include "core/budget.h"
#include "core/rational.h"

namespace kelvra::core {

// Puts the value into the strictly increasing list: in front of the first
// larger listed value, at the end when none is larger, nowhere when an equal
// one is listed. Values are compared by the sign of their exact difference;
// a failed subtraction is the result and leaves the list unchanged.
MathOutcome<void> insert_sorted_rational(std::vector<BoundedRational>& list, const BoundedRational& value);

// A rational strictly between the two ends (left < right as given); an
// absent end is unbounded.
MathOutcome<BoundedRational> sample_between_rationals(const std::optional<BoundedRational>& left,
                                                      const std::optional<BoundedRational>& right,
                                                      ComputationBudget& budget);

}  // namespace kelvra::core
