#include "app/marking/mark_lines.h"

#include "core/json/member.h"

namespace kelvra::app {

namespace {

bool boolean_member(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json& member = core::json_member_or_null(object, key);
  return member.is_boolean() && member.get<bool>();
}

}  // namespace

std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line) {
  const std::string* text = core::json_text_member(line, "text");
  if (text == nullptr) return std::nullopt;
  return WrittenLine{*text, std::nullopt, boolean_member(line, "joined"), boolean_member(line, "drawn")};
}

}  // namespace kelvra::app
