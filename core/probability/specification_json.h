#pragma once

// The JSON form of the probability specification and of every record inside
// it: the specification itself {kind, name, experiment, parameters, space,
// law, events, variables}, its spaces ("atoms" {outcomes}, "counting"
// {specification}), laws ("uniform", "probabilities" {entries},
// "relativeWeights" {entries}), events {id, name, expression} and variables
// {id, name, definition}, and the small tagged families they hold: path
// steps, scalar references, event expressions and random variables. Each
// tagged family is an object with `kind` beside the variant's keys (or an
// array, tag first); every record and every body admits exactly its own
// keys, and every key is always written. The counting records they hold
// have their forms in core/counting/specification_json.h, which also gives
// the forms of the scalar references and of the connectives of an event.
//
// The form stands with the engine: the specification check measures a
// specification by the length of its compact text, and the operations read
// events from their arguments and write specifications into their results.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/counting/specification_json.h"
#include "core/json/codec.h"
#include "core/probability/event_expr.h"
#include "core/probability/specification.h"
#include "core/probability/variable_expr.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core {

const JsonTaggedFamily<PathStep>& json_tagged(JsonType<PathStep>);
const JsonTaggedFamily<ScalarRef>& json_tagged(JsonType<ScalarRef>);
const JsonTaggedFamily<EventExpr>& json_tagged(JsonType<EventExpr>);
// A law or value-table entry, "struct Entry": `outcome` (any JSON value) and
// `inputId`; other keys refused.
const JsonRecord<LawEntry>& json_record(JsonType<LawEntry>);
// `member` (any JSON value) and `inputId`; other keys refused.
const JsonRecord<MemberValue>& json_record(JsonType<MemberValue>);
const JsonTaggedFamily<VariableExpr>& json_tagged(JsonType<VariableExpr>);
const JsonTaggedFamily<Space>& json_tagged(JsonType<Space>);
// "uniform" is a unit variant: beside its tag an object's other keys are
// ignored.
const JsonTaggedFamily<Law>& json_tagged(JsonType<Law>);
const JsonRecord<Event>& json_record(JsonType<Event>);
const JsonRecord<Variable>& json_record(JsonType<Variable>);
// Named "Specification" in failures, as the counting specification is.
const JsonRecord<ProbabilitySpecification>& json_record(JsonType<ProbabilitySpecification>);

// The compact text in declared order, `kind` first in every tagged record:
// the form whose length in bytes measures a specification. Fails only for a
// tree nested deeper than the readers accept.
JsonResult<std::string> wire_write_probability_specification_json(const ProbabilitySpecification& specification);

// The value writers never fail: every value of these types has a form.
nlohmann::json wire_write_probability_specification_value(const ProbabilitySpecification& specification);
nlohmann::json wire_write_law_value(const Law& law);
nlohmann::json wire_write_law_entry_value(const LawEntry& entry);
nlohmann::json wire_write_path_step_value(const PathStep& step);
nlohmann::json wire_write_event_expr_value(const EventExpr& event);
nlohmann::json wire_write_variable_expr_value(const VariableExpr& variable);
nlohmann::json wire_write_probability_event_value(const Event& event);

// From a generic value (object or array form): a tag must be a variant's
// name. Records nested in a tagged body are buffered content, where a tag
// may also be the variant's position.
JsonResult<ProbabilitySpecification> wire_read_probability_specification_value(const nlohmann::json& value);
JsonResult<Space> wire_read_space_value(const nlohmann::json& value);
JsonResult<Law> wire_read_law_value(const nlohmann::json& value);
JsonResult<PathStep> wire_read_path_step_value(const nlohmann::json& value);
JsonResult<EventExpr> wire_read_event_expr_value(const nlohmann::json& value);
JsonResult<VariableExpr> wire_read_variable_expr_value(const nlohmann::json& value);
// From the buffered body of an enclosing tagged record.
JsonResult<EventExpr> wire_read_event_expr_content(const JsonNode& content);
JsonResult<ScalarRef> wire_read_scalar_ref_content(const JsonNode& content);

// Name matchers: the position of the name in declared order, or the
// unknown-variant (unknown-field) error listing the accepted names.
// "valueTable" 0, "indicator" 1, "occurrences" 2, "memberSum" 3.
JsonResult<std::size_t> wire_read_variable_expr_variant(std::string_view name);
// "productPart" 0, "alternative" 1.
JsonResult<std::size_t> wire_read_path_step_variant(std::string_view name);
// "literal" 0, "parameter" 1.
JsonResult<std::size_t> wire_read_scalar_ref_variant(std::string_view name);
// "empty" 0, "whole" 1, "outcomes" 2, "primitive" 3, "tagIs" 4, "ref" 5,
// "not" 6, "all" 7, "any" 8, "valueCompare" 9.
JsonResult<std::size_t> wire_read_event_expr_variant(std::string_view name);
// "kind" 0, "name" 1, "experiment" 2, "parameters" 3, "space" 4, "law" 5,
// "events" 6, "variables" 7.
JsonResult<std::size_t> wire_read_probability_specification_field(std::string_view key);
// The one key of a path step's body: `partId`, `alternativeId`.
JsonResult<std::size_t> wire_read_part_id_field(std::string_view key);
JsonResult<std::size_t> wire_read_alternative_id_field(std::string_view key);
// The one key of an "outcomes" event, `keys`.
JsonResult<std::size_t> wire_read_keys_field(std::string_view key);
// "path" 0, "predicate" 1.
JsonResult<std::size_t> wire_read_event_primitive_field(std::string_view key);
// "member" 0, "inputId" 1.
JsonResult<std::size_t> wire_read_member_value_field(std::string_view key);
// "outcome" 0, "inputId" 1.
JsonResult<std::size_t> wire_read_law_entry_field(std::string_view key);

}  // namespace kelvra::core
