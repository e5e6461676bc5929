#pragma once

// Families of solutions of trigonometric equations, offset + k·period with k
// running over the whole numbers, and their writing back as solution lines
// such as x = π/6 + 2kπ ∨ x = 5π/6 + 2kπ. Offsets and periods are in
// half-turns (π radians = 180 degrees = 1).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/engine_helpers.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// `base` is the offset; a period of 0 stands for the offset alone.
using SolutionFamily = PeriodicFamily;

// The families of fn(y) = fn(angle) in the argument y: "tg" (angle, 1);
// "sen" (angle, 2) and (1 − angle, 2); "cos" (angle, 2) and (−angle, 2);
// none for another name or an angle at the bound.
std::optional<std::vector<SolutionFamily>> base_families_of(std::string_view function, const BoundedRational& angle);

// Each family (y, P) of the argument αx + βπ as a family of x:
// ((y − β)/α, |P/α|). Offsets are not reduced; none at the first failure.
std::optional<std::vector<SolutionFamily>> map_families_to_unknown(std::span<const SolutionFamily> families,
                                                                   const BoundedRational& alpha,
                                                                   const BoundedRational& beta);
// The same with the period left undivided, ((y − β)/α, |P|): the line of a
// student who forgets to divide the period by α.
std::optional<std::vector<SolutionFamily>> map_families_undivided(std::span<const SolutionFamily> families,
                                                                  const BoundedRational& alpha,
                                                                  const BoundedRational& beta);

// Exactly two families of one nonzero period P whose offsets lie half a
// period apart become (the smaller offset, P/2): sen x = 0 is x = kπ. Any
// other list comes back unchanged.
std::vector<SolutionFamily> merge_half_period_families(std::vector<SolutionFamily> families);

// The families in order, without those that repeat an earlier kept family
// of the same nonzero period (offsets a whole number of periods apart).
std::vector<SolutionFamily> drop_equivalent_families(std::span<const SolutionFamily> families);

// unknown = angle + period term (the period term alone for a zero offset).
// None when a degree value leaves the rational bound.
std::optional<ScalarRelation> write_solution_relation(std::string_view unknown, std::string_view parameter,
                                                      const SolutionFamily& family, bool in_degrees);
// One relation for one family, relations joined by "or" for more. None for
// an empty list or when a relation cannot be written.
std::optional<ScalarItem> write_solution_line(std::string_view unknown, std::string_view parameter,
                                              std::span<const SolutionFamily> families, bool in_degrees);

// The solution line as a student writes it in degrees, each angle with its
// degree sign: x=60°+k·360°∨x=300°+k·360°, the offset left out when it is
// zero and the period term when the period is zero (x=60°). None for an
// empty list or when a degree value leaves the bound.
std::optional<std::string> write_degree_solution_text(std::string_view unknown, std::string_view parameter,
                                                      std::span<const SolutionFamily> families);

// In degrees the number 180·angle, sign outside; in radians nπ/q as written
// (π for n = 1, π/q with q ≠ 1, wrapped in a negation below zero), and 0 for
// the zero angle. None when 180·angle leaves the bound.
std::optional<Expr> angle_expr(const BoundedRational& angle, bool in_degrees);
// In degrees (180·P)·k; in radians kπ, or n·k·π, over q when q ≠ 1. The
// sign of the period is not written.
std::optional<Expr> period_term_expr(const BoundedRational& period, std::string_view parameter, bool in_degrees);
// In degrees the LaTeX of 180·angle followed by "^\circ"; in radians "0",
// or the sign and "\pi" (n ≠ 1: its digits first), over q as "\frac{..}{q}".
std::optional<std::string> angle_latex(const BoundedRational& angle, bool in_degrees);

}  // namespace kelvra::core
