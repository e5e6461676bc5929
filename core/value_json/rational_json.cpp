/*
 * Reads and writes exact rationals as an object of two decimal strings. Reading first fills a
 * plain pair of strings, whose record settles the shape, and rational_from_parts then checks the
 * numbers. The text writer emits digits directly while the value writer builds a JSON object; the
 * two must agree on every digit.
 */
#include "core/value_json/rational_json.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "core/json/codec_value.h"
#include "core/value_json/integer_text.h"

namespace kelvra::core {
namespace {

struct WireRationalText {
  std::string numerator;
  std::string denominator;
};

const JsonRecord<WireRationalText>& json_record(JsonType<WireRationalText>) {
  // Refuse turns an unknown key into a failure, unlike the scalar item and relation records.
  static const JsonRecord<WireRationalText> record(
      "WireRational", JsonUnknownKeys::Refuse,
      {json_field<&WireRationalText::numerator>("numerator"),
       json_field<&WireRationalText::denominator>("denominator")});
  return record;
}

}  // namespace

void write_integer_decimal_string(const mpz_class& value, JsonTextWriter& writer) {
  // mpz_get_si below returns a truncated number for a value that does not fit a signed long, so
  // such values take GMP's own text.
  if (mpz_fits_slong_p(value.get_mpz_t()) == 0) return writer.string(value.get_str());
  // With a 64-bit long the longest number is -9223372036854775808, 20 characters; two quotes make
  // 22 of the 26 bytes.
  char text[26];
  text[0] = '"';
  // One byte at the end is held back for the closing quote; to_chars writes no terminator.
  char* end = std::to_chars(text + 1, text + sizeof text - 1, mpz_get_si(value.get_mpz_t())).ptr;
  *end++ = '"';
  writer.raw(std::string_view(text, static_cast<std::size_t>(end - text)));
}

nlohmann::json rational_parts_value(const mpz_class& numerator, const mpz_class& denominator) {
  nlohmann::json out(nlohmann::json::value_t::object);
  out.emplace("denominator", integer_decimal_text(denominator));
  out.emplace("numerator", integer_decimal_text(numerator));
  return out;
}

bool JsonCodec<BoundedRational>::read(const JsonNode& node, JsonReadContext& context, BoundedRational& out) {
  // `out` is assigned only after both steps succeed, so a failed read leaves it as it was.
  WireRationalText text;
  if (!JsonCodec<WireRationalText>::read(node, context, text)) return false;
  auto value = rational_from_parts(text.numerator, text.denominator);
  if (!value) return context.fail(value.error().message, JsonErrorKind::Check);
  out = std::move(*value);
  return true;
}

void JsonCodec<BoundedRational>::write_text(const BoundedRational& value, JsonTextWriter& writer) {
  // A writer in key order puts the denominator first, as the printed value
  // has it.
  static const std::size_t denominator_key_size = json_string_size("denominator");
  static const std::size_t numerator_key_size = json_string_size("numerator");
  // The numerator is written between two conditional denominator writes, exactly one of which
  // runs.
  const bool sorted = writer.sorts_keys();
  writer.open('{');
  if (sorted) {
    writer.key("denominator", denominator_key_size);
    write_integer_decimal_string(value.denominator(), writer);
  }
  writer.key("numerator", numerator_key_size);
  write_integer_decimal_string(value.numerator(), writer);
  if (!sorted) {
    writer.key("denominator", denominator_key_size);
    write_integer_decimal_string(value.denominator(), writer);
  }
  writer.close('}');
}

nlohmann::json JsonCodec<BoundedRational>::write_value(const BoundedRational& value) {
  return rational_parts_value(value.numerator(), value.denominator());
}

void JsonCodec<BoundedRational>::write_value_into(const BoundedRational& value, nlohmann::json& out) {
  out = write_value(value);
}

nlohmann::json wire_write_rational_value(const BoundedRational& value) { return write_json_value(value); }

JsonResult<BoundedRational> wire_read_rational_struct_value(const nlohmann::json& value) {
  return read_json_value<BoundedRational>(value);
}

JsonResult<BoundedRational> wire_read_rational_struct(const JsonNode& content) {
  return read_json_node<BoundedRational>(content, JsonRoad::Content);
}

}  // namespace kelvra::core
