#pragma once

// The slips of a student who puts numbers into a formula and writes the
// quotient: the slope through two points, m = (y₂ − y₁)/(x₂ − x₁), turned
// upside down or with one difference taken in the other order; and the first
// coordinate of a parabola's vertex, U = −b/(2a), with its minus dropped.

#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// On letter = (a − b)/(c − d), each difference of two numbers written as a
// first term minus a second: "slope-upside-down" with (c − d)/(a − b), then
// "slope-sign" with (a − b)/(d − c). The wrong quotients keep the student's
// numbers in their order. Any other line gives an empty list.
std::vector<LineSlipCandidate> detect_slope_formula_slips(const Expr& left, const Expr& right);

// On U = −(A/B) or U = (−A)/B: "vertex-sign" with U = A/B. Any other line
// gives an empty list.
std::vector<LineSlipCandidate> detect_vertex_formula_slips(const Expr& left, const Expr& right);

}  // namespace kelvra::core
