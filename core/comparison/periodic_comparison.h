#pragma once

// Two lines about a trigonometric equation compared through their solution
// families: over a common period of both, or inside a written interval of
// angles. Symbolic comparison cannot see that sen x = 1/2 and
// x = 30 + 360k ∨ x = 150 + 360k say the same, so the engine asks here
// first and falls back to its general comparison on "not applicable".

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "core/algebra/angle_intervals.h"
#include "core/algebra/solution_families.h"
#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/notation.h"
#include "core/rational.h"

namespace kelvra::core {

// Most values one family, one expansion or one interval may produce.
inline constexpr std::size_t kPeriodicValueLimit = 720;

namespace periodic_comparison {

struct NotApplicable {
  friend bool operator==(const NotApplicable&, const NotApplicable&) = default;
};
struct Same {
  friend bool operator==(const Same&, const Same&) = default;
};
struct Difference {
  line_witness::PeriodicDifference record;
  friend bool operator==(const Difference&, const Difference&) = default;
};
// A common period, a value or an expansion went beyond the module's limits.
struct Limit {
  std::string code = "computation_limit";
  friend bool operator==(const Limit&, const Limit&) = default;
};

}  // namespace periodic_comparison

struct PeriodicComparison : std::variant<periodic_comparison::NotApplicable, periodic_comparison::Same,
                                         periodic_comparison::Difference, periodic_comparison::Limit> {
  using variant::variant;
};

// Values in half-turns keyed by their LaTeX text: equal values have equal
// texts, and walking goes in the byte order of the texts.
using PeriodicValueSet = std::map<std::string, BoundedRational>;

struct PeriodicExpansion {
  PeriodicValueSet periodic;  // every value of the periodic families in [0, L)
  PeriodicValueSet single;    // the values of period 0
};

// None when L/P is not whole, above kPeriodicValueLimit, or a value leaves
// the bound; the count is checked before any value is made.
std::optional<PeriodicExpansion> expand_families_over_period(std::span<const SolutionFamily> families,
                                                             const BoundedRational& period);

// Every value of the families inside the interval (single values as they
// are); none above kPeriodicValueLimit values, counted from the ends before
// any value is made.
std::optional<PeriodicValueSet> families_in_interval(std::span<const SolutionFamily> families,
                                                     const AngleInterval& interval);

PeriodicComparison compare_periodic_lines(const ScalarItem& first, const ScalarItem& second,
                                          ComputationBudget& budget);

// The comparison inside an interval; the notation row writes the interval
// in a difference whose angle lies outside it.
PeriodicComparison periodic_lines_compare_in_interval(const ScalarItem& first, const ScalarItem& second,
                                                      const AngleInterval& interval, const Notation& notation,
                                                      ComputationBudget& budget);

// The name the solving engine calls the comparison by.
inline PeriodicComparison periodic_lines_compare(const ScalarItem& first, const ScalarItem& second,
                                                 ComputationBudget& budget) {
  return compare_periodic_lines(first, second, budget);
}

// Two lines in one unknown whose trigonometric calls are all one function of
// one argument (equal in value), each line with at least one call: both
// rewritten with every such call replaced by the symbol "trig:<function>
// <argument LaTeX>", so they compare as lines in that symbol. None
// otherwise.
std::optional<std::pair<ScalarItem, ScalarItem>> periodic_lines_substitute_trig_argument(const ScalarItem& first,
                                                                                        const ScalarItem& second,
                                                                                        ComputationBudget& budget);

// The second line gives some members of the first line's periodic
// families and no other value (sen x = 0, then x = 0 or x = π + 2kπ): the
// first line's whole solution, written as a solution line in degrees when
// either line is in degrees, and the function its equation calls. None when the first line has no periodic
// family, the second lists a value outside it, or they say the same.
struct PeriodicCut {
  ScalarItem whole;
  std::string function;
  // The whole solution as the student's unit writes it: in degrees when
  // either line is (x=60°+k·360°∨x=300°+k·360°), else as `whole` is written.
  std::string text;
  // Its families written the same way: those the second line gives no
  // member of (lost whole), and those it gives only some members of (x = 60°
  // of x=60°+k·360°); empty when there are none.
  std::string lost;
  std::string partly;
};
std::optional<PeriodicCut> periodic_families_cut(const ScalarItem& first, const ScalarItem& second,
                                                 ComputationBudget& budget);

}  // namespace kelvra::core
