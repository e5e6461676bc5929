#pragma once

// The shared pieces of JSON output: one double formatter, one string
// escaper, one printer of generic values, and the words the readers use to
// describe what they found.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json/node.h"

namespace kelvra::core {

// The shortest decimal that reads back to the same double; a whole number
// keeps ".0" (800 → "800.0"); very large and very small magnitudes use an
// exponent ("1e300", "1.5e-7"). NaN and the infinities have no JSON form and
// are written as null.
std::string format_json_double(double value);
// The same text appended to `out`, without allocating beyond `out` itself.
void append_json_double(std::string& out, double value);

// Appends `text` as a JSON string. Invalid UTF-8 never fails: each
// ill-formed sequence is written as U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// The length of what append_json_string appends for `text`, quotes included,
// found without writing it.
std::size_t json_string_size(std::string_view text);

// A generic value as compact JSON with the keys of every object in byte-wise
// sorted order.
std::string print_json_value(const nlohmann::json& value);
// The length of print_json_value(value), found without writing the text,
// for a size check that has no use for the text itself.
std::size_t json_value_text_size(const nlohmann::json& value);
// The same length when it is at most `cap`, else cap + 1: the walk stops
// once the text is known to pass `cap`, for a check of whether it fits.
std::size_t json_value_text_size_up_to(const nlohmann::json& value, std::size_t cap);

// How a reader names a value it could not take: "null", "boolean `true`",
// "integer `-7`", "floating point `2.0`", "string \"abc\"", "sequence", "map".
std::string describe_json_node(const JsonNode& node);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string json_name_list(std::span<const std::string_view> names);

}  // namespace kelvra::core
