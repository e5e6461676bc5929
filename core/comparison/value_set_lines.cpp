#include "core/comparison/value_set_lines.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/relation_sets.h"
#include "core/algebra/root_latex.h"
#include "core/algebra/solving_helpers.h"
#include "core/comparison/expression_lines.h"
#include "core/comparison/monotone_lines.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/polynomial.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

LineComparison value_sets_unavailable(std::string_view code) {
  return line_comparison::Unavailable{std::string(code)};
}

// s₀, r₀, s₁, r₁, …, rₙ₋₁, sₙ: a rational in every gap around the critical
// points, so that every piece on which the signs are constant is tried once.
MathOutcome<std::vector<RealRoot>> value_sets_test_points(const std::vector<RealRoot>& points,
                                                          ComputationBudget& budget) {
  std::vector<RealRoot> tests;
  tests.reserve(2 * points.size() + 1);
  for (std::size_t i = 0; i <= points.size(); ++i) {
    std::optional<RealRoot> lower;
    if (i > 0) lower = points[i - 1];
    std::optional<RealRoot> upper;
    if (i < points.size()) upper = points[i];
    auto sample = rational_between_roots(lower, upper, budget);
    if (!sample) return std::unexpected(std::move(sample.error()));
    tests.emplace_back(real_root::Rational{std::move(*sample)});
    if (upper) tests.push_back(std::move(*upper));
  }
  return tests;
}

// A test point where the two lines disagree, with the previous line's answer.
struct ValueSetDifference {
  RealRoot point;
  bool previous_holds = false;
};

// The next line is one item, or a union of members that holds where any
// of them holds.
struct ValueSetLines {
  const ScalarItem& previous;
  std::span<const ScalarItem> next;
  const RelationValueSets& previous_sets;
  std::span<const RelationValueSets> next_sets;
  const std::string& unknown;
  // Where each line (the previous, then the next's members) has a value,
  // for a line charted by its monotone reading (log_2(x + 5) < 4 by
  // x + 5 < 16 ∧ x + 5 > 0): its chart's relations are defined everywhere,
  // so these conditions say where the line as written is.
  std::span<const std::optional<RelationValueSets>> domains;
  // Both lines are read within it, the next one only when it is not held.
  const ValueSetCondition* condition = nullptr;
  bool next_held = false;
};

// The line at the value: undefined outside its domain; else its exact
// evaluation, or, for a line charted by its monotone reading that has no
// exact value there (log_2(11) < 4), whether its chart holds.
MathOutcome<ItemEvaluation> line_at_value(const ScalarItem& line, const RelationValueSets& sets,
                                          const std::optional<RelationValueSets>& domain, const SymbolValues& values,
                                          const std::string& unknown, const BoundedRational& value,
                                          ComputationBudget& budget) {
  if (!domain) return evaluate_item_at(line, values, budget);
  const RealRoot point{real_root::Rational{value}};
  auto allowed = relation_sets_hold_at_root(*domain, point, unknown, budget);
  if (!allowed) return std::unexpected(std::move(allowed.error()));
  ItemEvaluation chart;
  if (!*allowed) return chart;
  auto evaluation = evaluate_item_at(line, values, budget);
  if (evaluation || evaluation.error().code == kCodeCanceled || evaluation.error().code == kCodeComputationLimit) {
    return evaluation;
  }
  auto holds = relation_sets_hold_at_root(sets, point, unknown, budget);
  if (!holds) return std::unexpected(std::move(holds.error()));
  chart.decided = true;
  chart.holds = *holds;
  return chart;
}

