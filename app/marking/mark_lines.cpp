/*
 * Reads one JSON line object into a WrittenLine, where only the text is required.
 */
#include "app/marking/mark_lines.h"

#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// A member that is absent or gives no boolean counts as false, so it never rejects the line.
bool boolean_member(const nlohmann::json& object, std::string_view key) {
  return core::json_as_boolean(core::json_member_or_null(object, key)).value_or(false);
}

}  // namespace

std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line) {
  const std::string* text = core::json_text_member(line, "text");
  if (text == nullptr) return std::nullopt;
  return WrittenLine{*text, std::nullopt, boolean_member(line, "joined"), boolean_member(line, "drawn")};
}

}  // namespace kelvra::app
