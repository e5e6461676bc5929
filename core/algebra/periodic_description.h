#pragma once
// A line about a trigonometric equation read as the set of its solutions:
// the equation itself (sen x = 1/2, solved through its special value), a
// product set to zero ((x − π/6)·(x − π) = 0) or a written solution
// (x = π/6 + 2kπ ∨ x = 5π/6 + 2kπ, x = 30 + 360k). Offsets and periods are
// in half-turns (π radians = 180 degrees = 1). A line that cannot be read
// this way has no description; nothing here is an error.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/algebra/angle_intervals.h"
#include "core/algebra/solution_families.h"
#include "core/budget.h"
#include "core/expr.h"

namespace kelvra::core {

struct PeriodicDescription {
  // Each offset reduced into [0, period) for a nonzero period, which is
  // positive; a period of 0 is a single value.
  std::vector<SolutionFamily> families;
  // No expression of the line mentions π and a family read from a written
  // solution or a product has a nonzero offset or period.
  bool inDegrees = false;
  // The line holds an integer parameter or one of its relations was solved
  // as a trigonometric equation.
  bool periodic = false;
  friend bool operator==(const PeriodicDescription&, const PeriodicDescription&) = default;
};

// The families of left = right as fn(αx + βπ) = v at a special value, in
// the unknown and reduced into one period: "tg" one family of period 1/|α|,
// "sen" and "cos" two of period 2/|α|, for each value in turn when the
// equation is one of higher degree in the call (sen²x = 1/4 at −1/2 and
// 1/2). None when the equation does not match or the exact arithmetic fails.
std::optional<std::vector<SolutionFamily>> solve_special_trig_equation(const Expr& left, const Expr& right,
                                                                       std::string_view unknown,
                                                                       ComputationBudget& budget);

// left = right as unknown = offset + period·parameter, linear in both, in
// degrees (numbers without π) or in radians (multiples of π), with the
// unknown and the parameter on different sides. The family is reduced into
// one period; without the parameter it is a single value.
std::optional<SolutionFamily> read_solution_relation(const Expr& left, const Expr& right, std::string_view unknown,
                                                     std::optional<std::string_view> parameter, bool in_degrees);

// A single relation, or relations joined by "or", each with "eq": solved
// as a trigonometric equation, read as a product set to zero, or read as a
// written solution, in that order. None when one relation is none of these.
std::optional<PeriodicDescription> describe_periodic_solutions(const ScalarItem& item, std::string_view unknown,
                                                               ComputationBudget& budget);

// The item's integer parameter alone when the item has exactly one other
// symbol and is described in it under a fresh budget; empty otherwise.
std::vector<std::string> periodic_parameter_names(const ScalarItem& item);

// A single "eq" relation solved through a special value.
bool is_special_trig_equation(const ScalarItem& item, std::string_view unknown, ComputationBudget& budget);

// The description of an item in its one unknown (its symbols other than
// the integer parameter) under a fresh budget: one description, or empty
// when the item has not exactly one unknown or is not described.
std::vector<PeriodicDescription> periodic_equation_solutions(const ScalarItem& item);

// What a student wrote where an interval of angles or a periodic solution is
// expected: an interval when the text reads as one, otherwise the solution
// families of the line read with its single unknown (each carrying whether
// it is in degrees); none for any other text.
using PeriodicSolutionText = std::variant<AngleInterval, PeriodicDescription>;
std::optional<PeriodicSolutionText> read_periodic_solution_text(std::string_view text);

}  // namespace kelvra::core
