#include "app/foundation/logic/profile.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/json/parse.h"

namespace kelvra::app {

nlohmann::json load_logic_profile() {
  auto parsed = core::parse_json_value(classical_logic_profile_text());
  if (!parsed) {
    core::broken_invariant("the checked-in logic definitions", parsed.error().message);
  }
  return std::move(*parsed);
}

}  // namespace kelvra::app
