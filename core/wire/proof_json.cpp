/*
 * Holds the JSON tables for proofs as they are submitted (parameters, citations, subproofs, lines,
 * blocks, entries, the proof input) and for the results of checking them. The wrappers after the
 * tables pass a type to the generic codec, which finds the table through the json_record or
 * json_tagged overload for that type. A change to a table therefore reaches the writers, the
 * readers and the key matchers together. Tables are built on first use and live as static locals.
 */
#include "core/wire/proof_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::core {

using namespace logic;

const JsonRecord<ProofParameter>& json_record(JsonType<ProofParameter>) {
  static const JsonRecord<ProofParameter> record(
      "Parameter", JsonUnknownKeys::Refuse,
      {json_field<&ProofParameter::id>("id"), json_field<&ProofParameter::display_name>("displayName")});
  return record;
}

// A citation points at its source by id, and the key differs with the tag: id for a premise,
// blockId for an assumption, stepId for a step. As unknown keys are refused,
// {"kind":"step","id":"s1"} does not read as a step.
const JsonTaggedFamily<Citation>& json_tagged(JsonType<Citation>) {
  static const JsonTaggedFamily<Citation> family(
      "Citation",
      {json_variant("premise", "Premise", JsonUnknownKeys::Refuse, {json_field<&citation::Premise::id>("id")}),
       json_variant("assumption", "Assumption", JsonUnknownKeys::Refuse,
                    {json_field<&citation::Assumption::block_id>("blockId")}),
       json_variant("step", "Step", JsonUnknownKeys::Refuse, {json_field<&citation::Step::step_id>("stepId")})});
  return family;
}

const JsonRecord<Subproof>& json_record(JsonType<Subproof>) {
  static const JsonRecord<Subproof> record(
      "Subproof", JsonUnknownKeys::Refuse,
      {json_field<&Subproof::block_id>("blockId"), json_field<&Subproof::conclusion_step_id>("conclusionStepId")});
  return record;
}

// The defaulted mark is set field by field. Without it a missing key is an error, unless the field
// can itself be none, as formula can. A new field added here without the mark may therefore make
// lines stored earlier unreadable.
const JsonRecord<Line>& json_record(JsonType<Line>) {
  static const JsonRecord<Line> record(
      "Line", JsonUnknownKeys::Refuse,
      {json_field<&Line::id>("id"), json_field<&Line::formula>("formula"), json_field<&Line::rule>("rule"),
       json_field<&Line::rule_version>("ruleVersion"), json_field<&Line::citations>("citations", kJsonDefaulted),
       json_field<&Line::subproofs>("subproofs", kJsonDefaulted),
       json_field<&Line::arguments>("arguments", kJsonDefaulted)});
  return record;
}

// Blocks nest through their entries: a block inside another is wrapped in an entry tagged "block".
// The depth of the JSON thus follows the depth of the proof.
const JsonRecord<Block>& json_record(JsonType<Block>) {
  static const JsonRecord<Block> record(
      "Block", JsonUnknownKeys::Refuse,
      {json_field<&Block::id>("id"), json_field<&Block::kind>("kind"), json_field<&Block::assumption>("assumption"),
       json_field<&Block::parameter>("parameter"), json_field<&Block::entries>("entries")});
  return record;
}

// The variant types are written with entry:: because plain Line and Block in this file mean the
// records above. Each variant has one field that holds such a record, so the record keeps its own
// object and its keys do not mix with the tag. This matters for a block, which has a kind key of
// its own.
const JsonTaggedFamily<Entry>& json_tagged(JsonType<Entry>) {
  static const JsonTaggedFamily<Entry> family(
      "Entry", {json_variant("line", "Line", JsonUnknownKeys::Refuse, {json_field<&entry::Line::line>("line")}),
                json_variant("block", "Block", JsonUnknownKeys::Refuse, {json_field<&entry::Block::block>("block")})});
  return family;
}

// The goal and the step said to reach it are separate keys, goal and goalStepId, and both belong
// to the input.
const JsonRecord<ProofInput>& json_record(JsonType<ProofInput>) {
  static const JsonRecord<ProofInput> record(
      "ProofInput", JsonUnknownKeys::Refuse,
      {json_field<&ProofInput::signature>("signature"), json_field<&ProofInput::premises>("premises"),
       json_field<&ProofInput::goal>("goal"), json_field<&ProofInput::root>("root"),
       json_field<&ProofInput::goal_step_id>("goalStepId")});
  return record;
}

