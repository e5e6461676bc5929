#pragma once

// The wire form of an exact number: {"numerator":"-3","denominator":"4"},
// decimal integer strings in lowest terms with the sign on the numerator.
// JSON numbers are never used for exact values, so nothing is rounded.

#include "core/json/codec.h"
#include "core/rational.h"

namespace kelvra::core {

// The strict reading: the record shape first (an object refusing unknown keys,
// or a two-element array), then the numerator's and the denominator's text with
// the bounded-integer checks in that order, then a nonzero denominator.
template <>
struct JsonCodec<BoundedRational> {
  static bool read(const JsonNode& node, JsonReadContext& context, BoundedRational& out);
  static void write_text(const BoundedRational& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const BoundedRational& value);
  static void write_value_into(const BoundedRational& value, nlohmann::json& out);
};

nlohmann::json wire_write_rational_value(const BoundedRational& value);
JsonResult<BoundedRational> wire_read_rational_struct_value(const nlohmann::json& value);
// The strict reading of a rational nested in a tagged body.
JsonResult<BoundedRational> wire_read_rational_struct(const JsonNode& content);

}  // namespace kelvra::core
