/*
 * Tells the JSON codec how the expression tree, its domains and its pieces are laid out, and wraps
 * the codec's calls for use by name. The codec finds a layout through the overload chosen by its
 * JsonType argument, so a table lists only its own fields and nested children lead back to the
 * other tables: an expression holds domains and pieces, and these hold expressions again. Each
 * table is a function-local static, built on first use and handed out by reference afterwards. The
 * order of fields in a table is part of the wire format.
 */
#include "core/functions/function_expr_json.h"

#include "core/json/codec.h"

namespace kelvra::core {

// Each entry gives the `kind` tag, the name used in failure messages, and the fields. Field order
// decides three things: the keys' order in written text, the places in the positional form, and
// which missing field is reported first. Reordering `left` and `right` of Divide would turn
// ["divide",a,b] from a/b into b/a.
const JsonTaggedFamily<FunctionExpr>& json_tagged(JsonType<FunctionExpr>) {
  using namespace function_expr;
  // Passed to every variant that has fields. The unit variants take no such argument, yet extra
  // keys beside their `kind` are skipped too.
  constexpr auto kSkip = JsonUnknownKeys::Skip;
  // The entries stand in the order of FunctionExprVariant's alternatives, and the failure for an
  // unknown tag lists them in this order.
  static const JsonTaggedFamily<FunctionExpr> family(
      "Expr",
      {
          json_variant("rational", "Rational", kSkip, {json_field<&Rational::value>("value")}),
          json_variant("approximate", "Approximate", kSkip,
                       {json_field<&Approximate::value>("value"), json_field<&Approximate::precision>("precision")}),
          json_unit_variant("pi", "Pi"),
          json_unit_variant("e", "E"),
          json_variant("symbol", "Symbol", kSkip, {json_field<&Symbol::id>("id")}),
          json_variant("negate", "Negate", kSkip, {json_field<&Negate::value>("value")}),
          json_variant("add", "Add", kSkip, {json_field<&Add::left>("left"), json_field<&Add::right>("right")}),
          json_variant("multiply", "Multiply", kSkip,
                       {json_field<&Multiply::left>("left"), json_field<&Multiply::right>("right")}),
          json_variant("divide", "Divide", kSkip,
                       {json_field<&Divide::left>("left"), json_field<&Divide::right>("right")}),
          json_variant("integerPower", "IntegerPower", kSkip,
                       {json_field<&IntegerPower::base>("base"), json_field<&IntegerPower::exponent>("exponent")}),
          json_variant("positiveRealPower", "PositiveRealPower", kSkip,
                       {json_field<&PositiveRealPower::base>("base"),
                        json_field<&PositiveRealPower::exponent>("exponent")}),
          json_variant("elementaryCall", "ElementaryCall", kSkip,
                       {json_field<&ElementaryCall::function>("function"),
                        json_field<&ElementaryCall::argument>("argument")}),
          json_variant("functionCall", "FunctionCall", kSkip,
                       {json_field<&FunctionCall::function>("function"),
                        json_field<&FunctionCall::argument>("argument")}),
          json_variant("piecewise", "Piecewise", kSkip, {json_field<&Piecewise::cases>("cases")}),
          json_variant("applied", "Applied", kSkip,
                       {json_field<&Applied::binding>("binding"), json_field<&Applied::input>("input"),
                        json_field<&Applied::body>("body"), json_field<&Applied::domain>("domain")}),
          json_variant("restricted", "Restricted", kSkip,
                       {json_field<&Restricted::value>("value"), json_field<&Restricted::input>("input"),
                        json_field<&Restricted::domain>("domain")}),
      });
  return family;
}

// An end left out of an object is unbounded; in the array form all four
// elements are needed, an unbounded end given as null.
const JsonRecord<Interval>& json_record(JsonType<Interval>) {
  // The two flags are required even when an end is null. A closed flag on an unbounded end is kept
  // as given: [null,null,true,false] reads with lower_closed set.
  static const JsonRecord<Interval> record(
      "Interval", JsonUnknownKeys::Skip,
      {json_field<&Interval::lower>("lower"), json_field<&Interval::upper>("upper"),
       json_field<&Interval::lower_closed>("lowerClosed"), json_field<&Interval::upper_closed>("upperClosed")});
  return record;
}

// Both fields are required, and the table places no condition on the period's sign.
const JsonRecord<PeriodicExclusion>& json_record(JsonType<PeriodicExclusion>) {
  static const JsonRecord<PeriodicExclusion> record(
      "PeriodicExclusion", JsonUnknownKeys::Skip,
      {json_field<&PeriodicExclusion::offset>("offset"),
       json_field<&PeriodicExclusion::positive_period>("positivePeriod")});
  return record;
}

// Only the intervals are required; the two lists of exclusions default to
// empty (null is refused, as for any list).
const JsonRecord<RealDomain>& json_record(JsonType<RealDomain>) {
  // An empty list of intervals is valid and denotes no points, unlike the whole line, which is one
  // interval without ends. The defaults also apply by position, so [[]] is a complete domain while
  // [] lacks its intervals.
  static const JsonRecord<RealDomain> record(
      "RealDomain", JsonUnknownKeys::Skip,
      {json_field<&RealDomain::intervals>("intervals"),
       json_field<&RealDomain::excluded_points>("excludedPoints", {JsonPresence::Defaulted}),
       json_field<&RealDomain::periodic_exclusions>("periodicExclusions", {JsonPresence::Defaulted})});
  return record;
}

// `domain` and `value` are read through the tables above, which closes the loop from a piecewise
// expression through its pieces back to expressions.
const JsonRecord<Piece>& json_record(JsonType<Piece>) {
  static const JsonRecord<Piece> record("Piece", JsonUnknownKeys::Skip,
                                        {json_field<&Piece::argument>("argument"),
                                         json_field<&Piece::domain>("domain"), json_field<&Piece::value>("value")});
  return record;
}

JsonBox wire_write_function_expr_value(const FunctionExpr& tree) { return write_json_box(tree); }

JsonResult<FunctionExpr> wire_read_function_expr(const nlohmann::json& value) {
  return read_json_value<FunctionExpr>(value);
}

// Content, unlike a generic value, can still carry a repeated key, and such input is refused as a
// duplicate field.
JsonResult<FunctionExpr> wire_read_function_expr_content(const JsonNode& content) {
  return read_json_node<FunctionExpr>(content, JsonRoad::Content);
}

JsonBox wire_write_real_domain_value(const RealDomain& domain) { return write_json_box(domain); }

JsonBox wire_write_interval_value(const Interval& interval) { return write_json_box(interval); }

JsonResult<RealDomain> wire_read_real_domain_value(const nlohmann::json& value) {
  return read_json_value<RealDomain>(value);
}

}  // namespace kelvra::core
