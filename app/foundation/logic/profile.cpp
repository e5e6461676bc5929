#include "app/foundation/logic/profile.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"

namespace kelvra::app {

nlohmann::json load_logic_profile() {
  auto parsed = core::parse_json_value(classical_logic_profile_text());
  if (!parsed) {
    std::fprintf(stderr, "logic definitions: %s\n", parsed.error().message.c_str());
    std::abort();
  }
  return std::move(*parsed);
}

}  // namespace kelvra::app
