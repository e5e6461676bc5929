#pragma once

// The wire forms of the functions engine: its expression tree (tagged by
// `kind`, named "Expr" in failures like the core tree), the real domains it
// carries with their intervals and periodic exclusions, and the pieces of a
// piecewise function. Every member is always written: an unbounded end as
// null, an empty list as []. Unknown keys are skipped everywhere.

#include "core/functions/function_expr.h"
#include "core/json/codec.h"
#include "core/value_json/expr_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

const JsonTaggedFamily<FunctionExpr>& json_tagged(JsonType<FunctionExpr>);
const JsonRecord<Interval>& json_record(JsonType<Interval>);
const JsonRecord<PeriodicExclusion>& json_record(JsonType<PeriodicExclusion>);
const JsonRecord<RealDomain>& json_record(JsonType<RealDomain>);
const JsonRecord<Piece>& json_record(JsonType<Piece>);

// The value writers answer the generic value in a box.
JsonBox wire_write_function_expr_value(const FunctionExpr& tree);
JsonResult<FunctionExpr> wire_read_function_expr(const nlohmann::json& value);
JsonResult<FunctionExpr> wire_read_function_expr_content(const JsonNode& content);

JsonBox wire_write_real_domain_value(const RealDomain& domain);
JsonBox wire_write_interval_value(const Interval& interval);
JsonResult<RealDomain> wire_read_real_domain_value(const nlohmann::json& value);

}  // namespace kelvra::core
