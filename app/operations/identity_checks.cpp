/*
 * Decides whether a line written after an item follows from it, and writes the finding into the
 * caller's record. Control runs from the relation name through the form of the conclusion, a text
 * or a structured result, to the comparison of two polynomial evaluations. What that comparison
 * leaves open goes to a search for an exact counterexample, then to the line checks. The steps
 * share the record and the work counter. A stated rule comes last because it builds on what the
 * relation check wrote.
 */
#include "app/operations/identity_checks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/operations/both_sides_operations.h"
#include "app/operations/coordinates.h"
#include "app/operations/line_checks.h"
#include "app/operations/statement_agreement.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "core/comparison/condition_lines.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

// Once the conclusion is evaluated, only implies is judged one way; every other name is judged as
// an equivalence. So solves with x = 3 fails against x^2 = 9, because -3 is lost.
constexpr std::array<std::string_view, 7> kIdentityRelations = {"equivalent", "on",      "graph",  "solves",
                                                                "implies",    "through", "comment"};

// The whole numbers tried as counterexamples after the solutions.
constexpr std::array<std::int64_t, 7> kIdentityCounterexampleIntegers = {0, 1, -1, 2, -2, 5, -5};

// What each counterexample candidate charges to the run's counter.
constexpr std::uint64_t kCounterexampleCharge = 8;

// A rule outside this list is reported as unavailable without being run.
constexpr std::array<std::string_view, 2> kCheckedRuleIds = {"multiply_both_sides", "add_both_sides"};

template <std::size_t N>
bool identity_text_among(const std::array<std::string_view, N>& texts, std::string_view text) {
  return std::ranges::find(texts, text) != texts.end();
}

// Every symbol of the statement must be one the context already knows, with
// the same role (a bound argument stands for any role).
bool statement_in_context_scope(const std::vector<core::ScalarSymbol>& symbols, const Context& context) {
  if (symbols.empty()) return true;
  if (context.symbols.empty()) return false;
  for (const core::ScalarSymbol& symbol : symbols) {
    bool known = false;
    for (const ContextSymbol& entry : context.symbols) {
      // A matching id is not enough: a symbol known only under another role counts as new. The
      // search goes on past such an entry, since a later one with the same id may carry the right
      // role.
      if (entry.id == symbol.id && (entry.role == symbol.role || entry.role == "boundArgument")) {
        known = true;
        break;
      }
    }
    if (!known) return false;
  }
  return true;
}

// The rational exact values of a solution set, in order; the other roots
// are passed over.
std::vector<core::BoundedRational> rational_solution_values(const core::ScalarSolutionSet& solution_set) {
  std::vector<core::BoundedRational> values;
  if (!solution_set.values) return values;
  for (const core::ScalarSolutionValue& entry : *solution_set.values) {
    // An irrational root cannot be substituted as an exact rational. Leaving it out can lose a
    // counterexample but never produce a false one.
    if (const auto* rational = std::get_if<core::real_root::Rational>(&entry.exact)) values.push_back(rational->value);
  }
  return values;
}

// The two statements under comparison, premise for the item and conclusion for the written line.
// The evaluations are held by reference, so both must outlive the claim.
struct IdentityClaim {
  const ScalarEvaluation& premise;
  const ScalarEvaluation& conclusion;
  bool premise_is_equation = false;
  bool conclusion_is_equation = false;
  bool implies = false;
};

// Expects the values of both statements at one and the same x. For an equation the value is its
// residual, left minus right, so zero means that x solves it.
bool is_counterexample(const IdentityClaim& claim, const core::BoundedRational& premise_value,
                       const core::BoundedRational& conclusion_value) {
  // Two expressions are refuted by any x that gives different values, whether the claim is an
  // equivalence or an implication.
  if (!claim.premise_is_equation && !claim.conclusion_is_equation) return premise_value != conclusion_value;
  if (claim.premise_is_equation != claim.conclusion_is_equation) return false;
  const bool premise_holds = core::rational_is_zero(premise_value);
  const bool conclusion_holds = core::rational_is_zero(conclusion_value);
  // An implication fails only where the premise holds and the conclusion does not. With x = 1 and
  // x^2 = 1, the value -1 leaves the residuals -2 and 0, which refutes an equivalence but not an
  // implication.
  if (claim.implies) return premise_holds && !conclusion_holds;
  return premise_holds != conclusion_holds;
}

