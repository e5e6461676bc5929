#include "app/json/ink_edit_request.h"

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

InkEditChange read_ink_edit_change(const nlohmann::json& payload) {
  InkEditChange change;
  if (const nlohmann::json* removed = core::json_member(payload, "removeStrokeIds")) {
    change.removed_stroke_ids = read_text_list(*removed);
  }
  if (const nlohmann::json* added = core::json_member(payload, "addStroke")) {
    const std::string* id = added->is_object() ? core::json_text_member(*added, "id") : nullptr;
    change.added_stroke_id = id != nullptr ? std::optional<std::string>(*id) : std::nullopt;
  }
  return change;
}

std::optional<std::vector<std::string>> read_text_list(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value.size());
  for (const nlohmann::json& text : value) {
    if (!text.is_string()) return std::nullopt;
    list.push_back(text.get_ref<const std::string&>());
  }
  return list;
}

}  // namespace kelvra::app
