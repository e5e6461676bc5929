#pragma once

// The typical slips of writing down a point as two joined equations
// (x = 2 ∧ y = 3): the two coordinates exchanged, or one coordinate with the
// wrong sign; and, for a system of two equations, its single solution point
// written with the coordinates exchanged.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// "(u;w)", each value written as a number at the top level: (2;3),
// (1/2;-3).
std::string format_point_text(const BoundedRational& u, const BoundedRational& w);

// id0 = p ∧ id1 = q, joined by "and".
ScalarItem point_relations_item(std::string_view id0, std::string_view id1, const BoundedRational& p,
                                const BoundedRational& q);

// The point line being looked at: its letters, coordinates and text, and
// the list its findings go to.
struct PointSlipContext {
  std::string point_text;
  std::vector<LineSlipCandidate>& findings;
  std::string id0;
  std::string id1;
  BoundedRational u;
  BoundedRational w;
};

// Pushes one finding: slots "asked" (the point text), "marked" (the point
// (p;q)) and, when `coordinate` is given, "coordinate"; wrong line the point
// (p, q), right line (u, w), right text the point text.
void push_point_slip_finding(PointSlipContext& context, Slip code, const BoundedRational& p,
                             const BoundedRational& q, std::optional<std::string_view> coordinate);

// On two equations letter = number with two different letters:
// "coordinates-swapped" when the numbers differ, then "coordinate-sign" for
// the first relation ("x") and the second ("y") when its number is not zero.
// "x" and "y" name the positions, not the student's letters. A line of
// another shape gives an empty list; never fails.
std::vector<LineSlipCandidate> detect_point_slips(std::span<const ScalarRelation> relations);

// On a system of two equations with exactly one solution in letters x and
// y: "coordinates-swapped" on that solution point. The system is solved
// under a fresh budget of its own; no single solution, no letters x and y,
// or a spent budget gives an empty list; never fails.
std::vector<LineSlipCandidate> detect_system_solution_slips(std::span<const ScalarRelation> relations);

}  // namespace kelvra::core
