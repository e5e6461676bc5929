#pragma once

// A relation in one letter read as the set of values where it holds: the
// rational function left − right with its operator, the critical points at
// which its sign can change, and exact tests of the relation at a point that
// may be an irrational root. The comparisons of lines and the inequality
// solver build their sign charts from these.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/real_root.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// One relation: `form` (left − right, with its definedness conditions)
// compared with 0 by `op` ("eq", "ne", "lt", "le", "gt", "ge").
struct RelationSet {
  RationalForm form;
  std::string op;
  friend bool operator==(const RelationSet&, const RelationSet&) = default;
};

// An assumption of a group's context as the solvers receive it has the same
// shape: left − right of the assumption and its operator.
using AssumptionForm = RelationSet;

// The relations of one line in their written order. `all_required` is true
// for a single relation and for relations joined by "and": the line holds
// where every relation holds; otherwise where at least one does.
struct RelationValueSets {
  std::vector<RelationSet> relations;
  bool all_required = true;
  friend bool operator==(const RelationValueSets&, const RelationValueSets&) = default;
};

// A relation or joined relations as value sets; check_unavailable for any
// other line. Failures of the rational forms pass through.
MathOutcome<RelationValueSets> relation_value_sets(const ScalarItem& line, ComputationBudget& budget);

// True when a square root of a value is still held as a pseudo-symbol in
// one of the forms: the sign tests work over rational coefficients only.
bool relation_value_sets_hold_surd(const RelationValueSets& sets);

// Puts the root into the increasing list of distinct points: after every
// smaller point, dropped when an equal one is listed. Comparison failures
// pass through and leave the list unchanged.
MathOutcome<void> merge_critical_point(std::vector<RealRoot>& points, const RealRoot& root,
                                       ComputationBudget& budget);

// Merges the real roots of every polynomial of the relations (numerator,
// denominator, then each condition) into `points`. False, at once, for a
// polynomial of degree above two in the letter: the caller decides what that
// means, and the points merged before stay. Failures of the roots pass
// through, also leaving what was merged.
MathOutcome<bool> collect_relation_roots(std::span<const RelationSet> relations, std::string_view letter,
                                         std::vector<RealRoot>& points, ComputationBudget& budget);

// Whether the line holds at the root. A relation holds where it is defined
// (no condition vanishes, the denominator does not) and the sign of
// numerator × denominator satisfies its operator, any operator text other
// than the six read as "ge". Every condition is evaluated, even after one
// vanished.
MathOutcome<bool> relation_sets_hold_at_root(const RelationValueSets& sets, const RealRoot& root,
                                             std::string_view letter, ComputationBudget& budget);

// Whether every relation is defined at the root (true for none).
MathOutcome<bool> relation_sets_defined_at_root(std::span<const RelationSet> relations, const RealRoot& root,
                                                std::string_view letter, ComputationBudget& budget);

// Whether every relation holds at the root, stopping at the first that does
// not; an operator other than the six fails with relation_required when its
// relation is defined at the root and so gets tested.
MathOutcome<bool> relations_hold_at_root_strict(std::span<const RelationSet> relations, const RealRoot& root,
                                                std::string_view letter, ComputationBudget& budget);

}  // namespace kelvra::core
