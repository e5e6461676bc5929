#include "app/operations/operation_questions.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "app/json/scalar_operation_request.h"
#include "app/operations/registered_operations.h"
#include "core/json/member.h"
#include "core/json/member_lookups.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// The request {item, operation {id, version 1}, arguments} the question
// reads as. The item is named, not written: only the kept key of a whole
// request reads its written reference.
ScalarOperationRequest question_request(const ItemNaming& item, std::string_view operation_id,
                                        nlohmann::json arguments) {
  ScalarOperationRequest request;
  request.naming = item;
  request.operation = core::json_object_of("id", operation_id, "version", 1);
  request.arguments = std::move(arguments);
  return request;
}

// The record's `result`, null when the run was refused or has none.
Result<nlohmann::json> asked_result(const MathDocumentState& state, const ItemNaming& item,
                                    std::string_view operation_id, nlohmann::json arguments) {
  auto record = run_operation_in_notation(state, question_request(item, operation_id, std::move(arguments)));
  if (!record) return std::unexpected(std::move(record.error()));
  return std::move(*record->result);
}

}  // namespace

Result<std::optional<SlipAnswer>> ask_slip_question(const MathDocumentState& state, const SlipQuestion& question) {
  auto record = run_slip_question(state, question);
  if (!record) return std::unexpected(std::move(record.error()));
  nlohmann::json& result = *record->result;
  if (!result.is_object()) return std::optional<SlipAnswer>();
  SlipAnswer answer;
  if (const std::string* right = core::json_text_member(result, "right")) answer.right = *right;
  answer.slip = std::move(result);
  return std::optional<SlipAnswer>(std::move(answer));
}

Result<core::JsonBox> ask_value_question(const MathDocumentState& state, const ValueQuestion& question) {
  auto record = run_value_question(state, question);
  if (!record) return std::unexpected(std::move(record.error()));
  return std::move(record->result);
}

Result<std::optional<SmallStepsAnswer>> ask_small_steps_question(const MathDocumentState& state,
                                                                 const SmallStepsQuestion& question) {
  nlohmann::json arguments(nlohmann::json::value_t::object);
  arguments["conclusion"] = question.conclusion;
  if (question.student) arguments["student"] = *question.student;
  auto result = asked_result(state, question.item, "small_steps", std::move(arguments));
  if (!result) return std::unexpected(std::move(result.error()));
  const nlohmann::json& links = core::json_member_or_null(*result, "links");
  if (!links.is_array()) return std::optional<SmallStepsAnswer>();
  SmallStepsAnswer answer;
  answer.has_links = !links.empty();
  for (const nlohmann::json& link : links) {
    if (const std::string* line = core::json_text_member(link, "line")) answer.link_lines.push_back(*line);
  }
  answer.chain = std::move(*result);
  return std::optional<SmallStepsAnswer>(std::move(answer));
}

Result<std::optional<std::string>> ask_name_step_question(const MathDocumentState& state,
                                                          const NameStepQuestion& question) {
  nlohmann::json arguments(nlohmann::json::value_t::object);
  arguments["conclusion"] = question.conclusion;
  auto result = asked_result(state, question.item, "name_step", std::move(arguments));
  if (!result) return std::unexpected(std::move(result.error()));
  if (!result->is_string()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(result->get_ref<std::string&>()));
}

Result<std::optional<SolveAnswer>> ask_solve_question(const MathDocumentState& state, const SolveQuestion& question) {
  auto result = asked_result(state, question.item, "solve", nlohmann::json::object());
  if (!result) return std::unexpected(std::move(result.error()));
  const std::string* set = core::json_text_member(*result, "set");
  const nlohmann::json& values = core::json_member_or_null(*result, "values");
  if (set == nullptr || !values.is_array()) return std::optional<SolveAnswer>();
  SolveAnswer answer;
  answer.set = *set;
  for (const nlohmann::json& value : values) {
    const nlohmann::json& exact = core::json_member_or_null(value, "exact");
    const std::string* kind = core::json_text_member(exact, "kind");
    if (kind == nullptr || *kind != "rational") return std::optional<SolveAnswer>();
    answer.rational_values.emplace_back(core::json_member_or_null(exact, "value"));
  }
  const nlohmann::json& target = core::json_member_or_null(*result, "targetSymbolId");
  if (target.is_string()) answer.target_symbol_id = target.get_ref<const std::string&>();
  return std::optional<SolveAnswer>(std::move(answer));
}

Result<std::optional<std::string>> ask_expand_question(const MathDocumentState& state, const ExpandQuestion& question) {
  auto result = asked_result(state, question.item, "expand", nlohmann::json::object());
  if (!result) return std::unexpected(std::move(result.error()));
  const std::string* notation = core::json_text_member(*result, "notation");
  if (notation == nullptr) return std::optional<std::string>();
  return std::optional<std::string>(*notation);
}

}  // namespace kelvra::app
