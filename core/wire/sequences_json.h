#pragma once

// The wire form of sequence definitions. A sequence expression and a
// definition are tagged by `kind`; every body accepts exactly its own keys,
// so a misspelt operand is refused rather than read as a different tree.
// Failures call a sequence expression "Expr", like the scalar tree, and its
// specification "Specification".
//
//   SequenceExpr: rational {value: WireRational}, index {id}, parameter {id},
//     previous {offset: u64}, negate {value}, add / multiply / divide
//     {left, right}, integerPower {base, exponent}
//   Definition: terms {values}, explicit {body}, recurrence {seeds, body}
//   SequenceSpecification: kind, name, index, first, last (null when
//     absent), definition, conversion (left out when absent); unknown keys
//     refused.

#include <cstddef>
#include <string_view>

#include "core/json/codec.h"
#include "core/sequences/sequence_specification.h"
#include "core/value_json/expr_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

const JsonTaggedFamily<SequenceExpr>& json_tagged(JsonType<SequenceExpr>);
const JsonTaggedFamily<SequenceDefinition>& json_tagged(JsonType<SequenceDefinition>);
const JsonRecord<SequenceSpecification>& json_record(JsonType<SequenceSpecification>);

// The value writers never fail: every value of these types has a form.
nlohmann::json wire_write_definition_value(const SequenceDefinition& definition);
nlohmann::json wire_write_sequence_specification_value(const SequenceSpecification& specification);

JsonResult<SequenceDefinition> wire_read_definition_value(const nlohmann::json& value);
JsonResult<SequenceSpecification> wire_read_sequence_specification_value(const nlohmann::json& value);
// A sequence expression nested in a tagged record's buffered body.
JsonResult<SequenceExpr> wire_read_sequence_expr_content(const JsonNode& content);
// The same, moved into a node of its own only once it has read.
JsonResult<Box<SequenceExpr>> wire_read_boxed_sequence_expr_content(const JsonNode& content);

// A specification key's position (0 `kind` … 6 `conversion`), or the
// unknown-field failure listing the seven keys.
JsonResult<std::size_t> wire_read_sequence_specification_field(std::string_view key);
// A tag's variant position (0 "rational" … 8 "integerPower"), or the
// unknown-variant failure.
JsonResult<std::size_t> wire_read_sequence_expr_variant(std::string_view name);

}  // namespace kelvra::core
