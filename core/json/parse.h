#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json/json_box.h"
#include "core/json/node.h"

namespace kelvra::core {

// Containers nest at most this deep: 127 levels parse, the 128th is refused
// ("recursion limit exceeded"), so deeply nested input cannot exhaust the
// stack of any reader or writer that walks it.
inline constexpr std::size_t kJsonMaxDepth = 127;

// Whether a parse failed at the nesting limit (rather than on a malformed
// text): a caller that takes a malformed text as absent may still need to
// refuse a text built to nest without end.
bool json_error_is_too_deep(const JsonError& error);

// Parses a whole text into the reading tree. A text that is not well-formed
// still yields the tree read up to the failure, with broken markers where it
// stopped. White space is space, tab, line feed and carriage return only; a
// byte-order mark is not white space and is refused.
JsonDocument parse_json_document(std::string_view text);

// Parses a whole text into a generic value: keys sorted byte-wise, and of a
// key given twice the later value kept.
JsonResult<nlohmann::json> parse_json_value(std::string_view text);
// The same value in a box, for a file that only hands it on.
JsonResult<JsonBox> parse_json_box(std::string_view text);

// Whether a text is well-formed and an object whose member `key` is an
// empty array, read without building any tree: for a reader that needs only
// that one fact of a stored record before deciding to read the record whole.
// Answers false for anything else, a malformed text included.
bool json_text_member_is_empty_array(std::string_view text, std::string_view key);

// The reading tree of a generic value (members in its sorted key order).
JsonNode json_node_from_value(const nlohmann::json& value);

// The generic value of a reading tree; of a repeated key the later value is
// kept. A broken tree gives the document's syntax error.
JsonResult<nlohmann::json> json_value_from_node(const JsonNode& node, const JsonError* syntax_error);

}  // namespace kelvra::core
