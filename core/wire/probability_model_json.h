#pragma once

// The wire forms of the probability and counting specification models'
// small tagged families: path steps, scalar and size references, event
// expressions and counting predicates. Each is an object with `kind` beside
// the variant's keys (or an array, tag first); a variant body admits its own
// keys and nothing else.

#include <cstddef>
#include <string_view>

#include "core/counting/predicate.h"
#include "core/json/codec.h"
#include "core/probability/event_expr.h"
#include "core/wire/expr_json.h"

namespace kelvra::core {

const JsonTaggedFamily<PathStep>& json_tagged(JsonType<PathStep>);
const JsonTaggedFamily<ScalarRef>& json_tagged(JsonType<ScalarRef>);
const JsonTaggedFamily<SizeRef>& json_tagged(JsonType<SizeRef>);
const JsonTaggedFamily<Predicate>& json_tagged(JsonType<Predicate>);
const JsonTaggedFamily<EventExpr>& json_tagged(JsonType<EventExpr>);

// The one key of an "all" or "any" body: `terms` (position 0), compared
// byte for byte; any other key is the unknown-field failure, naming the key
// with U+FFFD in place of bytes that are not UTF-8.
JsonResult<std::size_t> wire_read_terms_field(std::string_view key);

}  // namespace kelvra::core
