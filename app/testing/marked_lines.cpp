#include "app/testing/marked_lines.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json marked_line_gist(const nlohmann::json& line) {
  nlohmann::json gist = nlohmann::json::object();
  for (const auto& [key, value] : line.items()) {
    if (key == "reading" || value.is_null()) continue;
    if ((key == "carried" || key == "returns" || key == "derivative") && value == false) continue;
    if ((value.is_array() || value.is_object()) && value.empty()) continue;
    gist[key] = key == "witness" ? nlohmann::json(true) : value;
  }
  return gist;
}

nlohmann::json marked_lines_gist(const nlohmann::json& answer) {
  nlohmann::json lines = nlohmann::json::array();
  for (const nlohmann::json& line : answer.at("lines")) lines.push_back(marked_line_gist(line));
  return lines;
}

}  // namespace kelvra::app::testing