// Text output follows this order and ends with blockId; the value form sorts its keys, so there
// blockId comes first.
const JsonRecord<StepCheck>& json_record(JsonType<StepCheck>) {
  static const JsonRecord<StepCheck> record(
      "StepCheck", JsonUnknownKeys::Refuse,
      {json_field<&StepCheck::step_id>("stepId"), json_field<&StepCheck::outcome>("outcome"),
       json_field<&StepCheck::diagnostic>("diagnostic"), json_field<&StepCheck::open_assumptions>("openAssumptions"),
       json_field<&StepCheck::dependencies>("dependencies"), json_field<&StepCheck::block_id>("blockId")});
  return record;
}

// The top-level result, with its own outcome beside the lines. It repeats the key goalStepId from
// the input, so renaming it in one table alone would make the two forms disagree.
const JsonRecord<ProofCheck>& json_record(JsonType<ProofCheck>) {
  static const JsonRecord<ProofCheck> record(
      "ProofCheck", JsonUnknownKeys::Refuse,
      {json_field<&ProofCheck::kind>("kind"), json_field<&ProofCheck::outcome>("outcome"),
       json_field<&ProofCheck::checker_version>("checkerVersion"), json_field<&ProofCheck::goal_step_id>("goalStepId"),
       json_field<&ProofCheck::lines>("lines"), json_field<&ProofCheck::derivation>("derivation"),
       json_field<&ProofCheck::contradictory_premises>("contradictoryPremises")});
  return record;
}

// The value writers return the JSON directly, with no error result for the caller to handle.
nlohmann::json wire_write_proof_parameter_value(const ProofParameter& parameter) { return write_json_value(parameter); }
nlohmann::json wire_write_block_value(const Block& block) { return write_json_value(block); }
nlohmann::json wire_write_entry_value(const Entry& entry) { return write_json_value(entry); }
nlohmann::json wire_write_line_value(const Line& line) { return write_json_value(line); }
nlohmann::json wire_write_citation_value(const Citation& citation) { return write_json_value(citation); }
nlohmann::json wire_write_subproof_value(const Subproof& subproof) { return write_json_value(subproof); }
nlohmann::json wire_write_step_check_value(const StepCheck& check) { return write_json_value(check); }
nlohmann::json wire_write_proof_check_value(const ProofCheck& check) { return write_json_value(check); }
nlohmann::json wire_write_proof_input_value(const ProofInput& input) { return write_json_value(input); }

// Keys keep the declared order here, id before displayName. Printing the value form instead would
// put displayName first, so the two are not interchangeable where the exact text matters.
std::string wire_write_proof_parameter_json(const ProofParameter& parameter) {
  // Two strings never reach the nesting limit.
  return write_json_text(parameter).value();
}

// Reading wrappers exist for entries, citations, blocks and whole inputs. A line or subproof is
// read as part of one of these, and bad input comes back as an error in the result.
JsonResult<Entry> wire_read_entry_value(const nlohmann::json& value) { return read_json_value<Entry>(value); }
JsonResult<Citation> wire_read_citation_value(const nlohmann::json& value) { return read_json_value<Citation>(value); }
JsonResult<Block> wire_read_block_value(const nlohmann::json& value) { return read_json_value<Block>(value); }
JsonResult<ProofInput> wire_read_proof_input_value(const nlohmann::json& value) {
  return read_json_value<ProofInput>(value);
}

// Positions count from zero in the table's order: "assumption" gives 2 for a block, after id and
// kind. Inserting a field earlier in the table shifts the results that callers see.
JsonResult<std::size_t> wire_read_proof_block_field(std::string_view key) {
  return match_json_record_field<Block>(key);
}
// The defaulted fields count too, so "citations" gives 4 and "arguments" 6.
JsonResult<std::size_t> wire_read_line_field(std::string_view key) { return match_json_record_field<Line>(key); }
JsonResult<std::size_t> wire_read_proof_input_field(std::string_view key) {
  return match_json_record_field<ProofInput>(key);
}

}  // namespace kelvra::core
