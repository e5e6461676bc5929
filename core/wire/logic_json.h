#pragma once

// JSON forms of first-order formulas and signature symbols, and of the
// engine's semantic results. Formulas are tagged by "kind"; every body
// refuses keys it does not know, except "truth" and "falsity", which carry
// none and ignore whatever stands beside the tag. Formulas nested in a body
// are read as buffered content, where a tag may also be given as its
// position. The forms of terms and of interpretations stand with the engine,
// which reads and measures them; formulas and model searches are written
// with them, so this header brings them along.

#include <string_view>

#include "core/json/codec.h"
#include "core/logic/formula.h"
#include "core/logic/interpretation_json.h"
#include "core/logic/results.h"
#include "core/logic/term_json.h"

namespace kelvra::core {

const JsonEnum<logic::Role>& json_enum(JsonType<logic::Role>);
const JsonRecord<logic::Symbol>& json_record(JsonType<logic::Symbol>);
const JsonTaggedFamily<logic::Formula>& json_tagged(JsonType<logic::Formula>);

// Value writers: generic values, keys sorted at every level once printed.
nlohmann::json wire_write_symbol_value(const logic::Symbol& symbol);
nlohmann::json wire_write_symbol_role_value(logic::Role role);
nlohmann::json wire_write_formula_value(const logic::Formula& formula);

JsonResult<logic::Formula> wire_read_formula_value(const nlohmann::json& value);
JsonResult<logic::Formula> wire_read_formula_content(const JsonNode& content);

JsonResult<logic::Role> wire_read_symbol_role_value(const nlohmann::json& value);
JsonResult<logic::Role> wire_read_symbol_role_json(std::string_view text);

// The engine's semantic results, written whole (an absent value as null) and
// read back refusing keys they do not know:
//   ModelEvaluation: kind, premises, goal, countermodel
//   TruthColumn: label, bits
//   TruthTable: kind, atoms, columns, premiseColumns, goalColumn,
//     assignmentCount, satisfyingPremises, countervaluation, outcome
//   ModelSearch: kind, completedSizes, attemptedInterpretations, nodeVisits,
//     incompleteSize, stopReason, model, evaluation
const JsonRecord<logic::ModelEvaluation>& json_record(JsonType<logic::ModelEvaluation>);
const JsonRecord<logic::TruthColumn>& json_record(JsonType<logic::TruthColumn>);
const JsonRecord<logic::TruthTable>& json_record(JsonType<logic::TruthTable>);
const JsonRecord<logic::ModelSearch>& json_record(JsonType<logic::ModelSearch>);

nlohmann::json wire_write_logic_countermodel_value(const logic::ModelEvaluation& evaluation);
nlohmann::json wire_write_truth_column_value(const logic::TruthColumn& column);
nlohmann::json wire_write_truth_table_value(const logic::TruthTable& table);
nlohmann::json wire_write_model_search_value(const logic::ModelSearch& search);

}  // namespace kelvra::core
