/*
 * Decides whether a conclusion is equivalent to an item by comparing the two as lines, and writes
 * the verdict into the operation record. The conclusion is parsed in the item's scope, its letters
 * are checked against the context, and the given values are put into both lines. A comparison
 * restricted to an interval or condition is tried first when one was asked for, and the
 * unrestricted one runs if that leaves the matter open. An equivalent or differing result
 * overwrites any earlier diagnostic, whereas an unavailable one yields false and may leave an
 * earlier, more telling diagnostic in place. Witnesses of a difference are turned into JSON here,
 * with the item called the premise.
 */
#include "app/operations/equation_comparison.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/operations/coordinates.h"
#include "app/operations/statement_agreement.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "core/algebra/real_root_json.h"
#include "core/budget.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/condition_lines.h"
#include "core/comparison/condition_solutions.h"
#include "core/comparison/line_comparison.h"
#include "core/exact_values.h"
#include "core/json/member_lookups.h"
#include "core/parser/item_reader.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kEquationComparisonNewLetterMessage =
    "A new symbol needs an explicit context before this step can be checked.";
constexpr std::string_view kEquationComparisonUnavailableMessage =
    "The current checker has not established this relationship.";

// A letter of the conclusion is known when it counts periods, or when the
// context has it with the same role or as a bound argument.
bool equation_comparison_letter_known(const core::ScalarSymbol& symbol, const Context& context,
                                      const std::vector<std::string>& counters) {
  // Counters come first because the k of x = kπ usually has no entry in the context and would
  // otherwise be refused as a new letter.
  if (std::find(counters.begin(), counters.end(), symbol.id) != counters.end()) return true;
  return std::any_of(context.symbols.begin(), context.symbols.end(), [&](const ContextSymbol& known) {
    return known.id == symbol.id && (known.role == symbol.role || known.role == "boundArgument");
  });
}

// Names the line that has the solution; the other line lacks it.
std::string_view equation_comparison_solves(bool premise_solves) {
  return premise_solves ? "premise" : "conclusion";
}

nlohmann::json equation_comparison_values_witness(const core::line_witness::Values& witness) {
  nlohmann::json target = nullptr;
  nlohmann::json first_value = nullptr;
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [id, expression] : witness.values) {
    const std::optional<core::BoundedRational> value = core::expr_rational_value(expression);
    nlohmann::json written = value ? core::wire_write_rational_value(*value) : nlohmann::json(nullptr);
    // The first letter in the witness becomes the target. The test is on the target and not on its
    // value, because a value that is not rational is written as null and would look unset. With no
    // letters at all, target and value stay null.
    if (target.is_null()) {
      target = id;
      first_value = written;
    }
    values[id] = std::move(written);
  }
  return nlohmann::json{
      {"targetSymbolId", std::move(target)},
      {"value", std::move(first_value)},
      {"values", std::move(values)},
      {"premiseResidual", wire_write_item_residual_value(witness.previous)},
      {"conclusionResidual", wire_write_item_residual_value(witness.next)},
      {"premiseSides", wire_write_item_value_at_value(witness.previous)},
      {"conclusionSides", wire_write_item_value_at_value(witness.next)},
  };
}

// The method and the witness of a refuted comparison.
std::pair<std::string_view, nlohmann::json> equation_comparison_witness(const core::LineWitness& witness) {
  if (const auto* values = std::get_if<core::line_witness::Values>(&witness)) {
    return {"counterexample", equation_comparison_values_witness(*values)};
  }
  // Shared by the three kinds of witness below, which show a solution that one line has and the
  // other lacks instead of values put into both.
  constexpr std::string_view method = "exactSolutionSetComparison";
  if (const auto* root = std::get_if<core::line_witness::RootPoint>(&witness)) {
    return {method, nlohmann::json{{"targetSymbolId", root->unknown},
                                   {"exact", core::wire_write_real_root_value(root->root)},
                                   {"notation", root->latex},
                                   {"solves", equation_comparison_solves(root->previous_holds)}}};
  }
  if (const auto* near = std::get_if<core::line_witness::ApproximateRoot>(&witness)) {
    return {method, nlohmann::json{{"targetSymbolId", near->unknown},
                                   {"notation", near->text},
                                   {"near", true},
                                   {"solves", equation_comparison_solves(near->previous_solves)}}};
  }
  // std::get throws for any other kind, so a new kind of witness needs its own branch above this
  // line.
  const auto& outside = std::get<core::line_witness::PeriodicDifference>(witness);
  nlohmann::json written{{"targetSymbolId", outside.unknown},
                         {"notation", outside.angle_latex},
                         {"solves", equation_comparison_solves(outside.previous_solves)}};
  if (outside.interval_latex) written["outside"] = *outside.interval_latex;
  return {method, std::move(written)};
}

}  // namespace

void record_refuted_comparison(OperationRecord& record, const core::LineWitness& witness) {
  auto [method, written] = equation_comparison_witness(witness);
  set_refuted_answer(record, "The proposed equivalence", std::string(method), std::move(written));
}

