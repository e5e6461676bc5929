/*
 * Holds the JSON tables for path steps, scalar references, event expressions, random variables and
 * the two entry records beside them. The generic codec reads and writes from these tables, and the
 * functions at the end are thin entry points into it. The name matchers use the same tables, so
 * the declared order decides the positions they return as well as the order of keys in text
 * output. Each table is a function-local static, built on first use and returned by reference.
 */
#include "core/wire/probability_model_json.h"

#include <string>

#include "core/json/name_match.h"

namespace kelvra::core {
namespace {

// Every body of these families admits exactly its own keys.
constexpr auto kRefuse = JsonUnknownKeys::Refuse;

// Shared by the all and any variants, which differ on the wire just in their tag.
constexpr std::string_view kTermsKey = "terms";

}  // namespace

const JsonTaggedFamily<PathStep>& json_tagged(JsonType<PathStep>) {
  using namespace path_step;
  // The tag tells the two steps apart and each names its id differently, so a productPart that
  // carries alternativeId is refused, not taken for an alternative.
  static const JsonTaggedFamily<PathStep> family(
      "PathStep",
      {
          json_variant("productPart", "ProductPart", kRefuse, {json_field<&ProductPart::part_id>("partId")}),
          json_variant("alternative", "Alternative", kRefuse,
                       {json_field<&Alternative::alternative_id>("alternativeId")}),
      });
  return family;
}

const JsonTaggedFamily<ScalarRef>& json_tagged(JsonType<ScalarRef>) {
  using namespace scalar_ref;
  static const JsonTaggedFamily<ScalarRef> family(
      "ScalarRef",
      {
          json_variant("literal", "Literal", kRefuse, {json_field<&Literal::value>("value")}),
          json_variant("parameter", "Parameter", kRefuse, {json_field<&Parameter::parameter_id>("parameterId")}),
      });
  return family;
}

const JsonTaggedFamily<EventExpr>& json_tagged(JsonType<EventExpr>) {
  using namespace event_expr;
  // The first two variants have no members, so the tag is the whole content, as in
  // {"kind":"empty"}. For the others the field order also sets the array form: a tagIs is the tag,
  // then path, then alternativeId.
  static const JsonTaggedFamily<EventExpr> family(
      "EventExpr",
      {
          json_unit_variant("empty", "Empty"),
          json_unit_variant("whole", "Whole"),
          json_variant("outcomes", "Outcomes", kRefuse, {json_field<&Outcomes::keys>("keys")}),
          json_variant("primitive", "Primitive", kRefuse,
                       {json_field<&Primitive::path>("path"), json_field<&Primitive::predicate>("predicate")}),
          json_variant("tagIs", "TagIs", kRefuse,
                       {json_field<&TagIs::path>("path"), json_field<&TagIs::alternative_id>("alternativeId")}),
          json_variant("ref", "Ref", kRefuse, {json_field<&Ref::event_id>("eventId")}),
          json_variant("not", "Not", kRefuse, {json_field<&Not::term>("term")}),
          json_variant("all", "All", kRefuse, {json_field<&All::terms>(kTermsKey)}),
          json_variant("any", "Any", kRefuse, {json_field<&Any::terms>(kTermsKey)}),
          json_variant(
              "valueCompare", "ValueCompare", kRefuse,
              {json_field<&ValueCompare::variable_id>("variableId"),
               json_field<&ValueCompare::comparison>("comparison"), json_field<&ValueCompare::value>("value")}),
      });
  return family;
}

const JsonRecord<LawEntry>& json_record(JsonType<LawEntry>) {
  // The wire name is the shorter Entry, not LawEntry. With outcome declared first, the field
  // matcher below gives 0 for it and 1 for inputId; swapping the two would swap those results.
  static const JsonRecord<LawEntry> record(
      "Entry", kRefuse, {json_field<&LawEntry::outcome>("outcome"), json_field<&LawEntry::input_id>("inputId")});
  return record;
}

const JsonRecord<MemberValue>& json_record(JsonType<MemberValue>) {
  static const JsonRecord<MemberValue> record(
      "MemberValue", kRefuse,
      {json_field<&MemberValue::member>("member"), json_field<&MemberValue::input_id>("inputId")});
  return record;
}

const JsonTaggedFamily<VariableExpr>& json_tagged(JsonType<VariableExpr>) {
  using namespace variable_expr;
  // Callers of the variant matcher get positions in this list. A new variant put before memberSum
  // would move it from 3 to 4, whereas one added at the end leaves the existing positions alone.
  static const JsonTaggedFamily<VariableExpr> family(
      "VariableExpr",
      {
          json_variant("valueTable", "ValueTable", kRefuse, {json_field<&ValueTable::entries>("entries")}),
          json_variant("indicator", "Indicator", kRefuse, {json_field<&Indicator::event_id>("eventId")}),
          json_variant("occurrences", "Occurrences", kRefuse,
                       {json_field<&Occurrences::path>("path"), json_field<&Occurrences::member>("member")}),
          json_variant("memberSum", "MemberSum", kRefuse,
                       {json_field<&MemberSum::path>("path"), json_field<&MemberSum::values>("values")}),
      });
  return family;
}

nlohmann::json wire_write_variable_expr_value(const VariableExpr& variable) { return write_json_value(variable); }
// Failures come back inside the result, for instance when a body holds a key its variant does not
// declare.
JsonResult<VariableExpr> wire_read_variable_expr_value(const nlohmann::json& value) {
  return read_json_value<VariableExpr>(value);
}

// Looks at the name alone, without a body: "occurrences" gives 2, and an unknown name gives an
// error in place of a position.
JsonResult<std::size_t> wire_read_variable_expr_variant(std::string_view name) {
  return match_json_variant<VariableExpr>(name);
}
JsonResult<std::size_t> wire_read_member_value_field(std::string_view key) {
  return match_json_record_field<MemberValue>(key);
}
JsonResult<std::size_t> wire_read_law_entry_field(std::string_view key) {
  return match_json_record_field<LawEntry>(key);
}

}  // namespace kelvra::core
