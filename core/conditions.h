#pragma once

// Deciding an assumption such as x > 0 or y ≠ 1 exactly under known values:
// true, false, or undecided when a value the condition needs is missing.
// Nothing is simplified symbolically: x ≥ x without a value for x is
// undecided.

#include <cstdint>
#include <string_view>
#include <variant>

#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::core {

inline constexpr std::string_view kCodeInvalidCondition = "invalid_condition";

enum class ConditionOutcome { kFalse, kTrue, kUndecided };

// A side whose value depends on something the context does not give.
struct UndecidedSide {
  friend bool operator==(const UndecidedSide&, const UndecidedSide&) = default;
};
using ConditionSideValue = std::variant<BoundedRational, UndecidedSide>;

// The exact value of one side, weighed with no target; a needs_context
// refusal makes it undecided, every other refusal is the error.
MathOutcome<ConditionSideValue> scalar_condition_side_value(const ScalarContext& context,
                                                            const Expr& expression,
                                                            std::uint64_t& counter);

// Decides a Relation item; any other item is "invalid_condition". Both sides
// are evaluated before either is looked at, so an error on the right is
// reported even when the left is undecided. A side may be a whole count past
// the 256-bit bound (100!); only the difference the comparison takes is
// bounded, so 100! = 100! holds and 100! > 5 is refused.
MathOutcome<ConditionOutcome> scalar_decide_condition(const ScalarItem& condition,
                                                      const ScalarContext& context,
                                                      std::uint64_t& counter);

}  // namespace kelvra::core
