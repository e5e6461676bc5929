#pragma once

// The arguments of the logic family's commands, read once at the command's
// edge: the proof or the formula they name, the signature of a new context,
// an argument's typed premises and goal, a review's choices, a proof's edit
// and a rebase's premise mapping. Members a road judges by their JSON are
// kept as given, so each road still refuses them at its own step and in its
// own words. Reading never fails.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/json/item_request.h"
#include "core/json/argument_codecs.h"

namespace kelvra::app {

struct LogicRequest {
  // As given, null when left out: "proofRef", "item", "signature", "goal",
  // the flag "argument" (which counts only as true) and "action".
  nlohmann::json proof_ref;
  nlohmann::json item;
  nlohmann::json signature;
  nlohmann::json goal;
  nlohmann::json argument;
  nlohmann::json action;
  // When given at all, as given: "premises", "choices" (one a row) and
  // "premiseMapping".
  std::optional<nlohmann::json> premises;
  std::optional<nlohmann::json> choices;
  std::optional<nlohmann::json> premise_mapping;
  // "title" when it is text.
  std::optional<std::string> title;
};

const core::JsonRecord<LogicRequest>& json_record(core::JsonType<LogicRequest>);

// The record of `arguments`; arguments that are not an object name nothing.
LogicRequest read_logic_request(const nlohmann::json& arguments);

// One line a logic item is made from: a text, or an object naming a current
// formula by "item" (its "text" in place of the formula's own) or giving its
// "text" and "sources".
struct LogicLine {
  // "item" when given at all, as given.
  std::optional<nlohmann::json> item;
  // The line itself when it is text, else its "text" when that is text.
  std::optional<std::string> text;
  // "sources" when given at all, as given.
  std::optional<nlohmann::json> sources;
};

LogicLine read_logic_line(const nlohmann::json& line);

}  // namespace kelvra::app
