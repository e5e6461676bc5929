#include "core/probability/outcome_ids.h"

#include <string>

#include <nlohmann/json.hpp>

namespace kelvra::core {

bool outcomes_include_value_id(const std::vector<Member>& outcomes, const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const auto id = value.find("id");
  if (id == value.end() || !id->is_string()) return false;
  const auto& id_text = id->get_ref<const std::string&>();
  for (const Member& outcome : outcomes) {
    if (outcome.id == id_text) return true;
  }
  return false;
}

}  // namespace kelvra::core
