#pragma once

// JSON forms of first-order formulas, terms and signature symbols. Terms and
// formulas are tagged by "kind"; every body refuses keys it does not know,
// except "truth" and "falsity", which carry none and ignore whatever stands
// beside the tag. Formulas and terms nested in a body are read as buffered
// content, where a tag may also be given as its position.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/codec.h"
#include "core/logic/formula.h"
#include "core/logic/interpretation.h"
#include "core/logic/results.h"

namespace kelvra::core {

const JsonEnum<logic::Role>& json_enum(JsonType<logic::Role>);
const JsonRecord<logic::Symbol>& json_record(JsonType<logic::Symbol>);
const JsonTaggedFamily<logic::Term>& json_tagged(JsonType<logic::Term>);
const JsonTaggedFamily<logic::Formula>& json_tagged(JsonType<logic::Formula>);
// A finite interpretation: the five keys "domain", "constants", "variables",
// "predicates", "functions" in this order, all required; any other key is
// refused.
const JsonRecord<Interpretation>& json_record(JsonType<Interpretation>);

// Value writers: generic values, keys sorted at every level once printed.
nlohmann::json wire_write_symbol_value(const logic::Symbol& symbol);
nlohmann::json wire_write_symbol_role_value(logic::Role role);
nlohmann::json wire_write_logic_term_value(const logic::Term& term);
nlohmann::json wire_write_formula_value(const logic::Formula& formula);

JsonResult<logic::Formula> wire_read_formula_value(const nlohmann::json& value);
JsonResult<logic::Formula> wire_read_formula_content(const JsonNode& content);

JsonResult<logic::Term> wire_read_term_value(const nlohmann::json& value);
// The engines' name for the same reading; takes its own copy of the value.
JsonResult<logic::Term> wire_read_logic_term_value(nlohmann::json value);
JsonResult<logic::Term> wire_read_logic_term_content(const JsonNode& content);
// The position of a term kind ("variable" 0 to "apply" 3), or the
// unknown-variant error listing the four names.
JsonResult<std::size_t> wire_read_term_kind(std::string_view name);

JsonResult<logic::Role> wire_read_symbol_role_value(const nlohmann::json& value);
JsonResult<logic::Role> wire_read_symbol_role_json(std::string_view text);

nlohmann::json wire_write_interpretation_value(const Interpretation& interpretation);
JsonResult<Interpretation> wire_read_interpretation_value(const nlohmann::json& value);
// The compact text of an interpretation, keys in declared order and map keys
// byte-wise: {"domain":["a","b"],"constants":{"c":1},"variables":{},...}.
JsonResult<std::string> wire_write_interpretation_json(const Interpretation& interpretation);
// The position of an interpretation key ("domain" 0 to "functions" 4), or the
// unknown-field error listing the five keys.
JsonResult<std::size_t> wire_read_interpretation_field(std::string_view key);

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
