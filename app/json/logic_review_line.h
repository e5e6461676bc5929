#pragma once

// A line of a logic batch as its review reads it: the text the student
// chose for the proposal at its place, or else the one proposed, the scope
// it is read in and the sources the proposal cites; and the student's
// choices for the rows of a reviewed argument.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/json_box.h"

namespace kelvra::app {

struct ProposedLogicLine {
  // The choice's `text` when it is a JSON text, else the proposal's, else
  // empty.
  std::string text;
  // The proposal's `scopeId` when it is a text, else "review".
  std::string scope_id = "review";
  // The proposal's `sources` as given, null without.
  core::JsonBox sources;
};

// The line of a batch's `proposal` with the student's `choice` for it.
ProposedLogicLine read_proposed_logic_line(const nlohmann::json& proposal, const nlohmann::json& choice);

// A student's choice for a proposed row of an argument: the `text` that
// stands over the proposal's, and the `mode` the row is made in.
struct LogicRowChoice {
  // As given, whatever its JSON type, when given at all.
  std::optional<core::JsonBox> text;
  // When it is a text (empty included), else "formula".
  std::string mode = "formula";
  friend bool operator==(const LogicRowChoice&, const LogicRowChoice&) = default;
};

// One choice per element of `choices`, in order; none when it is no array.
std::vector<LogicRowChoice> read_logic_row_choices(const nlohmann::json& choices);

}  // namespace kelvra::app
