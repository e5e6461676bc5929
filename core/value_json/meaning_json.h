#pragma once

// The wire forms of a read scalar item and of a math item's stored meaning,
// both tagged by `kind` with the variant's members beside the tag:
//
//   ScalarItem  expression {value} | relation {operator, left, right}
//               | functionDefinition {function, argument, body} | joined {joiner, relations}
//   Meaning     the first three as above | scalarDefinition {symbol, value}
//   Related     operator, left, right (one element of `relations`, untagged)
//
// Bodies and Related skip keys they do not know.

#include <cstddef>
#include <string_view>

#include "core/expr.h"
#include "core/json/codec.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core {

const JsonRecord<ScalarRelation>& json_record(JsonType<ScalarRelation>);
const JsonTaggedFamily<ScalarItem>& json_tagged(JsonType<ScalarItem>);
const JsonTaggedFamily<Meaning>& json_tagged(JsonType<Meaning>);

// Writers never fail.
nlohmann::json wire_write_meaning_value(const Meaning& meaning);
nlohmann::json wire_write_scalar_item_value(const ScalarItem& item);
nlohmann::json wire_write_related_value(const ScalarRelation& relation);
JsonResult<ScalarItem> wire_read_scalar_item_value(const nlohmann::json& value);
JsonResult<Meaning> wire_read_meaning_value(const nlohmann::json& value);
// A tag's variant position (declared order), or the unknown-variant failure.
JsonResult<std::size_t> wire_read_scalar_item_variant(std::string_view name);

// Key positions shared by the bodies of ScalarItem, Meaning and Related; any
// other key answers the position one past the last field (it is skipped).
std::size_t wire_read_operator_left_right_field(std::string_view key);
std::size_t wire_read_function_argument_body_field(std::string_view key);
std::size_t wire_read_joiner_relations_field(std::string_view key);

}  // namespace kelvra::core