// Whether the previous and the next line hold at the point, previous first.
// Every member is tried, so that a failure anywhere in the union is
// reported.
MathOutcome<std::pair<bool, bool>> value_sets_answers(const ValueSetLines& lines, const RealRoot& point,
                                                      ComputationBudget& budget) {
  auto previous = relation_sets_hold_at_root(lines.previous_sets, point, lines.unknown, budget);
  if (!previous) return std::unexpected(std::move(previous.error()));
  bool next = false;
  for (const RelationValueSets& member : lines.next_sets) {
    auto holds = relation_sets_hold_at_root(member, point, lines.unknown, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    next = next || *holds;
  }
  if (lines.condition == nullptr) return std::pair{*previous, next};
  auto within = value_set_condition_holds_at(*lines.condition, point, lines.unknown, budget);
  if (!within) return std::unexpected(std::move(within.error()));
  return std::pair{*previous && *within, lines.next_held ? next : next && *within};
}

// The point a line held to the condition is shown, as a listed value is
// shown first: a rational point where it holds and the condition does not
// (a value the condition excludes, kept), else one where it holds and the
// previous line within the condition does not. None when the line is not
// held or no difference is such a point.
MathOutcome<std::optional<BoundedRational>> kept_value_shown(const ValueSetLines& lines,
                                                             const std::vector<ValueSetDifference>& differences,
                                                             ComputationBudget& budget) {
  if (lines.condition == nullptr || !lines.next_held) return std::optional<BoundedRational>();
  std::optional<BoundedRational> kept;
  for (const ValueSetDifference& difference : differences) {
    const auto* rational = std::get_if<real_root::Rational>(&difference.point);
    if (rational == nullptr || difference.previous_holds) continue;
    auto within = value_set_condition_holds_at(*lines.condition, difference.point, lines.unknown, budget);
    if (!within) return std::unexpected(std::move(within.error()));
    if (!*within) return std::optional<BoundedRational>(rational->value);
    if (!kept) kept = rational->value;
  }
  return kept;
}

// Whether every relation of the next line is defined at the point.
MathOutcome<bool> next_defined_at_root(const ValueSetLines& lines, const RealRoot& point, ComputationBudget& budget) {
  for (const RelationValueSets& member : lines.next_sets) {
    auto defined = relation_sets_defined_at_root(member.relations, point, lines.unknown, budget);
    if (!defined || !*defined) return defined;
  }
  return true;
}

// Both lines at the value. A union has no one item to evaluate: its
// evaluation says whether any member holds there, and is decided where
// every member is.
MathOutcome<LineComparison> value_sets_difference_at(const ValueSetLines& lines, const BoundedRational& value,
                                                     ComputationBudget& budget) {
  SymbolValues values{{lines.unknown, make_rational(value)}};
  auto previous =
      line_at_value(lines.previous, lines.previous_sets, lines.domains[0], values, lines.unknown, value, budget);
  if (!previous) return std::unexpected(std::move(previous.error()));
  if (lines.next.size() == 1) {
    auto next = line_at_value(lines.next.front(), lines.next_sets.front(), lines.domains[1], values, lines.unknown,
                              value, budget);
    if (!next) return std::unexpected(std::move(next.error()));
    return line_comparison::Differs{
        LineWitness{line_witness::Values{std::move(values), std::move(*previous), std::move(*next)}}};
  }
  ItemEvaluation next;
  next.decided = true;
  bool holds = false;
  for (const ScalarItem& member : lines.next) {
    auto evaluation = evaluate_item_at(member, values, budget);
    if (!evaluation) return std::unexpected(std::move(evaluation.error()));
    next.decided = next.decided && evaluation->decided;
    auto member_holds = item_holds_at(member, values, budget);
    if (!member_holds) return std::unexpected(std::move(member_holds.error()));
    holds = holds || *member_holds;
  }
  next.holds = holds;
  return line_comparison::Differs{
      LineWitness{line_witness::Values{std::move(values), std::move(*previous), std::move(next)}}};
}

// Whether the point lies where every monotone line of the comparison has a
// value (true where none is such a line).
MathOutcome<bool> inside_domains(const ValueSetLines& lines, const RealRoot& point, ComputationBudget& budget) {
  for (const std::optional<RelationValueSets>& domain : lines.domains) {
    if (!domain) continue;
    auto allowed = relation_sets_hold_at_root(*domain, point, lines.unknown, budget);
    if (!allowed || !*allowed) return allowed;
  }
  return true;
}

// The point shown to the student: a small integer where both lines are
// defined and disagree, else one where they disagree though a line is
// undefined (after any rational test point inside a monotone line's
// domain), else the first rational test point that differs, else the
// first differing quadratic root itself.
MathOutcome<LineComparison> value_sets_witness(const ValueSetLines& lines,
                                               const std::vector<ValueSetDifference>& differences,
                                               ComputationBudget& budget) {
  std::optional<std::int64_t> remembered;
  for (const std::int64_t k : kLineSampleIntegers) {
    const RealRoot point{real_root::Rational{rational_from_integer(k)}};
    auto answers = value_sets_answers(lines, point, budget);
    if (!answers) return std::unexpected(std::move(answers.error()));
    if (answers->first == answers->second) continue;
    auto previous_defined = relation_sets_defined_at_root(lines.previous_sets.relations, point, lines.unknown, budget);
    if (!previous_defined) return std::unexpected(std::move(previous_defined.error()));
    bool both_defined = *previous_defined;
    if (both_defined) {
      auto allowed = inside_domains(lines, point, budget);
      if (!allowed) return std::unexpected(std::move(allowed.error()));
      both_defined = *allowed;
    }
    if (both_defined) {
      auto next_defined = next_defined_at_root(lines, point, budget);
      if (!next_defined) return std::unexpected(std::move(next_defined.error()));
      both_defined = *next_defined;
    }
    if (both_defined) return value_sets_difference_at(lines, rational_from_integer(k), budget);
    if (!remembered) remembered = k;
  }
  // A monotone line's test points inside its domain come before a sample
  // integer where it has no value: the lines differ where it has one.
  const bool charted_domain = std::ranges::any_of(
      lines.domains, [](const std::optional<RelationValueSets>& domain) { return domain.has_value(); });
  for (const ValueSetDifference& difference : differences) {
    const auto* rational = std::get_if<real_root::Rational>(&difference.point);
    if (!charted_domain || rational == nullptr) continue;
    auto allowed = inside_domains(lines, difference.point, budget);
    if (!allowed) return std::unexpected(std::move(allowed.error()));
    if (*allowed) return value_sets_difference_at(lines, rational->value, budget);
  }
  if (remembered) return value_sets_difference_at(lines, rational_from_integer(*remembered), budget);
  for (const ValueSetDifference& difference : differences) {
    if (const auto* rational = std::get_if<real_root::Rational>(&difference.point)) {
      return value_sets_difference_at(lines, rational->value, budget);
    }
  }
  const ValueSetDifference& first = differences.front();
  auto latex = real_root_latex(first.point);
  if (!latex) return std::unexpected(std::move(latex.error()));
  return line_comparison::Differs{
      line_witness::RootPoint{lines.unknown, std::move(*latex), first.point, first.previous_holds}};
}

// The sign chart of both lines over the critical points of all their
// relations; `unknown` is the one letter they share.
// The sets a line's chart is drawn from: its monotone reading's, when it is
// such a line (log_2(x + 5) < 4 is charted as x + 5 < 16 ∧ x + 5 > 0), with
// the conditions of that reading put in `domains`.
MathOutcome<RelationValueSets> charted_value_sets(const ScalarItem& line,
                                                  std::vector<std::optional<RelationValueSets>>& domains,
                                                  ComputationBudget& budget) {
  auto algebraic = monotone_algebraic_line(line, budget);
  if (!algebraic) return std::unexpected(std::move(algebraic.error()));
  if (!*algebraic) {
    domains.emplace_back();
    return relation_value_sets(line, budget);
  }
  auto domain = monotone_domain(line, budget);
  if (!domain) return std::unexpected(std::move(domain.error()));
  // A reading without conditions (a power, an odd root) is defined
  // everywhere: no relation to hold; its value at a point where it has no
  // exact one still comes from its chart.
  RelationValueSets allowed;
  if (*domain) {
    auto sets = relation_value_sets(**domain, budget);
    if (!sets) return std::unexpected(std::move(sets.error()));
    allowed = std::move(*sets);
  }
  domains.emplace_back(std::move(allowed));
  return relation_value_sets(**algebraic, budget);
}

MathOutcome<LineComparison> compare_value_sets(const ScalarItem& previous, std::span<const ScalarItem> next,
                                               const std::string& unknown, ComputationBudget& budget,
                                               const ValueSetCondition* condition = nullptr, bool next_held = false) {
  std::vector<std::optional<RelationValueSets>> domains;
  auto previous_sets = charted_value_sets(previous, domains, budget);
  if (!previous_sets) return std::unexpected(std::move(previous_sets.error()));
  std::vector<RelationValueSets> next_sets;
  next_sets.reserve(next.size());
  for (const ScalarItem& member : next) {
    auto sets = charted_value_sets(member, domains, budget);
    if (!sets) return std::unexpected(std::move(sets.error()));
    next_sets.push_back(std::move(*sets));
  }
  if (relation_value_sets_hold_surd(*previous_sets) || std::ranges::any_of(next_sets, relation_value_sets_hold_surd) ||
      (condition != nullptr && relation_value_sets_hold_surd(condition->sets))) {
    return value_sets_unavailable(kCodeRootUnavailable);
  }

  std::vector<RealRoot> points;
  auto collected = collect_relation_roots(previous_sets->relations, unknown, points, budget);
  for (std::size_t k = 0; collected && *collected && k < next_sets.size(); ++k) {
    collected = collect_relation_roots(next_sets[k].relations, unknown, points, budget);
  }
  if (condition != nullptr && collected && *collected) {
    collected = collect_relation_roots(condition->sets.relations, unknown, points, budget);
  }
  if (!collected) return std::unexpected(std::move(collected.error()));
  if (!*collected) return value_sets_unavailable(kCodeDegreeUnavailable);
  if (points.size() > kValueSetCriticalPointLimit) return value_sets_unavailable(kCodeComputationLimit);

  auto tests = value_sets_test_points(points, budget);
  if (!tests) return std::unexpected(std::move(tests.error()));
  const ValueSetLines lines{previous, next, *previous_sets, next_sets, unknown, domains, condition, next_held};
  // The same lines within the condition's relations alone, which a gap is
  // charted by when the condition keeps whole numbers only.
  std::optional<ValueSetCondition> relations_only;
  if (condition != nullptr && condition->integers) relations_only.emplace(ValueSetCondition{condition->sets, false});
  const ValueSetLines in_relations{
      previous, next, *previous_sets, next_sets, unknown, domains, relations_only ? &*relations_only : condition,
      next_held};
  std::vector<ValueSetDifference> differences;
  for (std::size_t k = 0; k < tests->size(); ++k) {
    RealRoot& point = (*tests)[k];
    // Even places are the samples of the gaps.
    if (relations_only && k % 2 == 0) {
      auto apart = value_sets_answers(in_relations, point, budget);
      if (!apart) return std::unexpected(std::move(apart.error()));
      if (apart->first != apart->second) return value_sets_unavailable(kCodeCheckUnavailable);
      continue;
    }
    auto answers = value_sets_answers(lines, point, budget);
    if (!answers) return std::unexpected(std::move(answers.error()));
    if (answers->first != answers->second) differences.push_back({std::move(point), answers->first});
  }
  if (differences.empty()) return line_comparison::Equivalent{};
  auto kept = kept_value_shown(lines, differences, budget);
  if (!kept) return std::unexpected(std::move(kept.error()));
  if (*kept) return value_sets_difference_at(lines, **kept, budget);
  return value_sets_witness(lines, differences, budget);
}

}  // namespace

