#pragma once

// The wire forms of the probability specification model's small tagged
// families: path steps, scalar references, event expressions and random
// variables. Each is an object with `kind` beside the variant's keys (or an
// array, tag first); a variant body admits its own keys and nothing else.
// The counting records they hold (size references, predicates) have their
// forms in counting_json.h.

#include <cstddef>
#include <string_view>

#include "core/json/codec.h"
#include "core/probability/event_expr.h"
#include "core/probability/variable_expr.h"
#include "core/value_json/expr_json.h"
#include "core/wire/counting_json.h"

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
