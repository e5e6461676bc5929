#pragma once

// The steps that act on a whole relation rather than on one of its sides:
// both members multiplied or divided by one number (an inequality turning
// when the number is negative), a term added to or taken from both members,
// fractions cleared, and both members rewritten each on its own. Every chain
// answered here has the way "members"; none means the change is not one of
// these.

#include <optional>
#include <string>
#include <string_view>

#include "core/expr.h"
#include "core/rational.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// The step from one relation line to the next when it acts on both members,
// read by the exact values of the four sides under a budget of its own.
// None for plain expressions, "≠" lines, a scale that is neither whole nor
// the inverse of a whole number, an inequality whose sign does not follow
// the scale, more than three moved terms, or a budget that runs out.
std::optional<StepChain> relation_steps(const ScalarItem& previous, const ScalarItem& next, std::string_view letter);

// left, the symbol of the relation code, right, without spaces.
std::string join_relation_text(std::string_view left, std::string_view right, std::string_view code);

// The operations by which both members are scaled.
enum class MemberOperation { multiply, divide };

// One member with the operation written out: m·side (brackets as products
// of a step are written) or side/m.
std::string operation_side_text(const Expr& side, MemberOperation operation, const BoundedRational& m);

// The small step "multiply" or "divide" by m, with "turns" "yes" when the
// inequality turns, and the line with both members written out.
StepLink scale_step_link(bool turns, MemberOperation operation, const BoundedRational& m, const Expr& left,
                         const Expr& right, std::string_view code);

}  // namespace kelvra::core
