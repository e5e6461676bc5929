#pragma once

// The typical slips on a line |p| = k or |p| < k (also ≤, >, ≥), p linear
// in the unknown and k a positive number: an equation solved for one of its
// two cases only, and an inequality's double condition kept on one side
// only.

#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// The line read with the absolute value on the left (k op |p| is read as
// |p| op' k, the direction mirrored). On an equation: "absolute-one-case"
// for p = k, then for p = −k. On an inequality: "absolute-one-side" for the
// condition against k, then for the one against −k. Never fails; a line of
// another shape, k not a positive number or p not linear gives an empty
// list.
std::vector<LineSlipCandidate> detect_absolute_value_slips(std::string_view code, const Expr& left, const Expr& right,
                                                           std::string_view letter);

}  // namespace kelvra::core
