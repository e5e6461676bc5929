/*
 * Reads a batch's proposals and the student's choices by single member lookups, so one member of
 * the wrong type falls back alone.
 */
#include "app/json/logic_review_line.h"

#include <nlohmann/json.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::app {

ProposedLogicLine read_proposed_logic_line(const nlohmann::json& proposal, const nlohmann::json& choice) {
  ProposedLogicLine line;
  const std::string* chosen = core::json_text_member(choice, "text");
  const std::string* proposed = core::json_text_member(proposal, "text");
  // Only the type decides, not the length: a chosen "" over a proposed "x=1" gives an empty line.
  if (chosen != nullptr) {
    line.text = *chosen;
  } else if (proposed != nullptr) {
    line.text = *proposed;
  }
  if (const std::string* scope_id = core::json_text_member(proposal, "scopeId")) line.scope_id = *scope_id;
  line.sources = core::json_member_or_null(proposal, "sources");
  return line;
}

std::vector<LogicRowChoice> read_logic_row_choices(const nlohmann::json& choices) {
  std::vector<LogicRowChoice> read;
  if (!choices.is_array()) return read;
  read.reserve(choices.size());
  for (const nlohmann::json& choice : choices) {
    // The row is added before its members are looked at, so a choice that gives nothing still
    // holds its place and row 3 stays choice 3.
    LogicRowChoice& row = read.emplace_back();
    if (const nlohmann::json* text = core::json_member(choice, "text")) row.text = *text;
    if (const std::string* mode = core::json_text_member(choice, "mode")) row.mode = *mode;
  }
  return read;
}

}  // namespace kelvra::app
