#pragma once

// What a line of working that writes derivatives says. A line that only uses
// a derivative inside an expression or relation is rewritten with the
// computed value and judged as any other line; a line that states a
// derivative (y′ = 3x², dy/dx = …) or a differential (dy = 2x dx) is compared
// here with the computed value, and a wrong first derivative is matched to
// the wrong rule that gives the student's right side.

#include <optional>
#include <string_view>
#include <variant>

#include "core/budget.h"
#include "core/calculus/differentiate.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/rewrite.h"

namespace kelvra::core {

struct DerivativeCheck {
  // The comparison of the computed value with the right side, as it came:
  // equivalent, differs with its witness, or unavailable with its code.
  LineComparison verdict;
  Expr left;
  // What was differentiated, its definition put in.
  Expr function;
  // The computed derivative or differential.
  Expr derivative;
  // The right side with its own derivatives computed.
  Expr right;
  std::optional<std::string_view> slip;
  friend bool operator==(const DerivativeCheck&, const DerivativeCheck&) = default;
};

namespace derivative_line {

struct NoDerivative {
  friend bool operator==(const NoDerivative&, const NoDerivative&) = default;
};
struct Rewritten {
  ScalarItem item;
  friend bool operator==(const Rewritten&, const Rewritten&) = default;
};
struct Compared {
  DerivativeCheck check;
  friend bool operator==(const Compared&, const Compared&) = default;
};
struct Failed {
  MathError error;
  friend bool operator==(const Failed&, const Failed&) = default;
};

}  // namespace derivative_line

struct DerivativeLineOutcome : std::variant<derivative_line::NoDerivative, derivative_line::Rewritten,
                                            derivative_line::Compared, derivative_line::Failed> {
  using variant::variant;
};

// The definitions are those of the lines above; the caller gives each line a
// fresh budget.
DerivativeLineOutcome derivative_of_item(const ScalarItem& item, const ExprDefinitions& definitions,
                                         ComputationBudget& budget);

// The slip of the first wrong rule (in the order of kWrongRuleVariants)
// whose derivative of `expression` by `letter` is the student's and not the
// correct one. Each rule runs under a budget of its own; one that fails is
// passed over.
std::optional<std::string_view> find_derivative_slip(const Expr& expression, std::string_view letter,
                                                     const Expr& student, const Expr& correct);

}  // namespace kelvra::core
