#pragma once

// Compass-and-straightedge coordinates are numbers built from rationals by
// the four operations and square roots. Left as trees they grow with every
// step, since nothing collects like radicals: the fifth vertex of a regular
// pentagon stepped around its circle holds hundreds of nodes, and every
// later comparison walks them. Such a number is one element of a field
// Q(√a₁, √a₂, …), each aᵢ a positive element of the field before it, and
// there it is a short sum of rational multiples of products of the roots.
// This module finds that sum: the roots of the field are kept independent
// (a root already in the field is found there, √8 = 2√2, and
// √(10 − 2√5) = 4√5 / √(10 + 2√5)), so the sum is unique and zero is seen
// at once.

#include <cstddef>
#include <optional>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// The most independent square roots one value may hold: 2^6 products.
inline constexpr std::size_t kSurdRootLimit = 6;

// The most nodes the written sum may have; a larger one is left to the
// evaluator of the functions engine.
inline constexpr std::size_t kSurdWrittenNodeLimit = 512;

// The value as the sum over its field, written with rationals, sums,
// products and square roots, when the value is made of rationals, negation,
// sums, products, quotients, integer powers and square roots only. Nothing
// (no error) when the value holds anything else, divides by zero, takes the
// root of a negative number, needs more than kSurdRootLimit roots, leaves the
// rational bounds or would be written with more than kSurdWrittenNodeLimit
// nodes: such a value is the evaluator's. The sum's terms come in the order
// of their products of roots, the rational first, each a rational (signed)
// times its roots; a root's radicand is written the same way. Work is charged
// to the budget; its refusal is the only failure.
MathOutcome<std::optional<FunctionExpr>> geometry_surd_form(const FunctionExpr& value, ComputationBudget& budget);

}  // namespace kelvra::core
