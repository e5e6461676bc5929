/*
 * Declares how the polynomial analysis maps to JSON and leaves the reading and writing to the
 * generic codec. Each record is a table of keys bound to members, found by overload on JsonType,
 * and MathResult's table draws on those of its nested records. The order of a table is part of the
 * format: it sets the key order of stored text, the places in the sequence form and the positions
 * the field lookup returns. The wire functions at the end only pass their argument to the codec
 * for the right type.
 */
#include "core/wire/math_result_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::core {

// The names stand without their enumerators, so only their order ties them to Domain. Swapping
// them would silently change what stored records mean.
const JsonEnum<Domain>& json_enum(JsonType<Domain>) {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The tables below work the same way.
  static const JsonEnum<Domain> names{"real", "complex"};
  return names;
}

const JsonRecord<Coefficients>& json_record(JsonType<Coefficients>) {
  // The quoted record name appears in failure messages, such as `expected struct MathResult with
  // 14 elements`, so renaming it changes those messages.
  static const JsonRecord<Coefficients> record(
      "Coefficients", JsonUnknownKeys::Skip,
      {json_field<&Coefficients::a>("a"), json_field<&Coefficients::b>("b"),
       json_field<&Coefficients::constant>("constant")});
  return record;
}

const JsonRecord<ApproximateCoefficients>& json_record(JsonType<ApproximateCoefficients>) {
  // Same keys as the exact coefficients, but holding doubles. Writing turns a NaN or infinity into
  // null, while reading refuses a null here.
  static const JsonRecord<ApproximateCoefficients> record(
      "ApproximateCoefficients", JsonUnknownKeys::Skip,
      {json_field<&ApproximateCoefficients::a>("a"), json_field<&ApproximateCoefficients::b>("b"),
       json_field<&ApproximateCoefficients::constant>("constant")});
  return record;
}

const JsonRecord<Root>& json_record(JsonType<Root>) {
  // The order also fixes the array form: `["1",1,0,2]` reads as exact "1", real 1, imaginary 0 and
  // multiplicity 2.
  static const JsonRecord<Root> record(
      "Root", JsonUnknownKeys::Skip,
      {json_field<&Root::exact>("exact"), json_field<&Root::real>("real"),
       json_field<&Root::imaginary>("imaginary"), json_field<&Root::multiplicity>("multiplicity")});
  return record;
}

const JsonRecord<Vertex>& json_record(JsonType<Vertex>) {
  static const JsonRecord<Vertex> record("Vertex", JsonUnknownKeys::Skip,
                                         {json_field<&Vertex::x>("x"), json_field<&Vertex::y>("y")});
  return record;
}

const JsonRecord<Forms>& json_record(JsonType<Forms>) {
  // `completedSquare` and `factored` may be missing on reading and are written as null when
  // absent; `expanded` is required.
  static const JsonRecord<Forms> record(
      "Forms", JsonUnknownKeys::Skip,
      {json_field<&Forms::expanded>("expanded"), json_field<&Forms::completed_square>("completedSquare"),
       json_field<&Forms::factored>("factored")});
  return record;
}

const JsonRecord<IdentityCheck>& json_record(JsonType<IdentityCheck>) {
  static const JsonRecord<IdentityCheck> record(
      "IdentityCheck", JsonUnknownKeys::Skip,
      {json_field<&IdentityCheck::label>("label"), json_field<&IdentityCheck::left>("left"),
       json_field<&IdentityCheck::right>("right"), json_field<&IdentityCheck::verified>("verified")});
  return record;
}

const JsonRecord<MathResult>& json_record(JsonType<MathResult>) {
  // Only `dependsOnC` disappears from the output when absent; the other optional fields are
  // written as null. It still holds the first place in the sequence form. Adding a field means
  // raising kMathResultOtherField, which must equal the number of fields here, or the new last
  // position could not be told from an unknown key.
  static const JsonRecord<MathResult> record(
      "MathResult", JsonUnknownKeys::Skip,
      {json_field<&MathResult::depends_on_c>("dependsOnC", kJsonLeftOutWhenAbsent),
       json_field<&MathResult::fragment>("fragment"), json_field<&MathResult::expression>("expression"),
       json_field<&MathResult::parameter>("parameter"), json_field<&MathResult::domain>("domain"),
       json_field<&MathResult::degree>("degree"), json_field<&MathResult::coefficients>("coefficients"),
       json_field<&MathResult::approximate_coefficients>("approximateCoefficients"),
       json_field<&MathResult::discriminant>("discriminant"), json_field<&MathResult::root_set>("rootSet"),
       json_field<&MathResult::roots>("roots"), json_field<&MathResult::vertex>("vertex"),
       json_field<&MathResult::forms>("forms"), json_field<&MathResult::checks>("checks")});
  return record;
}

nlohmann::json wire_write_math_result_value(const MathResult& result) { return write_json_value(result); }

// Unlike the value form, text output returns a result, so callers have a failure to handle.
JsonResult<std::string> wire_write_math_result_json(const MathResult& result) { return write_json_text(result); }

JsonResult<MathResult> wire_parse_math_result(std::string_view text) { return read_json_text<MathResult>(text); }

// Names must match exactly, including case: `dependsOnC` gives 0, `checks` gives 13, and both
// `Forms` and the empty string give 14.
std::size_t wire_read_math_result_field(std::string_view key) {
  // The record skips unknown keys, so the matcher always answers a position.
  return match_json_record_field<MathResult>(key).value_or(kMathResultOtherField);
}

JsonResult<Domain> wire_read_domain_value(const nlohmann::json& value) { return read_json_value<Domain>(value); }

JsonResult<Domain> wire_read_domain_json(std::string_view text) { return read_json_text<Domain>(text); }

}  // namespace kelvra::core
