#include "app/json/item_operation_answer.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/format.h"

namespace kelvra::app {

namespace {

// The length of the answer's text given each member's, `measure` answering
// none when a member cannot be measured: braces, a colon per member, a comma
// between members, the keys and the members.
template <typename Measure>
std::optional<std::size_t> answer_text_size(const ItemOperationAnswer& answer, Measure measure) {
  const nlohmann::json operation = answer.operation ? nlohmann::json(*answer.operation) : nlohmann::json();
  const nlohmann::json profile = item_operation_profile_value(answer.profile_id);
  const std::pair<std::string_view, const nlohmann::json*> members[] = {
      {"arguments", &item_operation_arguments(answer)},
      {"inputs", &*answer.inputs.value},
      {"operation", answer.operation ? &operation : nullptr},
      {"profile", &profile},
      {"result", &*answer.result}};
  std::size_t size = 1;
  for (const auto& [key, member] : members) {
    if (member == nullptr) continue;
    const std::optional<std::size_t> measured = measure(*member);
    if (!measured) return std::nullopt;
    // The comma before it, or the opening brace; the colon after its key.
    size += 1 + core::json_string_size(key) + 1 + *measured;
  }
  return size;
}

}  // namespace

const nlohmann::json& item_operation_arguments(const ItemOperationAnswer& answer) {
  if (const auto* data = std::get_if<DataRequest>(&answer.request)) return *data->operation_json;
  return std::get<ItemRequest>(answer.request).as_received();
}

nlohmann::json item_operation_profile_value(std::string_view profile_id) {
  nlohmann::json profile = nlohmann::json::object();
  profile["id"] = profile_id;
  profile["version"] = kItemOperationProfileVersion;
  return profile;
}

nlohmann::json write_item_operation_answer(ItemOperationAnswer answer) {
  nlohmann::json written = nlohmann::json::object();
  written["arguments"] = item_operation_arguments(answer);
  written["inputs"] = std::move(*answer.inputs.value);
  if (answer.operation) written["operation"] = std::move(*answer.operation);
  written["profile"] = item_operation_profile_value(answer.profile_id);
  written["result"] = std::move(*answer.result);
  return written;
}

std::optional<std::size_t> item_operation_answer_text_size(const ItemOperationAnswer& answer,
                                                           std::size_t max_depth) {
  if (max_depth == 0) return std::nullopt;
  return answer_text_size(answer, [&](const nlohmann::json& member) {
    return core::json_value_text_size_within_depth(member, max_depth - 1);
  });
}

std::size_t item_operation_answer_text_size_up_to(const ItemOperationAnswer& answer, std::size_t cap) {
  std::size_t measured = 0;
  const auto size = answer_text_size(answer, [&](const nlohmann::json& member) -> std::optional<std::size_t> {
    // Past the cap the whole is past it: no later member is walked.
    if (measured > cap) return 0;
    const std::size_t size = core::json_value_text_size_up_to(member, cap);
    measured += size;
    return size;
  });
  return *size;
}

}  // namespace kelvra::app
