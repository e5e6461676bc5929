// The structured conclusions of check_identity: a result taken from an
// earlier operation (or written by the student in its form) checked
// against the item in the same context.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/operations/identity_checks.h"
#include "app/operations/statement_agreement.h"
#include "app/scalar_items/context_inputs.h"
#include "app/scalar_items/item_meaning.h"
#include "core/algebra/scalar_solve_json.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// What checking a claimed value or expression charges to the run's counter.
constexpr std::uint64_t kScalarClaimCharge = 1;
constexpr std::uint64_t kExpressionClaimCharge = 3;

// Turns a refused charge into the error type used by the checks, which pass it straight on.
Result<void> charge_claim(std::uint64_t& counter, std::uint64_t amount) {
  if (auto charged = core::charge_work(counter, amount); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  return {};
}

// Bad input is returned as an error, while a missing evaluation argument is a normal outcome
// written to the record.
Result<void> check_scalar_claim(const ScalarEvaluation& evaluation, const nlohmann::json& conclusion,
                                OperationRecord& record, std::uint64_t& counter) {
  // The claim is read first, so a malformed value is refused even when there is nothing to compare
  // it with.
  auto proposed = core::wire_read_rational_struct_value(core::json_member_or_null(conclusion, "exact"));
  if (!proposed) return std::unexpected(invalid_data_error());
  record.claim = "Exact value at the recorded evaluation argument";
  // Nothing is charged on this path, since no comparison takes place.
  if (!evaluation.evaluation) {
    record.outcome = "prerequisiteMissing";
    set_operation_diagnostic(record, "needs_context", "Supply an evaluation argument before checking this value.");
    return {};
  }
  if (auto charged = charge_claim(counter, kScalarClaimCharge); !charged) return charged;
  // Both values are exact rationals and no tolerance applies: 333/1000 is refuted where 1/3 is
  // expected.
  const bool equal = *proposed == *evaluation.evaluation;
  record.outcome = equal ? "established" : "refuted";
  record.method = "exactArithmetic";
  record.result = conclusion;
  if (!equal) {
    record.witness = nlohmann::json{{"expected", core::wire_write_rational_value(*evaluation.evaluation)},
                                       {"proposed", core::wire_write_rational_value(*proposed)}};
  }
  return {};
}

// The text shown for an expression result: the form it names when the
// conclusion's evaluation has it, else the expression's own LaTeX.
std::string expression_claim_notation(const nlohmann::json& conclusion, const ScalarEvaluation& evaluation,
                                      const core::ScalarItem& payload) {
  const std::string* form = core::json_text_member(conclusion, "form");
  const core::Forms& forms = evaluation.result.forms;
  if (form != nullptr) {
    // When the evaluation lacks the named form, control falls through to the expression's own
    // LaTeX, as it does for an unknown form name.
    if (*form == "complete_square" && forms.completed_square) return *forms.completed_square;
    if (*form == "factor" && forms.factored) return *forms.factored;
    if (*form == "expand") return forms.expanded;
  }
  return core::scalar_item_to_latex(payload);
}

Result<void> check_expression_claim(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                                    const nlohmann::json& conclusion, OperationRecord& record, std::uint64_t& counter) {
  const nlohmann::json& meaning = core::json_member_or_null(conclusion, "meaning");
  // The family is checked before the payload is read, so a meaning of another family gets this
  // message and not a data error.
  if (core::json_member_or_null(meaning, "family") != scalar_meaning_family()) {
    return std::unexpected(invalid_request_error("Choose a scalar expression result."));
  }
  auto payload = core::wire_read_scalar_item_value(core::json_member_or_null(meaning, "payload"));
  if (!payload) return std::unexpected(invalid_data_error());
  // A payload that reads well may still be an equation or another kind of statement, which has no
  // place in an expression claim.
  if (!std::holds_alternative<core::item::Expression>(*payload)) {
    return std::unexpected(invalid_request_error("This result requires an expression."));
  }
  // Only the meaning is replaced in the copy, so the claimed expression is evaluated with
  // everything else the item carries, such as its given values.
  Item as_conclusion = item;
  as_conclusion.meaning = meaning;
  auto proposed = prepare_scalar_evaluation(as_conclusion, context, counter);
  if (!proposed) return std::unexpected(std::move(proposed.error()));
  // Comes on top of what the preparation above charged to the same counter.
  if (auto charged = charge_claim(counter, kExpressionClaimCharge); !charged) return charged;
  auto item_is_equation = scalar_meaning_is_equation(item);
  if (!item_is_equation) return std::unexpected(std::move(item_is_equation.error()));

  // An equation is compared through the difference of its sides.
  record.claim = *item_is_equation
                        ? "Equivalent expression for the difference of the original sides"
                        : "Equivalent expression";
  // The coefficients must be equal and not just proportional. For the item 2x = 4, whose
  // difference is 2x - 4, the claim 2x - 4 is established and x - 2 is refuted.
  const bool equal = proposed->result.coefficients == evaluation.result.coefficients;
  record.outcome = equal ? "established" : "refuted";
  record.method = "polynomialIdentity";
  nlohmann::json result = conclusion;
  // Replaces any notation the conclusion brought along, so the text shown comes from the evaluated
  // expression.
  result["notation"] = expression_claim_notation(conclusion, *proposed, *payload);
  record.result = std::move(result);
  if (!equal) {
    record.witness = nlohmann::json{{"expectedCoefficients", core::write_json_value(evaluation.result.coefficients)},
                                       {"proposedCoefficients", core::write_json_value(proposed->result.coefficients)}};
  }
  return {};
}

// The first of the item's solutions whose exact value the proposed keys
// lack; none when every one is there.
std::optional<nlohmann::json> first_missing_solution(const nlohmann::json& complete,
                                                     const std::vector<std::string>& proposed_keys) {
  const nlohmann::json& values = core::json_member_or_null(complete, "values");
  if (!values.is_array()) return std::nullopt;
  for (const nlohmann::json& entry : values) {
    const std::optional<std::string> key = solution_value_key(entry);
    // An entry without a key cannot be looked up, so it is passed over and never named as missing.
    if (!key) continue;
    // The search needs sorted keys, which solution_value_keys delivers.
    if (!std::binary_search(proposed_keys.begin(), proposed_keys.end(), *key)) return entry;
  }
  return std::nullopt;
}

// All refusals of the input come before the first write to the record. A claim that reads well but
// is wrong is a refuted outcome, not an error.
Result<void> check_solutions_claim(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                                   const nlohmann::json& conclusion, OperationRecord& record, std::uint64_t& counter) {
  auto item_is_equation = scalar_meaning_is_equation(item);
  if (!item_is_equation) return std::unexpected(std::move(item_is_equation.error()));
  if (!*item_is_equation) {
    return std::unexpected(invalid_request_error("A solution set requires an equation."));
  }
  const auto proposed_keys = solution_value_keys(conclusion);
  if (!proposed_keys) return std::unexpected(invalid_request_error("Provide the solution values."));
  // The item's set is compared and quoted as the answer writes it.
  const nlohmann::json complete = core::write_json_value(evaluation.exact_solutions);
  // An evaluation without a value list counts as having no keys here, so the comparison of the set
  // members below has to tell such cases apart.
  const std::vector<std::string> item_keys = solution_value_keys(complete).value_or(std::vector<std::string>{});
  const nlohmann::json target =
      context.target_symbol_id ? nlohmann::json(*context.target_symbol_id) : nlohmann::json(nullptr);
  // Solutions found for another letter or domain are not comparable, so a mismatch is an error and
  // not a refutation. A context without a target expects null.
  if (core::json_member_or_null(conclusion, "domain") != core::write_json_value(context.domain) ||
      core::json_member_or_null(conclusion, "targetSymbolId") != target) {
    return std::unexpected(invalid_request_error("The solution target and domain must match this context."));
  }
  record.claim = "Complete solution set";
  record.result = conclusion;
  // Both parts must match: the keys compare the values, and the set member covers what a list of
  // values cannot say. As the keys are sorted and distinct, claimed values 3, 2, 3 match the
  // solutions 2 and 3.
  if (core::json_member_or_null(conclusion, "set") == core::json_member_or_null(complete, "set") &&
      *proposed_keys == item_keys) {
    set_established_answer(record, "Complete solution set", "exactArithmetic", conclusion);
    return {};
  }
  record.outcome = "refuted";
  record.method = "exactSolutionSetComparison";
  // Stays null when the claim only adds values: for the solution 1 and the claim 1, 2 nothing is
  // missing, yet the claim is refuted.
  const nlohmann::json missing =
      first_missing_solution(complete, *proposed_keys).value_or(nlohmann::json(nullptr));
  nlohmann::json witness{{"completeSolutionSet", complete}, {"missingSolution", missing}};
  const nlohmann::json& exact = core::json_member_or_null(missing, "exact");
  const std::string* kind = core::json_text_member(exact, "kind");
  // Only a rational value can be substituted exactly here. With solutions 2 and 3 and the claim 2,
  // the missing 3 is put into the equation as evidence; for any other kind the witness goes
  // without a substitution.
  if (kind != nullptr && *kind == "rational") {
    auto value = core::wire_read_rational_struct_value(core::json_member_or_null(exact, "value"));
    if (!value) return std::unexpected(invalid_data_error());
    // Shares the run's counter and can fail after claim, result, outcome and method are already
    // set, so the record is complete only when the call succeeds.
    auto substitution = build_substitution_record(evaluation, *value, counter);
    if (!substitution) return std::unexpected(std::move(substitution.error()));
    witness["substitution"] = std::move(*substitution);
  }
  record.witness = std::move(witness);
  return {};
}

}  // namespace

// False means that the conclusion is of no kind handled here and the record is untouched. True
// means that the check ran, whatever its outcome, so a refuted claim also returns true and the
// verdict must be read from the record.
Result<bool> check_structured_conclusion(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                                         const nlohmann::json& conclusion, OperationRecord& record,
                                         std::uint64_t& counter) {
  const std::string* kind = core::json_text_member(conclusion, "kind");
  if (kind == nullptr) return false;
  // Starts out as success, but each branch that goes on to the test below assigns it first.
  Result<void> checked;
  if (*kind == "scalar") {
    checked = check_scalar_claim(evaluation, conclusion, record, counter);
  } else if (*kind == "expression") {
    checked = check_expression_claim(item, context, evaluation, conclusion, record, counter);
  } else if (*kind == "solutions") {
    checked = check_solutions_claim(item, context, evaluation, conclusion, record, counter);
  } else {
    return false;
  }
  if (!checked) return std::unexpected(std::move(checked.error()));
  return true;
}

}  // namespace kelvra::app
