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

// A key or a variant name met on its own is matched by the codec layer's
// matchers (core/json/name_match.h) over the records and families above.

}  // namespace kelvra::core