// Tries the solutions of both statements and a few small integers, in that
// order, and writes the first counterexample as a refutation. Every
// candidate is charged and evaluated, even when no candidate can refute.
Result<void> search_counterexample(const IdentityClaim& claim, OperationRecord& record, std::uint64_t& counter) {
  // Roots go first because a root of one equation that the other lacks refutes an equivalence at
  // once.
  std::vector<core::BoundedRational> candidates = rational_solution_values(claim.premise.exact_solutions);
  const std::vector<core::BoundedRational> conclusion_values =
      rational_solution_values(claim.conclusion.exact_solutions);
  candidates.insert(candidates.end(), conclusion_values.begin(), conclusion_values.end());
  // The integers can separate expressions: 2x + 2 and 2x + 3 give 2 and 3 at 0. Two different
  // polynomials of degree six or less cannot agree at all seven.
  for (std::int64_t integer : kIdentityCounterexampleIntegers)
    candidates.push_back(core::rational_from_integer(integer));

  for (const core::BoundedRational& x : candidates) {
    // Charged before the evaluation, so that a spent counter stops the search with an error. The
    // integers alone cost 7 times 8, or 56, when nothing refutes.
    if (auto charged = core::charge_work(counter, kCounterexampleCharge); !charged) {
      return std::unexpected(math_error_to_app_error(charged.error()));
    }
    auto premise_value = core::polynomial_evaluate_at(claim.premise.result.coefficients, x);
    if (!premise_value) return std::unexpected(math_error_to_app_error(premise_value.error()));
    auto conclusion_value = core::polynomial_evaluate_at(claim.conclusion.result.coefficients, x);
    if (!conclusion_value) return std::unexpected(math_error_to_app_error(conclusion_value.error()));
    if (!is_counterexample(claim, *premise_value, *conclusion_value)) continue;

    auto original_sides = build_substitution_record(claim.premise, x, counter);
    if (!original_sides) return std::unexpected(std::move(original_sides.error()));
    set_refuted_answer(record, claim.implies ? "The proposed implication" : "The proposed equivalence",
                       "counterexample",
                       nlohmann::json{{"targetSymbolId", claim.premise.target_symbol_id},
                                      {"value", core::wire_write_rational_value(x)},
                                      {"premiseResidual", core::wire_write_rational_value(*premise_value)},
                                      {"conclusionResidual", core::wire_write_rational_value(*conclusion_value)},
                                      {"originalSides", std::move(*original_sides)}});
    return {};
  }
  return {};
}

// Whether both evaluations have the same sides: each present in both with
// equal coefficients, or absent in both.
bool same_side_coefficients(const ScalarEvaluation& first, const ScalarEvaluation& second) {
  const auto same_side = [](const std::optional<core::MathResult>& a, const std::optional<core::MathResult>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Equality here is stricter than equivalence: x + 2 = 0 and 2x + 4 = 0 have the same solution,
    // but their left sides differ.
    return !a || a->coefficients == b->coefficients;
  };
  return same_side(first.left, second.left) && same_side(first.right, second.right);
}

// The stated rule, applied to the item, must give the conclusion side by
// side. It runs after the relation check and may overwrite its outcome.
Result<void> check_stated_rule(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                               const ScalarEvaluation& conclusion, const IdentityArguments& arguments,
                               OperationRecord& record, std::uint64_t& counter) {
  const std::optional<std::string>& rule_id = arguments.rule_id;
  if (!rule_id || !identity_text_among(kCheckedRuleIds, *rule_id)) {
    set_operation_diagnostic(record, "rule_unavailable", "This transformation rule has no registered checker.");
    record.outcome = "unavailable";
    return {};
  }
  auto applied = run_both_sides_operation(item, context, evaluation, *rule_id, arguments.rule_arguments, counter);
  // A refused operation, such as multiplying by zero, becomes an answer with a diagnostic. The
  // method is cleared, but the claim stays.
  if (!applied) {
    record.outcome = "unavailable";
    record.method.reset();
    set_operation_error_diagnostic(record, applied.error());
    return {};
  }
  Item transformed = item;
  transformed.meaning = scalar_meaning_of_payload(core::json_member_or_null(**applied, "payload"));
  auto transformed_evaluation = prepare_scalar_evaluation(transformed, context, counter);
  if (!transformed_evaluation) return std::unexpected(std::move(transformed_evaluation.error()));
  // With factor 2, 2x + 4 = 0 becomes 4x + 8 = 0. A conclusion x + 2 = 0 is equivalent but is not
  // that line, so the rule is refuted.
  if (same_side_coefficients(*transformed_evaluation, conclusion)) {
    // Only the rule and method are written: a match does not change the outcome or claim of the
    // relation check.
    record.rule = arguments.rule;
    record.method = "ruleApplication";
    return {};
  }
  // Replaces even an established outcome. The method of the relation check stays, and the witness
  // is the statement the rule gives.
  record.outcome = "refuted";
  record.claim = "Application of the stated rule";
  record.witness = std::move(**applied);
  return {};
}

}  // namespace

