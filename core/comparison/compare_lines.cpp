/*
 * Judges a pair of lines by trying the comparisons in a fixed order, where the first that applies
 * gives the verdict. Trigonometric lines go first, then bars, exponent equations and equations
 * that reduce exactly; what is left is sorted by the kinds of the two lines. Two rewrites, of a
 * shared trigonometric argument and of exponents, send the new pair through the same entry again.
 * Failures with a known code become unavailable outcomes, while others stay errors. One budget is
 * handed from step to step, so work spent on an attempt that does not apply counts against the
 * later ones.
 */
#include "core/comparison/compare_lines.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/algebra/relation_sets.h"
#include "core/comparison/bar_lines.h"
#include "core/comparison/equation_lines.h"
#include "core/comparison/exponent_lines.h"
#include "core/comparison/expression_lines.h"
#include "core/comparison/periodic_comparison.h"
#include "core/comparison/solution_set_lines.h"
#include "core/comparison/system_lines.h"
#include "core/comparison/value_set_lines.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/polynomial.h"
#include "core/rewrite.h"
#include "core/weigh.h"

namespace kelvra::core {

namespace {

// The periodic module's verdict as a line comparison; none when it does not
// apply to the lines.
std::optional<LineComparison> periodic_outcome(PeriodicComparison comparison) {
  // The comparison is visited as an rvalue, which lets the branch for a difference move the record
  // out instead of copying it.
  return std::visit(
      [](auto&& outcome) -> std::optional<LineComparison> {
        using Outcome = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<Outcome, periodic_comparison::NotApplicable>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<Outcome, periodic_comparison::Same>) {
          return line_comparison::Equivalent{};
        } else if constexpr (std::is_same_v<Outcome, periodic_comparison::Difference>) {
          return line_comparison::Differs{LineWitness{std::move(outcome.record)}};
        } else {
          // This branch takes whatever the three tests above leave over, so an alternative added
          // to the variant would be reported as a spent budget without a compile error.
          return line_comparison::Unavailable{kCodeComputationLimit};
        }
      },
      std::move(comparison));
}

// One matching expression decides: bars on either side of a relation, or in one of several joined
// relations, are enough.
bool line_has_bars_of_unknown(const ScalarItem& line) {
  return std::ranges::any_of(scalar_item_expressions(line),
                             [](const Expr* expression) { return has_absolute_of_unknown(*expression); });
}

// x > 2 or 2x − 1 ≤ 0: one relation whose left − right is linear in the
// one unknown, so its set of values is a half-line.
bool linear_inequality_in(const ScalarItem& line, const std::vector<std::string>& unknowns,
                          ComputationBudget& budget) {
  if (unknowns.size() != 1 || !std::holds_alternative<item::Relation>(line)) return false;
  // A failure here merely reads as not linear. The caller then takes the general entry, which
  // gives its own result for the pair.
  auto sets = relation_value_sets(line, budget);
  if (!sets || sets->relations.size() != 1) return false;
  const RationalForm& form = sets->relations.front().form;
  // The denominator must be free of the unknown: x/(x − 1) > 0 has degree 1 above and below the
  // line, yet holds for x < 0 and for x > 1, which is no half-line.
  return polynomial_degree_in(form.numerator, unknowns.front()) == 1 &&
         polynomial_degree_in(form.denominator, unknowns.front()) == 0;
}

}  // namespace

MathOutcome<LineComparison> unavailable_for_known_errors(MathOutcome<LineComparison> result) {
  if (result) return result;
  const std::string& code = result.error().code;
  if (code == kCodeRootUnavailable || code == kCodeComputationLimit || code == "missing_definition" ||
      code == kCodeUndefinedExpression) {
    return line_comparison::Unavailable{code};
  }
  return result;
}

std::optional<MathOutcome<LineComparison>> compare_answer_by_reduction(const ScalarItem& equation,
                                                                       const ScalarItem& answer,
                                                                       ComputationBudget& budget) {
  // An engaged optional ends the search even when it holds a failure; the second reduction is
  // tried just for pairs the first does not recognize.
  if (auto radical = compare_radical_answer_lines(equation, answer, budget)) {
    return unavailable_for_known_errors(std::move(*radical));
  }
  auto reduced = compare_reduced_answer_lines(equation, answer, budget);
  if (!reduced) return std::nullopt;
  // Its witness told of the equation as written, as a rewritten power's is.
  return unavailable_for_known_errors(restate_exponent_witness(std::move(*reduced), equation, answer, budget));
}

