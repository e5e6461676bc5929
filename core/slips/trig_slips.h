#pragma once

// The typical slips of trigonometry in degrees: on one node of an expression,
// multiplying where a sine, cosine or tangent divides, the sine taken for the
// cosine (or the other way round) and the values of 30° and 60° exchanged; on
// an equation, a ratio turned upside down and, in a line about the angles α
// and β, a half turn of 180° taken where a right angle of 90° is meant.

#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// On n / t with t a trigonometric call: "times-for-divide" (n·t) and
// nothing else. On a trigonometric call f(u): "trig-swapped" when f is sen or
// cos, then "trig-value-swapped" when u is 30° or 60° and f has a special
// value at both angles. Any other node gives nothing.
void detect_trig_expression_slips(const Expr& node, std::vector<SlipCandidate>& out);

// On left = right: "ratio-inverted" for each reading (trigonometric call on
// the left and a positive fraction that is not whole on the right, then the
// other way round); then "angles-to-half-turn" when the line names α or β and
// holds a 90 to become 180. Never fails; a line of another shape gives an
// empty list.
std::vector<LineSlipCandidate> detect_trig_equation_slips(const Expr& left, const Expr& right);

}  // namespace kelvra::core
