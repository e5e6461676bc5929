/*
 * Reads a logic command's arguments, and the single lines inside them, into records of optional or
 * raw JSON members. A whole request goes through its record in one step, while a line is first
 * sorted by its JSON type, because it may be a plain text or an object.
 */
#include "app/json/logic_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"

namespace kelvra::app {

namespace {

using core::json_field;
using Given = core::JsonIfReadsCodec<nlohmann::json>;
using Text = core::JsonIfReadsCodec<std::string>;

// The members of a line given as an object.
struct LogicLineMembers {
  std::optional<nlohmann::json> item;
  std::optional<std::string> text;
  std::optional<nlohmann::json> sources;
};

const core::JsonRecord<LogicLineMembers>& json_record(core::JsonType<LogicLineMembers>) {
  // Covers the object form of a line alone; read_logic_line deals with a plain text before this
  // record is used.
  static const core::JsonRecord<LogicLineMembers> record(
      "LogicLine", core::JsonUnknownKeys::Skip,
      {json_field<&LogicLineMembers::item, Given>("item", core::kJsonDefaulted),
       json_field<&LogicLineMembers::text, Text>("text", core::kJsonDefaulted),
       json_field<&LogicLineMembers::sources, Given>("sources", core::kJsonDefaulted)});
  return record;
}

}  // namespace

const core::JsonRecord<LogicRequest>& json_record(core::JsonType<LogicRequest>) {
  // The first six fields are plain JSON and read as null when left out. The next three are
  // optional, so a caller can tell a member left out from one that was given.
  static const core::JsonRecord<LogicRequest> record(
      "LogicRequest", core::JsonUnknownKeys::Skip,
      {json_field<&LogicRequest::proof_ref>("proofRef", core::kJsonDefaulted),
       json_field<&LogicRequest::item>("item", core::kJsonDefaulted),
       json_field<&LogicRequest::signature>("signature", core::kJsonDefaulted),
       json_field<&LogicRequest::goal>("goal", core::kJsonDefaulted),
       json_field<&LogicRequest::argument>("argument", core::kJsonDefaulted),
       json_field<&LogicRequest::action>("action", core::kJsonDefaulted),
       json_field<&LogicRequest::premises, Given>("premises", core::kJsonDefaulted),
       json_field<&LogicRequest::choices, Given>("choices", core::kJsonDefaulted),
       json_field<&LogicRequest::premise_mapping, Given>("premiseMapping", core::kJsonDefaulted),
       json_field<&LogicRequest::title, Text>("title", core::kJsonDefaulted)});
  return record;
}

LogicRequest read_logic_request(const nlohmann::json& arguments) {
  return core::read_json_record_or_empty<LogicRequest>(arguments);
}

LogicLine read_logic_line(const nlohmann::json& line) {
  if (line.is_string()) return LogicLine{std::nullopt, line.get<std::string>(), std::nullopt};
  if (!line.is_object()) return {};
  // Members are judged one by one: {"item": "f1", "text": 5} keeps its item and has no text, since
  // 5 is not a text. Should the record as a whole not read, the line comes back empty, just like a
  // number or a list.
  auto read = core::read_json_value<LogicLineMembers>(line);
  if (!read) return {};
  return LogicLine{std::move(read->item), std::move(read->text), std::move(read->sources)};
}

}  // namespace kelvra::app
