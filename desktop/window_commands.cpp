#include "desktop/window_commands.h"

#include <set>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"

namespace kelvra::desktop {

std::vector<std::string> window_command_breaches(std::string_view names_text,
                                                 std::span<const std::string_view> served) {
  const auto names = core::parse_json_value(names_text);
  if (!names || !names->is_array()) return {"the window's command names are not a JSON list"};
  const std::set<std::string_view> served_names(served.begin(), served.end());
  std::vector<std::string> breaches;
  std::set<std::string> seen;
  for (const nlohmann::json& name : *names) {
    if (!name.is_string()) {
      breaches.push_back(name.dump() + " is not a command name");
      continue;
    }
    const std::string& text = name.get_ref<const std::string&>();
    if (!seen.insert(text).second) breaches.push_back(text + " is listed twice");
    if (!served_names.contains(text)) breaches.push_back(text + " is sent by the window but not served");
  }
  if (!seen.contains("startup_status")) breaches.push_back("the window does not ask for startup_status");
  return breaches;
}

}  // namespace kelvra::desktop
