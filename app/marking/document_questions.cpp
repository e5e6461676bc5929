#include "app/marking/document_questions.h"

#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/scalar_operation_request.h"
#include "app/reading/written_lines.h"
#include "core/json/json_key.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

nlohmann::json statement_in_force_value(const MarkerContext& context) {
  return context.statement_in_force ? nlohmann::json(*context.statement_in_force) : nlohmann::json(nullptr);
}

// What names an identity question among those of one judging: the item and
// the arguments, each text by its length and bytes, so no two questions
// share a key.
std::string identity_question_key(const nlohmann::json& item, const nlohmann::json& arguments) {
  std::string key;
  core::append_json_key(key, item);
  core::append_json_key(key, arguments);
  return key;
}

// The reply of an identity question; one asked before in this judging is
// answered as it was, and a new answer is kept.
Task<Result<nlohmann::json>> ask_identity(MarkerContext& context, const nlohmann::json& item,
                                          nlohmann::json arguments) {
  std::string key = identity_question_key(item, arguments);
  if (const auto kept = context.identity_replies.find(key); kept != context.identity_replies.end()) {
    co_return *kept->second;
  }
  auto reply =
      context.document.share_operation(scalar_operation_request_of(item, "check_identity", std::move(arguments)));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  context.identity_replies.emplace(std::move(key), *reply);
  co_return **reply;
}

}  // namespace

std::string symbol_name_of_id(const nlohmann::json& symbol_id) {
  if (!symbol_id.is_string()) return {};
  const std::string& id = symbol_id.get_ref<const std::string&>();
  const std::size_t colon = id.find(':');
  return colon == std::string::npos ? id : id.substr(colon + 1);
}

Task<nlohmann::json> ask_operation(MarkerContext& context, const nlohmann::json& item, std::string operation_id,
                                           nlohmann::json arguments) {
  auto reply = context.document.run_operation(scalar_operation_request_of(item, operation_id, std::move(arguments)));
  co_return reply ? std::move(*reply) : nlohmann::json(nullptr);
}

Task<RelationAnswer> check_relation(MarkerContext& context, const nlohmann::json& item, std::string conclusion,
                                     std::string relation) {
  ++context.questions;
  nlohmann::json arguments =
      core::json_object_of("answer", context.answer, "conclusion", std::move(conclusion), "interval",
                           statement_in_force_value(context), "relation", std::move(relation));
  auto reply = co_await ask_identity(context, item, std::move(arguments));
  if (!reply) {
    std::string code = reply.error().code.empty() ? std::string("invalid_request") : reply.error().code;
    co_return RelationAnswer{"", std::move(code), nullptr};
  }
  const std::string* outcome = core::json_text_member(*reply, "outcome");
  RelationAnswer answer{outcome != nullptr ? *outcome : std::string(), {}, nullptr};
  const std::string* code = core::json_text_member(core::json_member_or_null(*reply, "diagnostic"), "code");
  answer.code = code != nullptr && !code->empty() ? *code : answer.outcome;
  answer.reply = std::move(*reply);
  co_return answer;
}

Task<RelationAnswer> check_equivalent(MarkerContext& context, const nlohmann::json& item, std::string conclusion) {
  co_return co_await check_relation(context, item, std::move(conclusion), "equivalent");
}

Task<std::optional<core::JsonBox>> find_line_slip(MarkerContext& context, const nlohmann::json& item,
                                                     std::string conclusion, std::string relation, bool formula) {
  if (context.says_no_solution) co_return std::nullopt;
  // Arguments are built before each co_await: GCC 12 cannot keep a braced
  // list's array inside a co_await expression.
  nlohmann::json arguments{{"conclusion", std::move(conclusion)}, {"formula", formula}};
  nlohmann::json reply = co_await ask_operation(context, item, "find_slip", std::move(arguments));
  nlohmann::json result = core::json_member_or_null(reply, "result");
  if (!result.is_object()) co_return std::nullopt;
  if (const std::string* right = core::json_text_member(result, "right")) {
    std::string right_line = written_line_to_expression(*right, context.notation);
    RelationAnswer checked = co_await check_relation(context, item, std::move(right_line), std::move(relation));
    // A right line the notebook cannot confirm is not offered.
    if (checked.outcome != "established") result["right"] = nullptr;
  }
  co_return std::move(result);
}

Task<core::JsonBox> check_item_value(MarkerContext& context, const nlohmann::json& item, core::JsonBox value) {
  nlohmann::json arguments{{"value", std::move(*value)}};
  nlohmann::json reply = co_await ask_operation(context, item, "check_value", std::move(arguments));
  co_return core::JsonBox(core::json_member_or_null(reply, "result"));
}

Task<std::optional<nlohmann::json>> find_small_steps(MarkerContext& context, const nlohmann::json& item,
                                                     std::string conclusion, std::optional<std::string> student) {
  nlohmann::json arguments{{"conclusion", std::move(conclusion)}};
  if (student) arguments["student"] = std::move(*student);
  nlohmann::json reply = co_await ask_operation(context, item, "small_steps", std::move(arguments));
  co_return co_await check_small_step_links(context, item, core::json_member_or_null(reply, "result"));
}

Task<std::optional<nlohmann::json>> check_small_step_links(MarkerContext& context, const nlohmann::json& item,
                                                           nlohmann::json result, std::string_view established) {
  const nlohmann::json& links = core::json_member_or_null(result, "links");
  if (!links.is_array() || links.empty()) co_return std::nullopt;
  for (const nlohmann::json& link : links) {
    const std::string* line = core::json_text_member(link, "line");
    if (line == nullptr || (!established.empty() && *line == established)) continue;
    RelationAnswer checked = co_await check_equivalent(context, item, written_line_to_expression(*line, context.notation));
    if (checked.outcome != "established") co_return std::nullopt;
  }
  co_return result;
}

Task<std::optional<core::JsonBox>> solve_or_expand(MarkerContext& context, const nlohmann::json& item, bool solve) {
  if (!solve) {
    nlohmann::json reply = co_await ask_operation(context, item, "expand", nlohmann::json::object());
    const std::string* latex = core::json_text_member(core::json_member_or_null(reply, "result"), "notation");
    if (latex == nullptr) co_return std::nullopt;
    co_return nlohmann::json{{"kind", "expression"}, {"latex", *latex}};
  }
  nlohmann::json reply = co_await ask_operation(context, item, "solve", nlohmann::json::object());
  const nlohmann::json& result = core::json_member_or_null(reply, "result");
  const nlohmann::json& set = core::json_member_or_null(result, "set");
  const nlohmann::json& values = core::json_member_or_null(result, "values");
  if (!set.is_string() || !values.is_array()) co_return std::nullopt;
  nlohmann::json exact_values = nlohmann::json::array();
  for (const nlohmann::json& value : values) {
    const nlohmann::json& exact = core::json_member_or_null(value, "exact");
    const std::string* kind = core::json_text_member(exact, "kind");
    if (kind == nullptr || *kind != "rational") co_return std::nullopt;
    exact_values.push_back(core::json_member_or_null(exact, "value"));
  }
  co_return nlohmann::json{{"kind", "solutions"},
                           {"set", set},
                           {"symbol", symbol_name_of_id(core::json_member_or_null(result, "targetSymbolId"))},
                           {"values", std::move(exact_values)}};
}

}  // namespace kelvra::app