MathOutcome<LineComparison> compare_equation_lines(const ScalarItem& previous, const ScalarItem& next,
                                                   std::optional<std::string_view> target_unknown,
                                                   bool complex_domain, const Notation& notation,
                                                   ComputationBudget& budget) {
  // Starts over from the top with the rewritten pair, without the target unknown. The recursion
  // ends only if the substitution sooner or later finds nothing more to replace.
  if (auto rewritten = periodic_lines_substitute_trig_argument(previous, next, budget)) {
    return compare_equation_lines(rewritten->first, rewritten->second, std::nullopt, complex_domain, notation,
                                  budget);
  }
  // Apart from not applicable, each periodic verdict is final, a spent budget included; such a
  // pair does not fall through to the comparisons below.
  if (auto periodic = periodic_outcome(periodic_lines_compare(previous, next, budget))) return std::move(*periodic);
  if (line_has_bars_of_unknown(previous) || line_has_bars_of_unknown(next)) {
    return unavailable_for_known_errors(compare_lines_with_bars(previous, next, notation, budget));
  }

  // 3^x = 243 has no rational form; its exponents' equation x = 5 does.
  auto exponents = exponent_equation_lines(previous, next, budget);
  // Three results are told apart: a failure ends the comparison, an empty optional means there are
  // no exponents to compare and falls through, and a pair is compared in place of the lines.
  if (!exponents) return unavailable_for_known_errors(std::unexpected(std::move(exponents.error())));
  if (*exponents) {
    auto compared = compare_equation_lines((*exponents)->first, (*exponents)->second, target_unknown, complex_domain,
                                           notation, budget);
    // A difference was found between the exponents' equations, so its witness is retold for the
    // lines as they were written.
    return restate_exponent_witness(std::move(compared), previous, next, budget);
  }

  // Has to come before the dispatch on kinds: ln(x²) = ln 25 and x = 5 are both equations and
  // would otherwise go to the comparison of single equations.
  if (auto reduced = compare_answer_by_reduction(previous, next, budget)) return std::move(*reduced);
  const LineKind previous_kind = line_kind(previous);
  const LineKind next_kind = line_kind(next);
  if (previous_kind == LineKind::expression && next_kind == LineKind::expression) {
    return unavailable_for_known_errors(compare_lines_general(previous, next, notation, budget));
  }
  if (previous_kind == LineKind::equation && next_kind == LineKind::equation) {
    auto single = unavailable_for_known_errors(
        compare_single_equations(previous, next, target_unknown, complex_domain, notation, budget));
    // x = √11 after x² = 11: a line that solves to one value with a square
    // root of a number in it is that value, weighed against the other line's
    // roots as a listed value is.
    const auto* refused = single ? std::get_if<line_comparison::Unavailable>(&*single) : nullptr;
    // The known failures were turned into outcomes above, so this one test catches a missing root
    // whether it came back as an error or as a verdict. Other refusals, such as a spent budget,
    // get no second attempt.
    if (refused != nullptr && refused->code == kCodeRootUnavailable) {
      if (auto cases = compare_surd_case_lines(previous, next, budget)) {
        return unavailable_for_known_errors(std::move(*cases));
      }
    }
    // Also reached when the second attempt does not apply, in which case the first refusal stands.
    return single;
  }
  if (previous_kind == LineKind::inequality && next_kind == LineKind::inequality) {
    return unavailable_for_known_errors(compare_inequality_lines(previous, next, budget));
  }
  // A list of values (x = 2 ∨ x = 3) or the empty-set line beside an
  // equation or another list: compared as sets of real values.
  if (is_solution_set_pair(previous, next)) {
    return unavailable_for_known_errors(compare_solution_set_lines(previous, next, budget));
  }
  if (auto cases = compare_surd_case_lines(previous, next, budget)) {
    return unavailable_for_known_errors(std::move(*cases));
  }
  // Joined equations share the comparison of inequalities, although neither line need be an
  // inequality.
  if (is_joined_equations_pair(previous, next)) {
    return unavailable_for_known_errors(compare_inequality_lines(previous, next, budget));
  }
  // Systems written on one line, 2x + y = 5 ∧ x − y = 1: compared by their
  // common solutions.
  if (is_equation_system_pair(previous, next)) {
    return unavailable_for_known_errors(compare_equation_systems(previous, next, budget));
  }
  // Nothing applied, so just the reason remains to be chosen: x = 2 beside x > 1 is
  // relation_unavailable, while x + 1 beside x + 1 = 2 is check_unavailable.
  const bool equation_beside_inequality =
      (previous_kind == LineKind::equation && next_kind == LineKind::inequality) ||
      (previous_kind == LineKind::inequality && next_kind == LineKind::equation);
  return line_comparison::Unavailable{equation_beside_inequality ? kCodeRelationUnavailable : kCodeCheckUnavailable};
}

