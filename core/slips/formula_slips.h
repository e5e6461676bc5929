#pragma once

// The typical slips of solving a quadratic equation by the formula (b
// written where −b belongs, 4ac added under the root instead of taken away)
// and of solving a fractional equation by its numerator alone, keeping the
// root that makes the denominator zero. Each detector sees only the current
// equation, given by its two sides and the letter of the unknown.

#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// For left = right read as a·x² + b·x + c = 0 with a ≠ 0: "formula-minus-b"
// when b ≠ 0 (the roots of a·x² − b·x + c = 0), then "discriminant-sign"
// when c ≠ 0 and 4ac > 0 (the roots of a·x² + b·x − c = 0). Both have the
// right line a·x² + b·x = −c and the filled-in formula as right text. Never
// fails; a line of another shape gives an empty list.
std::vector<LineSlipCandidate> detect_quadratic_formula_slips(const Expr& left, const Expr& right,
                                                              std::string_view letter);

// "excluded-kept" for N/D = 0, 0 = N/D or N1/D = N2/D with a quadratic
// numerator (N1 − N2) of two distinct rational roots and a linear
// denominator that vanishes at one of them: the numerator equation as the
// wrong line, letter = the other root as the right line. At most one
// finding; never fails.
std::vector<LineSlipCandidate> detect_excluded_value_slips(const Expr& left, const Expr& right,
                                                           std::string_view letter);

}  // namespace kelvra::core
