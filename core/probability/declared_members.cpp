/*
 * Filters a JSON object in place, in one pass over its members.
 */
#include "core/probability/declared_members.h"

#include <nlohmann/json.hpp>

namespace kelvra::core {

void keep_declared_members(nlohmann::json& object, const std::set<std::string, std::less<>>& declared) {
  if (!object.is_object()) return;
  for (auto member = object.begin(); member != object.end();) {
    if (declared.contains(member.key())) {
      ++member;
    } else {
      // Erasing invalidates `member`, so the walk goes on from the iterator returned.
      member = object.erase(member);
    }
  }
}

}  // namespace kelvra::core
