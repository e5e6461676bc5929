#pragma once

// JSON forms of the proof kernel's records. Every record refuses keys it does
// not know. Entries and citations are tagged by "kind"; an entry carries its
// line or block under its own key ({"kind":"line","line":{...}}). A line may
// leave out its citations, subproofs and arguments (two empty lists and an
// empty object); an absent or null formula, assumption or parameter is none.
// The block parameter calls itself "Parameter" in failures.
//
//   Parameter: id, displayName
//   Block: id, kind, assumption, parameter, entries
//   Line: id, formula, rule, ruleVersion, citations, subproofs, arguments
//   Subproof: blockId, conclusionStepId
//   StepCheck: stepId, outcome, diagnostic, openAssumptions, dependencies, blockId
//   ProofCheck: kind, outcome, checkerVersion, goalStepId, lines, derivation,
//     contradictoryPremises
//   ProofInput: signature, premises (premise key → formula), goal, root, goalStepId

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/codec.h"
#include "core/logic/proof.h"
#include "core/value_json/math_error_json.h"
#include "core/wire/block_kind_json.h"
#include "core/wire/logic_json.h"

namespace kelvra::core {

const JsonRecord<logic::ProofParameter>& json_record(JsonType<logic::ProofParameter>);
const JsonTaggedFamily<logic::Citation>& json_tagged(JsonType<logic::Citation>);
const JsonRecord<logic::Subproof>& json_record(JsonType<logic::Subproof>);
const JsonRecord<logic::Line>& json_record(JsonType<logic::Line>);
const JsonRecord<logic::Block>& json_record(JsonType<logic::Block>);
const JsonTaggedFamily<logic::Entry>& json_tagged(JsonType<logic::Entry>);
const JsonRecord<logic::ProofInput>& json_record(JsonType<logic::ProofInput>);
const JsonRecord<logic::StepCheck>& json_record(JsonType<logic::StepCheck>);
const JsonRecord<logic::ProofCheck>& json_record(JsonType<logic::ProofCheck>);

// Value writers: generic values, keys sorted at every level once printed.
nlohmann::json wire_write_proof_parameter_value(const logic::ProofParameter& parameter);
nlohmann::json wire_write_block_value(const logic::Block& block);
nlohmann::json wire_write_entry_value(const logic::Entry& entry);
nlohmann::json wire_write_line_value(const logic::Line& line);
nlohmann::json wire_write_citation_value(const logic::Citation& citation);
nlohmann::json wire_write_subproof_value(const logic::Subproof& subproof);
nlohmann::json wire_write_step_check_value(const logic::StepCheck& check);
nlohmann::json wire_write_proof_check_value(const logic::ProofCheck& check);
nlohmann::json wire_write_proof_input_value(const logic::ProofInput& input);

// The compact text {"id":…,"displayName":…} of the stored block writer.
std::string wire_write_proof_parameter_json(const logic::ProofParameter& parameter);

JsonResult<logic::Entry> wire_read_entry_value(const nlohmann::json& value);
JsonResult<logic::Citation> wire_read_citation_value(const nlohmann::json& value);
JsonResult<logic::Block> wire_read_block_value(const nlohmann::json& value);
JsonResult<logic::ProofInput> wire_read_proof_input_value(const nlohmann::json& value);

// Key positions in declared order, or the unknown-field error listing the keys.
JsonResult<std::size_t> wire_read_proof_block_field(std::string_view key);
JsonResult<std::size_t> wire_read_line_field(std::string_view key);
JsonResult<std::size_t> wire_read_proof_input_field(std::string_view key);

}  // namespace kelvra::core
