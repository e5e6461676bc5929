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
#include "core/probability/variable_expr.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core {

const JsonTaggedFamily<PathStep>& json_tagged(JsonType<PathStep>);
const JsonTaggedFamily<ScalarRef>& json_tagged(JsonType<ScalarRef>);
const JsonTaggedFamily<SizeRef>& json_tagged(JsonType<SizeRef>);
const JsonTaggedFamily<Predicate>& json_tagged(JsonType<Predicate>);
const JsonTaggedFamily<EventExpr>& json_tagged(JsonType<EventExpr>);
// A law or value-table entry, "struct Entry": `outcome` (any JSON value) and
// `inputId`; other keys refused.
const JsonRecord<LawEntry>& json_record(JsonType<LawEntry>);
// `member` (any JSON value) and `inputId`; other keys refused.
const JsonRecord<MemberValue>& json_record(JsonType<MemberValue>);
const JsonTaggedFamily<VariableExpr>& json_tagged(JsonType<VariableExpr>);

// The one key of an "all" or "any" body: `terms` (position 0), compared
// byte for byte; any other key is the unknown-field failure, naming the key
// with U+FFFD in place of bytes that are not UTF-8.
JsonResult<std::size_t> wire_read_terms_field(std::string_view key);

nlohmann::json wire_write_variable_expr_value(const VariableExpr& variable);
JsonResult<VariableExpr> wire_read_variable_expr_value(const nlohmann::json& value);

// Name matchers: the position of the name in declared order, or the
// unknown-variant (unknown-field) error listing the accepted names.
// "valueTable" 0, "indicator" 1, "occurrences" 2, "memberSum" 3.
JsonResult<std::size_t> wire_read_variable_expr_variant(std::string_view name);
// "member" 0, "inputId" 1.
JsonResult<std::size_t> wire_read_member_value_field(std::string_view key);
// "outcome" 0, "inputId" 1.
JsonResult<std::size_t> wire_read_law_entry_field(std::string_view key);

}  // namespace kelvra::core