MathOutcome<LineComparison> compare_lines_in_source_notation(const ScalarItem& previous, const ScalarItem& next,
                                                             std::optional<std::string_view> target_unknown,
                                                             bool complex_domain, ComputationBudget& budget) {
  return compare_equation_lines(previous, next, target_unknown, complex_domain, lookup_source_notation(), budget);
}

MathOutcome<LineComparison> compare_answer_lines(const ScalarItem& previous, const ScalarItem& next,
                                                 std::optional<std::string_view> target_unknown,
                                                 bool complex_domain, const Notation& notation,
                                                 ComputationBudget& budget) {
  // The kinds are tested first, so the linearity test spends budget on this one shape alone. Order
  // matters too: x = 3 followed by x > 2 takes the general entry. Without this branch x > 2, then
  // x = 3, would end there as relation_unavailable.
  if (line_kind(previous) == LineKind::inequality && line_kind(next) == LineKind::equation &&
      linear_inequality_in(previous, lines_unknowns(previous, next), budget)) {
    return unavailable_for_known_errors(compare_inequality_lines(previous, next, budget));
  }
  return compare_equation_lines(previous, next, target_unknown, complex_domain, notation, budget);
}

MathOutcome<bool> lines_agree_but_at(const ScalarItem& previous, const ScalarItem& next, std::string_view unknown,
                                     const BoundedRational& excluded, ComputationBudget& budget) {
  const auto* equation = std::get_if<item::Relation>(&next);
  if (equation == nullptr || equation->op != "eq") return false;
  Expr letter = expr::Symbol{std::string(unknown)};
  // The factor is written as a sum with the negated value: 4 gives x + (−4). It is zero at the
  // excluded value and nowhere else, so dividing by it leaves every other solution of the equation
  // in place.
  Expr factor = flatten_sum_terms({std::move(letter), expr_from_rational(rational_negate(excluded))});
  Expr restricted = expr::Divide{expr_difference(equation->left, equation->right), std::move(factor)};
  const ScalarItem left_out{item::Relation{"eq", std::move(restricted), expr_from_small_integer(0)}};
  // For x + 4 = 8 without 4 this compares (x + 4 − 8)/(x − 4) = 0, which no x solves, just as none
  // solves (x² − 16)/(x − 4) = 8. The witness is dropped afterwards, so the choice of notation
  // does not show.
  auto compared = unavailable_for_known_errors(compare_lines_in_source_notation(previous, left_out, std::nullopt,
                                                                               false, budget));
  if (!compared) return std::unexpected(std::move(compared.error()));
  // An unavailable comparison gives false just as a difference does, so false means that agreement
  // was not established.
  return std::holds_alternative<line_comparison::Equivalent>(*compared);
}

std::optional<LineComparison> compare_lines_in_interval(const ScalarItem& previous, const ScalarItem& next,
                                                        const AngleInterval& interval, const Notation& notation,
                                                        ComputationBudget& budget) {
  // Mirrors the first step of compare_equation_lines. The rewritten pair is about another unknown
  // than the interval, so no answer is given here.
  if (periodic_lines_substitute_trig_argument(previous, next, budget)) return std::nullopt;
  return periodic_outcome(periodic_lines_compare_in_interval(previous, next, interval, notation, budget));
}

}  // namespace kelvra::core
