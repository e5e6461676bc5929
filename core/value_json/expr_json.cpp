/*
 * Ties each node type of the expression tree to its `kind` tag and field keys in one table, and
 * puts thin entry points over the generic codec for reading, writing and looking up tags and keys.
 * Order in the table carries meaning: a tag's place is the position the variant lookups answer,
 * and two places are repeated as constants for the key lookups. Failures are returned as the error
 * half of a result, except in the key lookups, which answer a position for every key.
 */
#include "core/value_json/expr_json.h"

#include <string>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

// Positions of the variants whose bodies other families share, in the
// declared order of the tags.
constexpr std::size_t kDivideVariant = 5;
// Counted from zero in the table below, where divide is 5, integerPower 6 and call 7. A variant
// inserted before one of them moves it, and its constant has to move too, or the key lookup would
// search another body.
constexpr std::size_t kCallVariant = 7;
// The body has two fields, at 0 and 1, so 2 is free to stand for every other key; a third field
// would collide with it.
constexpr std::size_t kFunctionArgumentOther = 2;
constexpr std::size_t kWireRationalOther = 2;

}  // namespace

// Bodies skip unknown keys: a stored node may carry extras such as its LaTeX.
const JsonTaggedFamily<Expr>& json_tagged(JsonType<Expr>) {
  using namespace expr;
  constexpr auto kSkip = JsonUnknownKeys::Skip;
  // Built once, on the first call, and shared by reference afterwards. The order of the fields
  // matters as much as that of the variants: the text writer follows it, and the array form has no
  // keys and relies on it alone, so a reordering changes how stored arrays read.
  static const JsonTaggedFamily<Expr> family(
      "Expr",
      {
          json_variant("rational", "Rational", kSkip, {json_field<&Rational::value>("value")}),
          json_variant("symbol", "Symbol", kSkip, {json_field<&Symbol::id>("id")}),
          json_variant("negate", "Negate", kSkip, {json_field<&Negate::value>("value")}),
          json_variant("add", "Add", kSkip, {json_field<&Add::terms>("terms")}),
          json_variant("multiply", "Multiply", kSkip, {json_field<&Multiply::factors>("factors")}),
          json_variant("divide", "Divide", kSkip,
                       {json_field<&Divide::numerator>("numerator"), json_field<&Divide::denominator>("denominator")}),
          json_variant("integerPower", "IntegerPower", kSkip,
                       {json_field<&IntegerPower::base>("base"), json_field<&IntegerPower::exponent>("exponent")}),
          json_variant("call", "Call", kSkip,
                       {json_field<&Call::function>("function"), json_field<&Call::argument>("argument")}),
          json_variant("root", "Root", kSkip, {json_field<&expr::Root::radicand>("radicand")}),
          json_variant("common", "Common", kSkip,
                       {json_field<&Common::greatest>("greatest"), json_field<&Common::of>("of")}),
          json_variant("absolute", "Absolute", kSkip, {json_field<&Absolute::value>("value")}),
          json_variant("trig", "Trig", kSkip,
                       {json_field<&Trig::function>("function"), json_field<&Trig::angle>("angle")}),
          json_variant("constant", "Constant", kSkip, {json_field<&Constant::name>("name")}),
          json_variant("real", "Real", kSkip,
                       {json_field<&Real::function>("function"), json_field<&Real::argument>("argument")}),
          // Without a point the derivative has no `at` at all, and its array
          // form may end after `order`.
          json_variant("derivative", "Derivative", kSkip,
                       {json_field<&Derivative::of>("of"), json_field<&Derivative::by>("by"),
                        json_field<&Derivative::order>("order"),
                        json_field<&Derivative::at>("at", {JsonPresence::OptionalWithDefault, JsonOmit::WhenAbsent})}),
          json_variant("power", "Power", kSkip,
                       {json_field<&Power::base>("base"), json_field<&Power::exponent>("exponent")}),
          json_variant("nthRoot", "NthRoot", kSkip,
                       {json_field<&NthRoot::index>("index"), json_field<&NthRoot::radicand>("radicand")}),
          json_variant("factorial", "Factorial", kSkip, {json_field<&Factorial::value>("value")}),
          json_variant("count", "Count", kSkip,
                       {json_field<&Count::which>("which"), json_field<&Count::n>("n"), json_field<&Count::k>("k")}),
      });
  return family;
}

// Object keys of the generic value come out sorted by name, not in the table's order.
nlohmann::json wire_write_expr_value(const Expr& tree) { return write_json_value(tree); }

JsonResult<Expr> wire_read_expr_value(const nlohmann::json& value) { return read_json_value<Expr>(value); }

// Buffered content still shows a key that was written twice, so a repeated field fails here,
// whereas a generic value holds one entry per key.
JsonResult<Expr> wire_read_expr_content(const JsonNode& content) {
  return read_json_node<Expr>(content, JsonRoad::Content);
}

// The match is exact and case-sensitive: `count` is found, `Count` is not.
JsonResult<std::size_t> wire_read_expr_variant(std::string_view name) { return match_json_variant<Expr>(name); }

JsonResult<std::size_t> wire_read_expr_variant_bytes(std::string_view bytes) {
  auto index = match_json_variant<Expr>(bytes);
  if (index) return index;
  // Reached only after a failure, for the sake of its message. Well-formed bytes fail again
  // unchanged, and ill-formed ones gain U+FFFD, which no tag contains, so this second lookup
  // cannot turn a miss into a match.
  return match_json_variant<Expr>(utf8_lossy(bytes));
}

JsonResult<std::size_t> wire_read_expr_variant_index(std::uint64_t index) {
  const std::size_t count = JsonCodec<Expr>::ops().variants.size();
  // Compared at 64 bits before the cast, so a huge index cannot wrap round into the range.
  if (index < count) return static_cast<std::size_t>(index);
  return std::unexpected(JsonError{JsonErrorKind::Data, "invalid value: integer `" + std::to_string(index) +
                                                            "`, expected variant index 0 <= i < " +
                                                            std::to_string(count)});
}

std::size_t wire_read_function_argument_field(std::string_view key) {
  // The real variant declares the same two keys in the same order, so the positions found in call
  // hold for both.
  return match_json_variant_field<Expr>(kCallVariant, key).value_or(kFunctionArgumentOther);
}

std::size_t wire_read_wire_rational_field(std::string_view key) {
  // Positions follow the divide entry, numerator then denominator; swapping its fields would swap
  // these answers.
  return match_json_variant_field<Expr>(kDivideVariant, key).value_or(kWireRationalOther);
}

}  // namespace kelvra::core