MathOutcome<bool> value_set_condition_holds_at(const ValueSetCondition& condition, const RealRoot& point,
                                               std::string_view letter, ComputationBudget& budget) {
  if (condition.integers) {
    const auto* rational = std::get_if<real_root::Rational>(&point);
    if (rational == nullptr || rational->value.denominator() != 1) return false;
  }
  if (condition.sets.relations.empty()) return true;
  return relation_sets_hold_at_root(condition.sets, point, letter, budget);
}

MathOutcome<LineComparison> compare_inequality_lines_within(const ScalarItem& previous, const ScalarItem& next,
                                                            const ValueSetCondition& condition, bool next_held,
                                                            ComputationBudget& budget) {
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  if (unknowns.size() > 1 || !lines_use_same_symbols(previous, next)) return value_sets_unavailable(kCodeNeedsContext);
  if (unknowns.empty()) return value_sets_unavailable(kCodeCheckUnavailable);
  return compare_value_sets(previous, std::span<const ScalarItem>(&next, 1), unknowns.front(), budget, &condition,
                            next_held);
}

MathOutcome<LineComparison> compare_inequality_lines(const ScalarItem& previous, const ScalarItem& next,
                                                     ComputationBudget& budget) {
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  if (unknowns.size() > 1 || !lines_use_same_symbols(previous, next)) return value_sets_unavailable(kCodeNeedsContext);
  if (unknowns.empty()) return value_sets_unavailable(kCodeCheckUnavailable);
  return compare_value_sets(previous, std::span<const ScalarItem>(&next, 1), unknowns.front(), budget);
}

