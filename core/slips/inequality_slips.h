#pragma once

// The typical slips of solving an inequality in the unknown: on a linear
// inequality, an equals sign written for the inequality sign and the sign
// left as it was after dividing by a negative number; on a quadratic
// inequality with two rational roots, the outside of the roots taken for the
// inside (or the reverse) and one end of the answer lost. Beside them, the
// small readings and builders of inequality lines those detectors share.

#include <optional>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// A side read as a·letter + b.
struct LinearSideCoefficients {
  BoundedRational a;
  BoundedRational b;
  friend bool operator==(const LinearSideCoefficients&, const LinearSideCoefficients&) = default;
};

// The side read term by term: a constant adds to b, a constant multiple of
// the letter to the first power adds to a. None for any other term (another
// letter, a higher power) or a sum past the rational bound.
std::optional<LinearSideCoefficients> read_linear_side(const Expr& side, std::string_view letter);

// letter `code` value, the value written as a number.
ScalarItem solved_relation_item(std::string_view letter, const BoundedRational& value, std::string_view code);


// On a linear inequality a·x + b op c·x + d with a ≠ c: "sign-became-equals"
// (the same sides joined by "="), then, when solving divides by a negative
// number, "sign-not-turned" (the solution with the sign as written). Never
// fails; any other line gives an empty list.
std::vector<LineSlipCandidate> detect_inequality_sign_slips(std::string_view code, const Expr& left, const Expr& right,
                                                            std::string_view letter);

// On a quadratic inequality whose two roots are distinct rationals:
// "inside-for-outside" (the other side of the roots), then "one-end-lost"
// twice (each end of the answer alone). Never fails; any other line gives an
// empty list.
std::vector<LineSlipCandidate> detect_quadratic_inequality_slips(std::string_view code, const Expr& left,
                                                                 const Expr& right, std::string_view letter);

}  // namespace kelvra::core
