#include "app/operations/operation_record.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "app/foundation/item_refs.h"
#include "app/identity/scalar.h"
#include "app/json/errors_json.h"
#include "app/scalar_items/context_inputs.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

constexpr std::array<std::string_view, 7> kSoftEvaluationCodes = {
    "real_value",           "needs_context",        "root_unavailable",    "degree_unavailable",
    "variable_denominator", "relation_unavailable", "absolute_unavailable"};

nlohmann::json versioned_id(std::string_view id) { return core::json_object_of("id", id, "version", 1); }

// The side's polynomial at the candidate, null when the side has no analysis.
Result<nlohmann::json> side_value_at(const std::optional<core::MathResult>& side,
                                     const core::BoundedRational& candidate) {
  if (!side) return nlohmann::json(nullptr);
  auto value = core::polynomial_evaluate_at(side->coefficients, candidate);
  if (!value) return std::unexpected(math_error_to_app_error(value.error()));
  return core::wire_write_rational_value(*value);
}

// The given values as [{symbolId, value}], in the byte order of the ids.
nlohmann::json given_values_map_to_json(const core::ScalarContext& values) {
  nlohmann::json listed = nlohmann::json::array();
  for (const auto& [id, value] : values) {
    listed.push_back(core::json_object_of("symbolId", id, "value", core::wire_write_rational_value(value)));
  }
  return listed;
}

}  // namespace

bool is_soft_evaluation_failure(const AppError& error) {
  return std::find(kSoftEvaluationCodes.begin(), kSoftEvaluationCodes.end(), error.code) != kSoftEvaluationCodes.end();
}

OperationRecord new_operation_record(const Item& item, const Context& context, std::string_view operation_id) {
  OperationRecord record;
  record.operation_id = operation_id;
  record.claim = operation_id;
  record.context_version_id = context.id;
  record.input = item_ref_of_version(item);
  return record;
}

nlohmann::json write_operation_record(const OperationRecord& record) {
  nlohmann::json inputs(nlohmann::json::value_t::array);
  inputs.push_back(core::write_json_value(record.input));
  nlohmann::json written =
      core::json_object_of("checkerVersion", 1, "claim", record.claim, "contextVersionId", record.context_version_id,
                           "inputs", std::move(inputs), "operation", versioned_id(record.operation_id), "outcome",
                           record.outcome, "prerequisites", nlohmann::json::array(), "profile",
                           versioned_id(kScalarAlgebraProfileId), "result", *record.result);
  if (record.method) written["method"] = *record.method;
  if (record.witness) written["witness"] = **record.witness;
  if (record.diagnostic) written["diagnostic"] = wire_write_app_error_value(*record.diagnostic);
  if (record.rule) written["rule"] = **record.rule;
  if (record.original_side_checks) written["originalSideChecks"] = *record.original_side_checks;
  if (record.given_values) written["givenValues"] = given_values_map_to_json(*record.given_values);
  return written;
}

void set_established_answer(OperationRecord& record, std::string claim, std::string method, core::JsonBox result) {
  record.outcome = "established";
  record.claim = std::move(claim);
  record.method = std::move(method);
  record.result = std::move(result);
}

void set_refuted_answer(OperationRecord& record, std::string claim, std::string method, core::JsonBox witness) {
  record.outcome = "refuted";
  record.claim = std::move(claim);
  record.method = std::move(method);
  record.witness = std::move(witness);
}

void set_operation_diagnostic(OperationRecord& record, std::string_view code, std::string_view message) {
  record.diagnostic = new_app_error(code, message);
}

void set_operation_error_diagnostic(OperationRecord& record, const AppError& error) { record.diagnostic = error; }

Result<nlohmann::json> build_form_result(std::string_view scope_id, std::string_view text_read,
                                         std::string_view text_shown) {
  auto reading = core::read_scalar_item(text_read, scope_id);
  if (!reading) return std::unexpected(math_error_to_app_error(reading.error()));
  return nlohmann::json{
      {"kind", "expression"},
      {"meaning", scalar_context_meaning_value(reading->item)},
      {"notation", text_shown},
  };
}

Result<nlohmann::json> build_substitution_record(const ScalarEvaluation& evaluation,
                                                 const core::BoundedRational& candidate, std::uint64_t& counter) {
  if (auto charged = core::charge_work(counter, kSubstitutionRecordCharge); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  auto residual = core::polynomial_evaluate_at(evaluation.result.coefficients, candidate);
  if (!residual) return std::unexpected(math_error_to_app_error(residual.error()));
  auto left = side_value_at(evaluation.left, candidate);
  if (!left) return std::unexpected(std::move(left.error()));
  auto right = side_value_at(evaluation.right, candidate);
  if (!right) return std::unexpected(std::move(right.error()));
  return nlohmann::json{
      {"argument", core::wire_write_rational_value(candidate)},
      {"left", std::move(*left)},
      {"residual", core::wire_write_rational_value(*residual)},
      {"right", std::move(*right)},
      {"targetSymbolId", evaluation.target_symbol_id},
  };
}

}  // namespace kelvra::app
