/*
 * Compares two lines by turning each into solution families, a base plus whole multiples of a
 * period, and then into finite sets of exact angles keyed by their LaTeX text. The comparisons and
 * the cut first go through describe_compared_lines, which sends lines that do not qualify away
 * before any set is built. The families are then expanded over a common period or inside an
 * interval, and the sets are searched in both directions for a missing value. The cut works on the
 * families themselves and uses the comparison only to rule out equal lines. The trigonometric
 * substitution stands apart: it rewrites expressions and needs no families.
 */
#include "core/comparison/periodic_comparison.h"

#include <gmpxx.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/algebra/angle_forms.h"
#include "core/algebra/periodic_description.h"
#include "core/algebra/trig_expressions.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/latex.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rewrite.h"

namespace kelvra::core {
namespace {

using periodic_comparison::Difference;
using periodic_comparison::Limit;
using periodic_comparison::NotApplicable;
using periodic_comparison::Same;

// The one unknown of both lines, their integer parameters set aside: a
// written solution line mentions k beside x.
std::optional<std::string> compared_lines_unknown(const ScalarItem& first, const ScalarItem& second) {
  // Parameters of both lines are gathered before any name is judged, so a k that only one line
  // declares is set aside for the pair.
  std::set<std::string> parameters;
  for (const ScalarItem* line : {&first, &second}) {
    if (auto parameter = find_integer_parameter(*line)) parameters.insert(std::move(*parameter));
  }
  std::optional<std::string> unknown;
  for (std::string& name : lines_unknowns(first, second)) {
    if (parameters.contains(name)) continue;
    // A second name that is no parameter ends the search: sen x = 1/2 against y = 2 leaves both x
    // and y, so the lines are not comparable here.
    if (unknown) return std::nullopt;
    unknown = std::move(name);
  }
  return unknown;
}

struct ComparedDescriptions {
  std::string unknown;
  PeriodicDescription first;
  PeriodicDescription second;
};

// Whether the line can describe repeating solutions: only an integer
// parameter or a trigonometric call makes a description periodic.
bool may_repeat(const ScalarItem& item) {
  if (find_integer_parameter(item)) return true;
  return std::ranges::any_of(scalar_item_expressions(item),
                             [](const Expr* expression) { return expr_has_trig_call(*expression); });
}

std::optional<ComparedDescriptions> describe_compared_lines(const ScalarItem& first, const ScalarItem& second,
                                                            ComputationBudget& budget) {
  // This look at the expressions comes before the descriptions, which draw on the budget. One line
  // that may repeat is enough, since x = π/6 can still be compared with x = π/6 + 2kπ.
  if (!may_repeat(first) && !may_repeat(second)) return std::nullopt;
  auto unknown = compared_lines_unknown(first, second);
  if (!unknown) return std::nullopt;
  auto a = describe_periodic_solutions(first, *unknown, budget);
  if (!a) return std::nullopt;
  auto b = describe_periodic_solutions(second, *unknown, budget);
  if (!b) return std::nullopt;
  if (!a->periodic && !b->periodic) return std::nullopt;
  return ComparedDescriptions{std::move(*unknown), std::move(*a), std::move(*b)};
}

// Looks at the periods themselves, not at the description's periodic flag. A description without
// families, or with single values only (period 0), answers false.
bool has_periodic_family(const PeriodicDescription& description) {
  for (const SolutionFamily& family : description.families) {
    if (!rational_is_zero(family.period)) return true;
  }
  return false;
}

// lcm of the periods' numerators over gcd of their denominators: the least
// span that every period divides. 1 when no family repeats.
std::optional<BoundedRational> common_period(const PeriodicDescription& a, const PeriodicDescription& b) {
  // For periods 2/3 and 1/2 the numerators give lcm(2, 1) = 2 and the denominators gcd(3, 2) = 1,
  // so the span is 2: three periods of the first and four of the second.
  mpz_class numerator_lcm;
  mpz_class denominator_gcd;
  bool any = false;
  for (const PeriodicDescription* description : {&a, &b}) {
    for (const SolutionFamily& family : description->families) {
      if (rational_is_zero(family.period)) continue;
      // A period may be negative; its sign does not change the set of values, so only its size
      // counts.
      const mpz_class numerator = abs(family.period.numerator());
      if (!any) {
        numerator_lcm = numerator;
        denominator_gcd = family.period.denominator();
        any = true;
      } else {
        numerator_lcm = lcm(numerator_lcm, numerator);
        denominator_gcd = gcd(denominator_gcd, family.period.denominator());
      }
      // Stop growing as soon as the bound is passed.
      if (mpz_sizeinbase(numerator_lcm.get_mpz_t(), 2) > kRationalBitLimit) return std::nullopt;
    }
  }
  // Single values never use the period when they are expanded, so any nonzero span would serve
  // here.
  if (!any) return rational_one();
  // mpq_class does not reduce a numerator and denominator given to it, and here it need not: a
  // prime in the lcm divides some period's numerator, so it is absent from that period's
  // denominator and from the gcd.
  auto period = rational_check_bound(mpq_class(numerator_lcm, denominator_gcd));
  if (!period) return std::nullopt;
  return *period;
}

// A value already in the set is left as it is, so overlapping families add it only once.
void add_value(PeriodicValueSet& set, const BoundedRational& value) { set.emplace(rational_to_latex(value), value); }

// The first value of `from`, in walking order, that `other` lacks.
std::optional<BoundedRational> first_missing(const PeriodicValueSet& from, const PeriodicValueSet& other) {
  // The order is that of the texts, not of the numbers. When 7/6 and 11/6 are both missing, 11/6
  // is returned, because the digit 1 sorts before 7.
  for (const auto& [text, value] : from) {
    if (!other.contains(text)) return value;
  }
  return std::nullopt;
}

PeriodicComparison difference_outcome(const std::string& unknown, const BoundedRational& angle, bool in_degrees,
                                      bool first_only, std::optional<std::string> interval_text) {
  auto latex = angle_latex(angle, in_degrees);
  // An angle that cannot be written turns a difference already found into a limit, never into
  // "same".
  if (!latex) return Limit{};
  return Difference{line_witness::PeriodicDifference{unknown, std::move(*latex), std::move(interval_text), first_only}};
}

// Step shared by both comparisons: none, one or both of the lines have a
// value the other lacks; the smaller is reported.
struct PickedDifference {
  BoundedRational value;
  bool first_only = false;
};
std::optional<PickedDifference> pick_difference(const std::optional<BoundedRational>& x,
                                                const std::optional<BoundedRational>& y) {
  // x is what only the first line has, y what only the second has. With x = 5/6 and y = 1/6 the
  // result is 1/6 with first_only false.
  if (x && (!y || !(*y < *x))) return PickedDifference{*x, true};
  if (y) return PickedDifference{*y, false};
  return std::nullopt;
}

bool outside_interval(const BoundedRational& value, const AngleInterval& interval) {
  if (value < interval.lower || (value == interval.lower && !interval.lowerClosed)) return true;
  return value > interval.upper || (value == interval.upper && !interval.upperClosed);
}

}  // namespace

// Lists one span [0, period) of each repeating family. Base 1/6 with period 1 over a span of 2
// takes two steps and gives 1/6 and 7/6.
std::optional<PeriodicExpansion> expand_families_over_period(std::span<const SolutionFamily> families,
                                                             const BoundedRational& period) {
  PeriodicExpansion expansion;
  for (const SolutionFamily& family : families) {
    if (rational_is_zero(family.period)) {
      // Single values are not reduced by the period: x = 13π/6 alone is a different solution from
      // x = π/6.
      add_value(expansion.single, family.base);
      continue;
    }
    const auto ratio = rational_divide(period, rational_abs(family.period));
    // A ratio that is not whole would mean the family does not close over this span, so its values
    // in one span would not stand for all of them. The sign test also refuses a zero or negative
    // span.
    if (!ratio || ratio->denominator() != 1 || rational_sign(*ratio) <= 0) return std::nullopt;
    // Counted before the walk, so a tiny period answers at once.
    if (ratio->numerator() > static_cast<unsigned long>(kPeriodicValueLimit)) return std::nullopt;
    const unsigned long count = ratio->numerator().get_ui();
    for (unsigned long t = 0; t < count; ++t) {
      const auto step = rational_multiply(rational_from_integer(static_cast<std::int64_t>(t)), family.period);
      if (!step) return std::nullopt;
      const auto value = rational_add(family.base, *step);
      if (!value) return std::nullopt;
      // Brings equal families to equal values whatever base they were written with: over a span of
      // 2, 13/6 becomes 1/6. It also brings back the values that a negative period walks to below
      // zero.
      const auto reduced = rational_mod(*value, period);
      if (!reduced) return std::nullopt;
      add_value(expansion.periodic, *reduced);
    }
    // The earlier check bounds one family; this one bounds what all the families so far give
    // together, duplicates counted once.
    if (expansion.periodic.size() > kPeriodicValueLimit) return std::nullopt;
  }
  return expansion;
}

std::optional<PeriodicValueSet> families_in_interval(std::span<const SolutionFamily> families,
                                                     const AngleInterval& interval) {
  PeriodicValueSet set;
  for (const SolutionFamily& family : families) {
    if (rational_is_zero(family.period)) {
      // Kept even when it lies outside the interval, so that the caller can report such a value
      // together with the interval it misses.
      add_value(set, family.base);
      if (set.size() > kPeriodicValueLimit) return std::nullopt;
      continue;
    }
    // The step must be positive: a negative one would swap the lower and upper bounds on t.
    const BoundedRational step = rational_abs(family.period);
    const auto from_lower = rational_subtract(interval.lower, family.base);
    const auto from_upper = rational_subtract(interval.upper, family.base);
    if (!from_lower || !from_upper) return std::nullopt;
    const auto low = rational_divide(*from_lower, step);
    const auto high = rational_divide(*from_upper, step);
    if (!low || !high) return std::nullopt;
    // First t with base + t·P inside the lower end, last inside the upper.
    mpz_class first;
    mpz_class last;
    // For base 1/6 and step 1 in [0, 2[, low is -1/6 and rounds up to 0, high is 11/6 and rounds
    // down to 1, so t = 0 and 1 give 1/6 and 7/6.
    mpz_cdiv_q(first.get_mpz_t(), low->numerator().get_mpz_t(), low->denominator().get_mpz_t());
    mpz_fdiv_q(last.get_mpz_t(), high->numerator().get_mpz_t(), high->denominator().get_mpz_t());
    // A whole quotient means that the end itself belongs to the family, and an open end must drop
    // it. For base 0 and step 1 in [0, 2[, high is 2, so last becomes 1 and the value 2 is left
    // out.
    if (!interval.lowerClosed && low->denominator() == 1) ++first;
    if (!interval.upperClosed && high->denominator() == 1) --last;
    // No member falls inside, which is no failure: the family simply adds nothing.
    if (last < first) continue;
    const mpz_class count = last - first + 1;
    // The checks in this loop keep the set's size at or below the limit, so the unsigned
    // subtraction cannot wrap around.
    if (count > static_cast<unsigned long>(kPeriodicValueLimit - set.size())) return std::nullopt;
    for (mpz_class t = first; t <= last; ++t) {
      auto t_value = rational_check_bound(mpq_class(t));
      if (!t_value) return std::nullopt;
      const auto offset = rational_multiply(*t_value, step);
      if (!offset) return std::nullopt;
      const auto value = rational_add(family.base, *offset);
      if (!value) return std::nullopt;
      add_value(set, *value);
    }
  }
  return set;
}

// Both lines are expanded over the same span, so equal solution sets give equal texts. For x = π/6
// + 2kπ and x = π/6 + kπ the span is 2, the sets are {1/6} and {1/6, 7/6}, and 7/6 is reported as
// held by the second line alone.
PeriodicComparison compare_periodic_lines(const ScalarItem& first, const ScalarItem& second,
                                          ComputationBudget& budget) {
  const auto described = describe_compared_lines(first, second, budget);
  if (!described) return NotApplicable{};
  const PeriodicDescription& a = described->first;
  const PeriodicDescription& b = described->second;
  const bool in_degrees = a.inDegrees || b.inDegrees;
  const auto period = common_period(a, b);
  if (!period) return Limit{};
  const auto a_values = expand_families_over_period(a.families, *period);
  const auto b_values = expand_families_over_period(b.families, *period);
  if (!a_values || !b_values) return Limit{};

  const bool a_repeats = has_periodic_family(a);
  const bool b_repeats = has_periodic_family(b);
  if (a_repeats != b_repeats) {
    // One line repeats and the other has finitely many values: three
    // periods of the repeating one show a value the other lacks.
    const PeriodicValueSet& repeating = a_repeats ? a_values->periodic : b_values->periodic;
    const PeriodicValueSet& finite = a_repeats ? b_values->single : a_values->single;
    for (const auto& [text, value] : repeating) {
      BoundedRational candidate = value;
      for (int turn = 0; turn < 3; ++turn) {
        if (turn > 0) {
          // Each turn moves one whole span on. Against the single value 1/6, the family 1/6 + 2t
          // is found at turn 0, and 13/6 at turn 1 is the difference.
          const auto next = rational_add(candidate, *period);
          if (!next) return Limit{};
          candidate = *next;
        }
        if (!finite.contains(rational_to_latex(candidate))) {
          return difference_outcome(described->unknown, candidate, in_degrees, a_repeats, std::nullopt);
        }
      }
    }
    // Reached when the finite line lists every value tried, as 1/6, 13/6 and 25/6 would for the
    // family 1/6 + 2t. The answer is not "same", because a finite list cannot equal a repeating
    // family.
    return NotApplicable{};
  }
  const PeriodicValueSet& a_set = a_repeats ? a_values->periodic : a_values->single;
  const PeriodicValueSet& b_set = a_repeats ? b_values->periodic : b_values->single;
  const auto picked = pick_difference(first_missing(a_set, b_set), first_missing(b_set, a_set));
  if (!picked) return Same{};
  return difference_outcome(described->unknown, picked->value, in_degrees, picked->first_only, std::nullopt);
}

// Unlike the comparison over a period, this one puts single and repeating values in one set per
// line, so x = 0 ∨ x = π can equal x = kπ inside [0, 2π[. Two lines without any value there count
// as the same.
PeriodicComparison periodic_lines_compare_in_interval(const ScalarItem& first, const ScalarItem& second,
                                                      const AngleInterval& interval, const Notation& notation,
                                                      ComputationBudget& budget) {
  const auto described = describe_compared_lines(first, second, budget);
  if (!described) return NotApplicable{};
  const bool in_degrees = described->first.inDegrees || interval.inDegrees || described->second.inDegrees;
  const auto s = families_in_interval(described->first.families, interval);
  const auto t = families_in_interval(described->second.families, interval);
  if (!s || !t) return Limit{};
  const auto picked = pick_difference(first_missing(*s, *t), first_missing(*t, *s));
  if (!picked) return Same{};
  std::optional<std::string> interval_text;
  // Only a single value can lie outside, since members of repeating families are generated within
  // the ends. For x = -π in [0, 2π[ the interval is written beside the angle to explain the
  // difference.
  if (outside_interval(picked->value, interval)) {
    interval_text = angle_interval_latex(interval, notation.interval);
    if (!interval_text) return Limit{};
  }
  return difference_outcome(described->unknown, picked->value, in_degrees, picked->first_only,
                            std::move(interval_text));
}

std::optional<std::pair<ScalarItem, ScalarItem>> periodic_lines_substitute_trig_argument(const ScalarItem& first,
                                                                                        const ScalarItem& second,
                                                                                        ComputationBudget& budget) {
  const std::vector<std::string> unknowns = lines_unknowns(first, second);
  // Integer parameters are not set aside here, unlike in the comparisons: the rewritten lines must
  // depend on one name only.
  if (unknowns.size() != 1) return std::nullopt;
  const std::string& unknown = unknowns.front();

  std::vector<TrigCall> calls;
  for (const ScalarItem* line : {&first, &second}) {
    const std::size_t before = calls.size();
    for (const Expr* expression : scalar_item_expressions(*line)) {
      if (!collect_trig_calls_of(*expression, unknown, calls)) return std::nullopt;
    }
    // The count must grow for each line; otherwise a line such as 2x = 1 would keep its x while
    // the other line moved to the new symbol.
    if (calls.size() == before) return std::nullopt;
  }
  // A reference into the vector, so no call may be added after this point. The check above
  // guarantees that the vector is not empty.
  const TrigCall& model = calls.front();
  for (const TrigCall& call : calls) {
    if (call.function != model.function || !exprs_exactly_equal(call.argument, model.argument, budget)) {
      return std::nullopt;
    }
  }

  // The name is built from the first call's argument and serves both lines, so sen(2x) and
  // sen(x+x) become the same symbol though they are written differently.
  const Expr replacement = make_symbol("trig:" + model.function + " " + expr_to_latex(model.argument));
  const ExprRewriteRule rule = [&](const Expr& node) -> std::optional<Expr> {
    const auto* call = node.as<expr::Real>();
    // The argument need not be compared again, because the loop above has shown that all calls on
    // the unknown agree. Calls that do not contain the unknown stay as they are.
    if (call == nullptr || call->function != model.function || !expr_uses_symbol(*call->argument, unknown)) {
      return std::nullopt;
    }
    return replacement;
  };
  // The rewriting is done in copies, through pointers to their expressions, so the caller's lines
  // keep their calls.
  std::pair<ScalarItem, ScalarItem> rewritten{first, second};
  for (ScalarItem* line : {&rewritten.first, &rewritten.second}) {
    for (Expr* expression : scalar_item_expressions(*line)) *expression = rewrite_expr_with_rule(*expression, rule);
  }
  return rewritten;
}

namespace {

// The family (b, q) lies inside (a, p), p nonzero: its offset is a whole
// number of periods p from a, and it repeats (if at all) by a multiple of p.
bool family_inside(const SolutionFamily& inner, const SolutionFamily& outer) {
  // A single value contains no family here, not even an equal single value. The cut relies on
  // this: one listed angle never counts as keeping a repeating family whole.
  if (rational_is_zero(outer.period)) return false;
  const auto shift = rational_subtract(inner.base, outer.base);
  if (!shift) return false;
  const auto turns = rational_divide(*shift, outer.period);
  if (!turns || turns->denominator() != 1) return false;
  if (rational_is_zero(inner.period)) return true;
  // The direction matters: period 2 lies inside period 1 when the bases fit (2/1 = 2), but period
  // 1 does not lie inside period 2 (1/2 is not whole).
  const auto repeats = rational_divide(inner.period, outer.period);
  return repeats && repeats->denominator() == 1;
}

// The name of the first trigonometric call of the line.
std::string first_trig_function(const ScalarItem& item) {
  // The set orders the names, so a line calling both sen and cos yields cos whichever is written
  // first. A line without calls yields an empty string.
  std::set<std::string> names;
  for (const Expr* expression : scalar_item_expressions(item)) collect_trig_function_names(*expression, names);
  return names.empty() ? std::string() : *names.begin();
}

}  // namespace

// Tests in turn that the first line repeats, that each family of the second lies inside one of the
// first, and that the two are not the same; only then are the missing parts sorted and written.
std::optional<PeriodicCut> periodic_families_cut(const ScalarItem& first, const ScalarItem& second,
                                                 ComputationBudget& budget) {
  const auto described = describe_compared_lines(first, second, budget);
  if (!described || !has_periodic_family(described->first) || described->second.families.empty()) {
    return std::nullopt;
  }
  const std::vector<SolutionFamily>& outer = described->first.families;
  for (const SolutionFamily& family : described->second.families) {
    if (std::ranges::none_of(outer, [&](const SolutionFamily& whole) { return family_inside(family, whole); })) {
      return std::nullopt;
    }
  }
  // Inclusion alone does not prove a loss: 2kπ and π + 2kπ both lie inside kπ, yet together they
  // give all of it. The comparison describes both lines again, on the same budget.
  if (std::holds_alternative<periodic_comparison::Same>(compare_periodic_lines(first, second, budget))) {
    return std::nullopt;
  }
  // The second line's own parameter name is reused, so the solution is written with the letter
  // already in use there.
  const std::string parameter = find_integer_parameter(second).value_or(default_parameter_id(described->unknown));
  // This list is both written out and sorted below, so the lost and partial families appear in the
  // same form as in the whole solution.
  const std::vector<SolutionFamily> merged = merge_half_period_families(drop_equivalent_families(outer));
  // A working whose answer is in degrees is answered in degrees, though its
  // equation (cos x = 1/2) names no unit.
  const bool in_degrees = described->first.inDegrees || described->second.inDegrees;
  auto whole = write_solution_line(described->unknown, parameter, merged, in_degrees);
  if (!whole) return std::nullopt;
  const auto written = [&](std::span<const SolutionFamily> families) -> std::optional<std::string> {
    // An empty string says that there is nothing to list, while no value says that the writing
    // failed and ends the cut.
    if (families.empty()) return std::string();
    if (in_degrees) return write_degree_solution_text(described->unknown, parameter, families);
    auto line = write_solution_line(described->unknown, parameter, families, false);
    if (!line) return std::nullopt;
    return format_scalar_item_text(*line);
  };
  std::optional<std::string> text = written(merged);
  if (!text) return std::nullopt;
  // Each family of the whole solution is kept whole when one of the second
  // line's families is it, kept in part when one lies inside it, else lost.
  std::vector<SolutionFamily> lost;
  std::vector<SolutionFamily> partly;
  for (const SolutionFamily& family : merged) {
    const auto& kept = described->second.families;
    // This test must come first, since an identical family would pass the next one too. For cos x
    // = 1/2 with x = 60°, the given 1/3 has period 0 and keeps nothing whole; it lies inside 1/3 +
    // 2k, which goes to partly, but it is -2/3 of a period away from 5/3 + 2k, which is lost.
    if (std::ranges::any_of(kept, [&](const SolutionFamily& given) { return family_inside(family, given); })) continue;
    if (std::ranges::any_of(kept, [&](const SolutionFamily& given) { return family_inside(given, family); })) {
      partly.push_back(family);
    } else {
      lost.push_back(family);
    }
  }
  std::optional<std::string> lost_text = written(lost);
  std::optional<std::string> partly_text = written(partly);
  if (!lost_text || !partly_text) return std::nullopt;
  return PeriodicCut{std::move(*whole), first_trig_function(first), std::move(*text), std::move(*lost_text),
                     std::move(*partly_text)};
}

}  // namespace kelvra::core
