/*
 * Maps sequence expressions, definitions and specifications to JSON through static tables that the
 * generic codec reads. Two tagged families list the variants with their fields, and one record
 * lists the specification's keys; the wire functions below hand their argument to the codec, which
 * looks up the table by type. The order within a table carries meaning, since array forms and the
 * matchers' positions follow it.
 */
#include "core/wire/sequences_json.h"

#include <utility>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::core {

const JsonTaggedFamily<SequenceExpr>& json_tagged(JsonType<SequenceExpr>) {
  using namespace sequence_expr;
  constexpr auto kRefuse = JsonUnknownKeys::Refuse;
  // Each table row gives the tag, the name used in failures such as `Expr::Add`, and the fields.
  // Row order is part of the form: buffered content may give the tag as a position, so `[2,"k"]`
  // is a parameter, and a row inserted above it would change that reading.
  static const JsonTaggedFamily<SequenceExpr> family(
      "Expr",
      {
          json_variant("rational", "Rational", kRefuse, {json_field<&Rational::value>("value")}),
          json_variant("index", "Index", kRefuse, {json_field<&Index::id>("id")}),
          json_variant("parameter", "Parameter", kRefuse, {json_field<&Parameter::id>("id")}),
          json_variant("previous", "Previous", kRefuse, {json_field<&Previous::offset>("offset")}),
          json_variant("negate", "Negate", kRefuse, {json_field<&Negate::value>("value")}),
          json_variant("add", "Add", kRefuse, {json_field<&Add::left>("left"), json_field<&Add::right>("right")}),
          json_variant("multiply", "Multiply", kRefuse,
                       {json_field<&Multiply::left>("left"), json_field<&Multiply::right>("right")}),
          json_variant("divide", "Divide", kRefuse,
                       {json_field<&Divide::left>("left"), json_field<&Divide::right>("right")}),
          json_variant("integerPower", "IntegerPower", kRefuse,
                       {json_field<&IntegerPower::base>("base"), json_field<&IntegerPower::exponent>("exponent")}),
      });
  return family;
}

const JsonTaggedFamily<SequenceDefinition>& json_tagged(JsonType<SequenceDefinition>) {
  using namespace sequence_definition;
  constexpr auto kRefuse = JsonUnknownKeys::Refuse;
  // In array form the fields follow the tag in the order listed here, so a recurrence is its tag,
  // then the seeds, then the body.
  static const JsonTaggedFamily<SequenceDefinition> family(
      "Definition",
      {
          json_variant("terms", "Terms", kRefuse, {json_field<&Terms::values>("values")}),
          json_variant("explicit", "Explicit", kRefuse, {json_field<&Explicit::body>("body")}),
          json_variant("recurrence", "Recurrence", kRefuse,
                       {json_field<&Recurrence::seeds>("seeds"), json_field<&Recurrence::body>("body")}),
      });
  return family;
}

const JsonRecord<SequenceSpecification>& json_record(JsonType<SequenceSpecification>) {
  using S = SequenceSpecification;
  // `last` has no omit rule, so its key is written as null when absent, unlike `conversion`.
  static const JsonRecord<S> record(
      "Specification", JsonUnknownKeys::Refuse,
      {json_field<&S::kind>("kind"), json_field<&S::name>("name"), json_field<&S::index>("index"),
       json_field<&S::first>("first"), json_field<&S::last>("last"), json_field<&S::definition>("definition"),
       // Most sequences were never converted from a function: the key is
       // then left out, and an array form may end before it.
       json_field<&S::conversion>("conversion", {JsonPresence::OptionalWithDefault, JsonOmit::WhenAbsent})});
  return record;
}

nlohmann::json wire_write_definition_value(const SequenceDefinition& definition) {
  return write_json_value(definition);
}

nlohmann::json wire_write_sequence_specification_value(const SequenceSpecification& specification) {
  return write_json_value(specification);
}

JsonResult<SequenceDefinition> wire_read_definition_value(const nlohmann::json& value) {
  return read_json_value<SequenceDefinition>(value);
}

JsonResult<SequenceSpecification> wire_read_sequence_specification_value(const nlohmann::json& value) {
  return read_json_value<SequenceSpecification>(value);
}

JsonResult<SequenceExpr> wire_read_sequence_expr_content(const JsonNode& content) {
  // The content road is what lets a nested tag be given as a position.
  return read_json_node<SequenceExpr>(content, JsonRoad::Content);
}

JsonResult<Box<SequenceExpr>> wire_read_boxed_sequence_expr_content(const JsonNode& content) {
  auto read = wire_read_sequence_expr_content(content);
  // The two result types differ, so the failure is moved across by hand; its message stays as the
  // inner read gave it.
  if (!read) return std::unexpected(std::move(read.error()));
  return Box<SequenceExpr>(std::move(*read));
}

JsonResult<std::size_t> wire_read_sequence_specification_field(std::string_view key) {
  // The position comes from the record's own field order, so reordering that table changes the
  // result.
  return match_json_record_field<SequenceSpecification>(key);
}

JsonResult<std::size_t> wire_read_sequence_expr_variant(std::string_view name) {
  return match_json_variant<SequenceExpr>(name);
}

}  // namespace kelvra::core