Result<void> check_identity_operation(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                                      const IdentityArguments& arguments, OperationRecord& record,
                                      std::uint64_t& counter, const core::Notation& notation) {
  const std::string relation = arguments.relation.value_or("equivalent");
  if (!identity_text_among(kIdentityRelations, relation)) {
    return std::unexpected(invalid_request_error("Choose a supported working relationship."));
  }
  if (relation == "comment") {
    set_operation_diagnostic(record, "comment", "This recorded attempt makes no checked mathematical claim.");
    return {};
  }
  // Without a text the conclusion must be a structured result. False from the check means its kind
  // is unknown, which refuses the request instead of leaving a record.
  if (!arguments.conclusion) {
    auto structured = check_structured_conclusion(item, context, evaluation, *arguments.structured, record, counter);
    if (!structured) return std::unexpected(std::move(structured.error()));
    if (*structured) return {};
    return std::unexpected(invalid_request_error("Record a statement or a structured solution result."));
  }

  auto reading = core::read_scalar_item(*arguments.conclusion, item.scope_id);
  if (!reading) {
    set_operation_error_diagnostic(record, math_error_to_app_error(reading.error()));
    return {};
  }
  if (!statement_in_context_scope(reading->symbols, context)) {
    set_operation_diagnostic(record, "scope_required",
                             "A new symbol needs an explicit context before "
                             "this step can be checked.");
    return {};
  }
  // Lines read within a condition on their letter (x² = 36, x < 0) are
  // compared within it by the line comparison: the evaluations of the two
  // lines know nothing of it.
  if (relation == "equivalent" && arguments.rule->is_null() && arguments.condition) {
    auto decided = check_identity_without_evaluation(item, context, arguments, record, notation);
    if (!decided) return std::unexpected(std::move(decided.error()));
    // An undecided line check may already have given its reason; the general message is used only
    // where it has not.
    if (!*decided && !has_informative_diagnostic(record)) {
      set_operation_diagnostic(record, "check_unavailable",
                               "The current checker has not established this relationship.");
    }
    return {};
  }
  auto shared_conclusion = share_text_evaluation(item, *arguments.conclusion, reading->item, context, counter);
  if (!shared_conclusion) {
    set_operation_error_diagnostic(record, shared_conclusion.error());
    // The diagnostic is set first, and stands unless the line checks replace it. A failure that is
    // not soft ends here with that diagnostic as the answer.
    if (!is_soft_evaluation_failure(shared_conclusion.error())) return {};
    // The line, point and graph checks need no evaluation of the conclusion.
    auto decided = check_identity_without_evaluation(item, context, arguments, record, notation);
    if (!decided) return std::unexpected(std::move(decided.error()));
    return {};
  }
  // Points into shared_conclusion, which must stay in scope until the rule check has finished.
  const ScalarEvaluation* conclusion_evaluation = shared_conclusion->get();

  auto premise_is_equation = scalar_meaning_is_equation(item);
  if (!premise_is_equation) return std::unexpected(std::move(premise_is_equation.error()));
  const IdentityClaim claim{evaluation, *conclusion_evaluation, *premise_is_equation,
                            scalar_item_is_equation(reading->item), relation == "implies"};
  auto agree = statements_agree(evaluation, *conclusion_evaluation, claim.premise_is_equation,
                                claim.conclusion_is_equation, counter);
  if (!agree) return std::unexpected(std::move(agree.error()));

  if (*agree) {
    if (!claim.premise_is_equation) {
      set_established_answer(record, "Identical expressions in this context", "polynomialIdentity", nullptr);
    } else {
      set_established_answer(record,
                             claim.implies ? "The premise implies the conclusion in this context"
                                           : "Equivalent solution sets in this context",
                             "exactSolutionSetComparison", nullptr);
    }
  } else if (claim.implies && claim.premise_is_equation && claim.conclusion_is_equation &&
             (evaluation.result.root_set == "empty" || conclusion_evaluation->result.root_set == "all")) {
    // Nothing solves the premise, or everything solves the conclusion.
    set_established_answer(record, "The premise implies the conclusion in this context", "exactSolutionSetComparison",
                           nullptr);
  } else {
    if (auto searched = search_counterexample(claim, record, counter); !searched) return searched;
    // The search writes an outcome only when it refutes, so unavailable, the value the record must
    // enter with, means still open. For x = 1 implying x^2 = 1 no candidate refutes, and the line
    // checks get the last word.
    if (record.outcome == "unavailable") {
      auto decided = check_identity_without_evaluation(item, context, arguments, record, notation);
      if (!decided) return std::unexpected(std::move(decided.error()));
      if (!*decided) {
        set_operation_diagnostic(record, "check_unavailable",
                                 "The current checker has not established this relationship.");
      }
    }
  }

  // The rule is checked after a refuted or undecided relation too, not only an established one.
  if (arguments.rule->is_null()) return {};
  return check_stated_rule(item, context, evaluation, *conclusion_evaluation, arguments, record, counter);
}

}  // namespace kelvra::app