// The order of the checks decides how a problem is reported: an unreadable conclusion or a new
// letter becomes a diagnostic with false, and only then can unreadable given values or an
// unreadable item return an error.
Result<bool> compare_equations_without_evaluation(const Item& item, const Context& context,
                                                  const IdentityArguments& arguments, OperationRecord& record,
                                                  const core::Notation& notation) {
  if (!arguments.conclusion) return false;

  // Reading under the item's scope gives a letter the same id in both lines, so x in scope s is
  // s:x in each and the two can be compared.
  auto reading = core::read_scalar_item(*arguments.conclusion, item.scope_id);
  if (!reading) {
    set_operation_error_diagnostic(record, math_error_to_app_error(reading.error()));
    return false;
  }
  const std::vector<std::string> counters = periodic_set_aside_symbols(reading->item);
  for (const core::ScalarSymbol& symbol : reading->symbols) {
    if (equation_comparison_letter_known(symbol, context, counters)) continue;
    // The first unknown letter ends the check. A diagnostic that already says something specific
    // is kept, since the missing letter would tell the reader less.
    if (!has_informative_diagnostic(record)) {
      set_operation_diagnostic(record, "scope_required", kEquationComparisonNewLetterMessage);
    }
    return false;
  }

  auto given = read_given_values(context.given_values);
  if (!given) return std::unexpected(given.error());
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(meaning.error());
  // Both lines get the same values before anything is compared. With y given as 2, x + y = 5
  // becomes x + 2 = 5, which is equivalent to x = 3 although the original line is not.
  const core::ScalarItem premise = substitute_given_values(*meaning, *given);
  const core::ScalarItem conclusion = substitute_given_values(reading->item, *given);
  // The letters put in are gone from any witness; the record names them.
  if (!given->empty()) record.given_values = *given;
  const bool premise_is_equation = core::line_kind(premise) == core::LineKind::equation;

  core::ComputationBudget budget = core::start_computation_budget();
  // Stays empty until a comparison has settled the result; the unrestricted comparison further
  // down runs only while it is empty.
  std::optional<core::LineComparison> comparison;
  // A condition on the letter that no comparison below could read the lines
  // within: a line they find the same is the same within it too, no other
  // verdict of theirs holds.
  std::optional<core::line_comparison::Unavailable> within_unavailable;
  if (arguments.interval) {
    // The text is tried as an angle interval first. If it is not one, the condition parsed from
    // the request is used.
    const auto interval = core::read_periodic_solution_text(*arguments.interval);
    if (interval && std::holds_alternative<core::AngleInterval>(*interval)) {
      comparison = core::compare_lines_in_interval(premise, conclusion, std::get<core::AngleInterval>(*interval),
                                                   notation, budget);
    } else if (arguments.condition) {
      const core::LetterCondition condition = core::letter_condition_under(*arguments.condition, item.scope_id);
      auto within = core::unavailable_for_known_errors(
          core::compare_lines_within_condition(premise, conclusion, condition, budget));
      if (!within) return false;
      const auto* unavailable = std::get_if<core::line_comparison::Unavailable>(&*within);
      // A list the chart cannot draw is judged by the solutions the lines
      // are known to have exactly, within the condition.
      if (unavailable != nullptr && core::line_lists_values(conclusion)) {
        const std::optional<std::string_view> target =
            context.target_symbol_id ? std::optional<std::string_view>(*context.target_symbol_id) : std::nullopt;
        auto exact = core::unavailable_for_known_errors(core::compare_answer_within_condition(
            premise, conclusion, condition, target, context.domain == core::Domain::Complex, notation, budget));
        // The second attempt replaces the first only when it reaches a verdict. If it fails or is
        // unavailable too, the first reason is the one reported.
        if (exact && !std::holds_alternative<core::line_comparison::Unavailable>(*exact)) within = std::move(exact);
        // The pointer looks into the variant that may just have been replaced, so it has to be
        // taken again before it is used.
        unavailable = std::get_if<core::line_comparison::Unavailable>(&*within);
      }
      // A line that lists values is held to the condition by nothing else.
      if (unavailable == nullptr || core::line_lists_values(conclusion)) {
        comparison = std::move(*within);
      } else {
        // Copied, because the result it points into ends with this block while the reason is
        // needed after the unrestricted comparison.
        within_unavailable = *unavailable;
      }
    }
  }
  if (!comparison) {
    const bool as_answer = arguments.answer;
    const std::optional<std::string_view> target =
        context.target_symbol_id ? std::optional<std::string_view>(*context.target_symbol_id) : std::nullopt;
    const bool complex_domain = context.domain == core::Domain::Complex;
    auto compared = as_answer
                        ? core::compare_answer_lines(premise, conclusion, target, complex_domain, notation, budget)
                        : core::compare_equation_lines(premise, conclusion, target, complex_domain, notation, budget);
    // A comparison that fails decides nothing.
    if (!compared) return false;
    comparison = std::move(*compared);
    // Lines that agree everywhere also agree within the condition, so equivalence carries over. A
    // difference does not: one found at x = -2 says nothing under x > 0, so the earlier reason is
    // put back.
    if (within_unavailable && !std::holds_alternative<core::line_comparison::Equivalent>(*comparison)) {
      comparison = std::move(*within_unavailable);
    }
  }

  if (std::holds_alternative<core::line_comparison::Equivalent>(*comparison)) {
    // An earlier attempt may have left a diagnostic, which would contradict a decided answer.
    record.diagnostic.reset();
    set_established_answer(record,
                           premise_is_equation ? "Equivalent solution sets in this context"
                                               : "Identical expressions in this context",
                           "rationalFormComparison", nullptr);
    return true;
  }
  if (const auto* differs = std::get_if<core::line_comparison::Differs>(&*comparison)) {
    record.diagnostic.reset();
    record_refuted_comparison(record, *differs->witness);
    return true;
  }
  const auto& unavailable = std::get<core::line_comparison::Unavailable>(*comparison);
  // The general code gives way to an informative diagnostic already in the record. A more specific
  // code replaces whatever is there.
  if (!(unavailable.code == core::kCodeCheckUnavailable && has_informative_diagnostic(record))) {
    set_operation_diagnostic(record, unavailable.code, kEquationComparisonUnavailableMessage);
  }
  return false;
}

}  // namespace kelvra::app
