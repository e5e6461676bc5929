/*
 * Finds a value's id by a linear walk over the outcomes that stops at the first equal id; an empty
 * list gives false.
 */
#include "core/probability/outcome_ids.h"

#include <string>

#include "core/json/member_lookups.h"

namespace kelvra::core {

bool outcomes_include_value_id(const std::vector<Member>& outcomes, const nlohmann::json& value) {
  const std::string* id = json_text_member(value, "id");
  if (id == nullptr) return false;
  for (const Member& outcome : outcomes) {
    if (outcome.id == *id) return true;
  }
  return false;
}

}  // namespace kelvra::core
