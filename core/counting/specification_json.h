#pragma once

// The wire form of the counting specification model: parameters, pools and
// their members, size references, the choice tree with its parts and
// inventories, and the conditions of constrained choices. Every tagged
// family is an object with `kind` beside the variant's keys (or an array,
// tag first); every record and every body admits exactly its own keys. The
// form checks shapes only: whether ids resolve and literals are numbers is
// the counting engine's judgement. It stands with the engine so that the
// probability engine, which holds counting models in its specifications,
// measures and writes them without reaching up to the wire.
//
//   Specification: kind (a plain text, no tag), name, parameters, pools, root
//   Parameter {id, name}; Member {id, label}; Part {id, label, choice};
//   Inventory {id, label, multiplicity}
//   Pool: named {id, name, members}, indexed {id, name, size}
//   SizeRef: literal {value: text}, parameter {parameterId}
//   Choice: draw {id, poolId, length, order, repetition, slotLabels (left out
//     when absent; absent or null read as none, [] is kept)},
//     multisetArrangement {id, types}, product {id, parts}, taggedUnion {id,
//     alternatives}, constrained {id, base, predicate}
//   Predicate: occurrences {member (any JSON value), comparison, bound},
//     positionIs {position: u32, member}, all {terms}, any {terms}, not {term}

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/counting/predicate.h"
#include "core/counting/specification.h"
#include "core/json/codec.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core {

const JsonRecord<CountingSpecification>& json_record(JsonType<CountingSpecification>);
const JsonRecord<CountingParameter>& json_record(JsonType<CountingParameter>);
const JsonRecord<Member>& json_record(JsonType<Member>);
const JsonRecord<Part>& json_record(JsonType<Part>);
const JsonRecord<Inventory>& json_record(JsonType<Inventory>);
const JsonTaggedFamily<Pool>& json_tagged(JsonType<Pool>);
const JsonTaggedFamily<SizeRef>& json_tagged(JsonType<SizeRef>);
const JsonTaggedFamily<Choice>& json_tagged(JsonType<Choice>);
const JsonTaggedFamily<Predicate>& json_tagged(JsonType<Predicate>);

// The forms the probability specification shares with this one, whichever
// model holds them: a number given literally or by a parameter ("literal"
// {value}, "parameter" {parameterId}, in that order), and the connectives
// of a condition ("all" {terms}, "any" {terms}, "not" {term}). Every body
// admits exactly its own keys.
inline constexpr std::string_view kJsonTermsKey = "terms";

template <typename Literal, typename Parameter>
std::vector<JsonVariantDecl> json_literal_or_parameter_variants() {
  return {json_variant("literal", "Literal", JsonUnknownKeys::Refuse, {json_field<&Literal::value>("value")}),
          json_variant("parameter", "Parameter", JsonUnknownKeys::Refuse,
                       {json_field<&Parameter::parameter_id>("parameterId")})};
}
template <auto Terms>
JsonVariantDecl json_all_variant() {
  return json_variant("all", "All", JsonUnknownKeys::Refuse, {json_field<Terms>(kJsonTermsKey)});
}
template <auto Terms>
JsonVariantDecl json_any_variant() {
  return json_variant("any", "Any", JsonUnknownKeys::Refuse, {json_field<Terms>(kJsonTermsKey)});
}
template <auto Term>
JsonVariantDecl json_not_variant() {
  return json_variant("not", "Not", JsonUnknownKeys::Refuse, {json_field<Term>("term")});
}

// The value writers answer the generic value in a box and never fail: every
// value of these types has a form.
JsonBox wire_write_counting_specification_value(const CountingSpecification& specification);
JsonBox wire_write_counting_choice_value(const Choice& choice);
JsonBox wire_write_counting_part_value(const Part& part);
// Compact text in declared order, `kind` first in every tagged record; fails
// only for a tree nested deeper than the readers accept.
JsonResult<std::string> wire_write_counting_specification_json(const CountingSpecification& specification);

// From a generic value: a tag must be a variant's name. Bodies nested in a
// tagged record are buffered content, where a tag may also be the variant's
// position.
JsonResult<CountingSpecification> wire_read_counting_specification_value(const nlohmann::json& value);
JsonResult<Choice> wire_read_counting_choice_value(const nlohmann::json& value);
// From the buffered body of an enclosing tagged record.
JsonResult<CountingSpecification> wire_read_counting_specification_content(const JsonNode& content);
JsonResult<Choice> wire_read_counting_choice_content(const JsonNode& content);

// A key or a variant name met on its own is matched by the codec layer's
// matchers (core/json/name_match.h) over the records and families above.

}  // namespace kelvra::core