namespace {

MathOutcome<LineComparison> compare_union(const ScalarItem& previous, std::span<const ScalarItem> members,
                                          const ValueSetCondition* condition, ComputationBudget& budget) {
  if (members.empty()) return value_sets_unavailable(kCodeCheckUnavailable);
  const std::vector<std::string> unknowns = lines_unknowns(previous, previous);
  if (unknowns.size() > 1) return value_sets_unavailable(kCodeNeedsContext);
  if (unknowns.empty()) return value_sets_unavailable(kCodeCheckUnavailable);
  for (const ScalarItem& member : members) {
    const std::vector<std::string> letters = lines_unknowns(previous, member);
    if (letters.size() != 1) return value_sets_unavailable(kCodeNeedsContext);
  }
  return compare_value_sets(previous, members, unknowns.front(), budget, condition, condition != nullptr);
}

}  // namespace

MathOutcome<LineComparison> compare_inequality_union(const ScalarItem& previous, std::span<const ScalarItem> members,
                                                     ComputationBudget& budget) {
  return compare_union(previous, members, nullptr, budget);
}

MathOutcome<LineComparison> compare_inequality_union_within(const ScalarItem& previous,
                                                            std::span<const ScalarItem> members,
                                                            const ValueSetCondition& condition,
                                                            ComputationBudget& budget) {
  return compare_union(previous, members, &condition, budget);
}

}  // namespace kelvra::core
