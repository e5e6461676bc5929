#pragma once

// The wire form of the expression tree: one object per node, tagged by
// `kind` ("rational", "symbol", …, "count") with the node's fields beside
// the tag. Reading checks the form only; what a tree means is the engines'
// concern.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/expr.h"
#include "core/json/codec.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

// An owned child reads and writes as the value it holds. The value writer's
// type is the held value's (a generic value), deduced where it is written,
// so that naming the codec needs no more than the codec's reading half.
template <typename T>
struct JsonCodec<Box<T>> {
  static bool read(const JsonNode& node, JsonReadContext& context, Box<T>& out) {
    return JsonCodec<T>::read(node, context, *out);
  }
  static void write_text(const Box<T>& value, JsonTextWriter& writer) { JsonCodec<T>::write_text(*value, writer); }
  static auto write_value(const Box<T>& value) { return JsonCodec<T>::write_value(*value); }
  static void write_value_into(const Box<T>& value, nlohmann::json& out) {
    json_write_value_into<JsonCodec<T>>(*value, out);
  }
};

const JsonTaggedFamily<Expr>& json_tagged(JsonType<Expr>);

// Never fails.
nlohmann::json wire_write_expr_value(const Expr& tree);
JsonResult<Expr> wire_read_expr_value(const nlohmann::json& value);
// An expression nested in a tagged record's buffered body.
JsonResult<Expr> wire_read_expr_content(const JsonNode& content);
// A tag's variant position (declared order), or the unknown-variant failure.
JsonResult<std::size_t> wire_read_expr_variant(std::string_view name);
// The same for a tag taken as raw bytes: a failure shows ill-formed UTF-8
// replaced by U+FFFD.
JsonResult<std::size_t> wire_read_expr_variant_bytes(std::string_view bytes);
// A tag given as a position (buffered content only): 0 to 18.
JsonResult<std::size_t> wire_read_expr_variant_index(std::uint64_t index);

// Key positions of the `function`/`argument` bodies (call, real) and of the
// `numerator`/`denominator` body (divide). Bodies skip other keys: those
// answer the position one past the last field.
std::size_t wire_read_function_argument_field(std::string_view key);
std::size_t wire_read_wire_rational_field(std::string_view key);

}  // namespace kelvra::core
