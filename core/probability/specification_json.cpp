/*
 * Maps the probability specification and the types inside it to and from JSON through descriptions
 * rather than hand-written parsing. A record lists its keys with the member each one fills, and a
 * tagged family lists its variants with their bodies; overloads told apart by their JsonType
 * argument hand these to the codec. The same descriptions serve reading and writing, so a key
 * renamed here changes both directions. The wire_ functions at the end are typed entries into the
 * codec for compact text, generic values and buffered content.
 */
#include "core/probability/specification_json.h"

#include <string>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::core {
namespace {

// Every body of these families admits exactly its own keys.
constexpr auto kProbabilityRefuse = JsonUnknownKeys::Refuse;

// Shared by the two laws that list entries, so their key cannot drift apart.
constexpr std::string_view kProbabilityEntriesKey = "entries";

// The body matchers of the tagged families, by variant position.

}  // namespace

// The family is a function-local static: built once on the first call, even when threads race to
// it, and valid by reference until the program ends. The descriptions below follow the same
// pattern, so none of them depends on the order in which source files initialize their globals.
const JsonTaggedFamily<PathStep>& json_tagged(JsonType<PathStep>) {
  using namespace path_step;
  static const JsonTaggedFamily<PathStep> family(
      "PathStep",
      {
          json_variant("productPart", "ProductPart", kProbabilityRefuse, {json_field<&ProductPart::part_id>("partId")}),
          json_variant("alternative", "Alternative", kProbabilityRefuse,
                       {json_field<&Alternative::alternative_id>("alternativeId")}),
      });
  return family;
}

const JsonTaggedFamily<ScalarRef>& json_tagged(JsonType<ScalarRef>) {
  using namespace scalar_ref;
  // The variants come from a shared helper that is given only the two body types, so their tags
  // and keys are set there and not in this list.
  static const JsonTaggedFamily<ScalarRef> family("ScalarRef",
                                                  json_literal_or_parameter_variants<Literal, Parameter>());
  return family;
}

const JsonTaggedFamily<EventExpr>& json_tagged(JsonType<EventExpr>) {
  using namespace event_expr;
  // The connectives also come from helpers, which take just the member to fill; their keys are not
  // spelled here. Empty and Whole have no body and so take no rule for unknown keys. Ids such as
  // "eventId" are read as they stand, without a check that they name something declared.
  static const JsonTaggedFamily<EventExpr> family(
      "EventExpr",
      {
          json_unit_variant("empty", "Empty"),
          json_unit_variant("whole", "Whole"),
          json_variant("outcomes", "Outcomes", kProbabilityRefuse, {json_field<&Outcomes::keys>("keys")}),
          json_variant("primitive", "Primitive", kProbabilityRefuse,
                       {json_field<&Primitive::path>("path"), json_field<&Primitive::predicate>("predicate")}),
          json_variant("tagIs", "TagIs", kProbabilityRefuse,
                       {json_field<&TagIs::path>("path"), json_field<&TagIs::alternative_id>("alternativeId")}),
          json_variant("ref", "Ref", kProbabilityRefuse, {json_field<&Ref::event_id>("eventId")}),
          json_not_variant<&Not::term>(),
          json_all_variant<&All::terms>(),
          json_any_variant<&Any::terms>(),
          json_variant(
              "valueCompare", "ValueCompare", kProbabilityRefuse,
              {json_field<&ValueCompare::variable_id>("variableId"),
               json_field<&ValueCompare::comparison>("comparison"), json_field<&ValueCompare::value>("value")}),
      });
  return family;
}

const JsonRecord<LawEntry>& json_record(JsonType<LawEntry>) {
  // The first argument is the name a failure shows, not the C++ type: one record serves both law
  // entries and value-table entries, hence the neutral "Entry".
  static const JsonRecord<LawEntry> record(
      "Entry", kProbabilityRefuse,
      {json_field<&LawEntry::outcome>("outcome"), json_field<&LawEntry::input_id>("inputId")});
  return record;
}

const JsonRecord<MemberValue>& json_record(JsonType<MemberValue>) {
  // Like a law entry, it carries the id of an input rather than a number, so reading it says
  // nothing about whether that input exists or is numeric.
  static const JsonRecord<MemberValue> record(
      "MemberValue", kProbabilityRefuse,
      {json_field<&MemberValue::member>("member"), json_field<&MemberValue::input_id>("inputId")});
  return record;
}

const JsonTaggedFamily<VariableExpr>& json_tagged(JsonType<VariableExpr>) {
  using namespace variable_expr;
  // Variants may share key names, as "path" does in two of them; the tag decides which body the
  // keys are matched against.
  static const JsonTaggedFamily<VariableExpr> family(
      "VariableExpr",
      {
          json_variant("valueTable", "ValueTable", kProbabilityRefuse, {json_field<&ValueTable::entries>("entries")}),
          json_variant("indicator", "Indicator", kProbabilityRefuse, {json_field<&Indicator::event_id>("eventId")}),
          json_variant("occurrences", "Occurrences", kProbabilityRefuse,
                       {json_field<&Occurrences::path>("path"), json_field<&Occurrences::member>("member")}),
          json_variant("memberSum", "MemberSum", kProbabilityRefuse,
                       {json_field<&MemberSum::path>("path"), json_field<&MemberSum::values>("values")}),
      });
  return family;
}

const JsonTaggedFamily<Space>& json_tagged(JsonType<Space>) {
  using namespace space;
  // The counting variant nests a complete specification, with its own `kind`, under
  // "specification". Two `kind` keys thus appear at different depths: the outer one is the tag of
  // the space, the inner one a plain field.
  static const JsonTaggedFamily<Space> family(
      "Space", {
                   json_variant("atoms", "Atoms", kProbabilityRefuse, {json_field<&Atoms::outcomes>("outcomes")}),
                   json_variant("counting", "Counting", kProbabilityRefuse,
                                {json_field<&Counting::specification>("specification")}),
               });
  return family;
}

const JsonTaggedFamily<Law>& json_tagged(JsonType<Law>) {
  using namespace law;
  // Listed in the order of the alternatives of Law. Keep the two in step: in buffered content a
  // tag may be a variant's position, so moving a line could change which law a number selects.
  static const JsonTaggedFamily<Law> family(
      "Law", {
                 json_unit_variant("uniform", "Uniform"),
                 json_variant("probabilities", "Probabilities", kProbabilityRefuse,
                              {json_field<&Probabilities::entries>(kProbabilityEntriesKey)}),
                 json_variant("relativeWeights", "RelativeWeights", kProbabilityRefuse,
                              {json_field<&RelativeWeights::entries>(kProbabilityEntriesKey)}),
             });
  return family;
}

const JsonRecord<Event>& json_record(JsonType<Event>) {
  // An event keeps its formula under "expression" while a variable keeps its own under
  // "definition"; with unknown keys refused, swapping the two names fails the read.
  static const JsonRecord<Event> record(
      "Event", kProbabilityRefuse,
      {json_field<&Event::id>("id"), json_field<&Event::name>("name"), json_field<&Event::expression>("expression")});
  return record;
}

const JsonRecord<Variable>& json_record(JsonType<Variable>) {
  static const JsonRecord<Variable> record("Variable", kProbabilityRefuse,
                                           {json_field<&Variable::id>("id"), json_field<&Variable::name>("name"),
                                            json_field<&Variable::definition>("definition")});
  return record;
}

const JsonRecord<ProbabilitySpecification>& json_record(JsonType<ProbabilitySpecification>) {
  using S = ProbabilitySpecification;
  // `kind` is read as ordinary text, so an unexpected kind is not refused at this step. The order
  // of this list is the order of the keys in the compact text. As a counting space holds a record
  // with the same failure name, "Specification" in a message can mean either level.
  static const JsonRecord<S> record(
      "Specification", kProbabilityRefuse,
      {json_field<&S::kind>("kind"), json_field<&S::name>("name"), json_field<&S::experiment>("experiment"),
       json_field<&S::parameters>("parameters"), json_field<&S::space>("space"), json_field<&S::law>("law"),
       json_field<&S::events>("events"), json_field<&S::variables>("variables")});
  return record;
}

// Writes the text straight from the record instead of printing the generic value: nlohmann::json
// sorts object keys by default, which would put "events" ahead of "kind" and lose the declared
// order.
JsonResult<std::string> wire_write_probability_specification_json(const ProbabilitySpecification& specification) {
  return write_json_text(specification);
}

nlohmann::json wire_write_probability_specification_value(const ProbabilitySpecification& specification) {
  return write_json_value(specification);
}
// These writers differ only in the static type of their argument, which picks the description to
// use.
nlohmann::json wire_write_law_value(const Law& law) { return write_json_value(law); }
nlohmann::json wire_write_law_entry_value(const LawEntry& entry) { return write_json_value(entry); }
nlohmann::json wire_write_path_step_value(const PathStep& step) { return write_json_value(step); }
nlohmann::json wire_write_event_expr_value(const EventExpr& event) { return write_json_value(event); }
nlohmann::json wire_write_variable_expr_value(const VariableExpr& variable) { return write_json_value(variable); }
nlohmann::json wire_write_probability_event_value(const Event& event) { return write_json_value(event); }

// Success means the shape is right, nothing more: a law entry for an outcome that is not in the
// space still reads.
JsonResult<ProbabilitySpecification> wire_read_probability_specification_value(const nlohmann::json& value) {
  return read_json_value<ProbabilitySpecification>(value);
}
JsonResult<Space> wire_read_space_value(const nlohmann::json& value) { return read_json_value<Space>(value); }
JsonResult<Law> wire_read_law_value(const nlohmann::json& value) { return read_json_value<Law>(value); }
JsonResult<PathStep> wire_read_path_step_value(const nlohmann::json& value) { return read_json_value<PathStep>(value); }
JsonResult<EventExpr> wire_read_event_expr_value(const nlohmann::json& value) {
  return read_json_value<EventExpr>(value);
}
JsonResult<VariableExpr> wire_read_variable_expr_value(const nlohmann::json& value) {
  return read_json_value<VariableExpr>(value);
}
// The Content road is for a body already buffered by an enclosing tagged record, where a position
// is accepted as a tag. A value arriving on its own belongs with wire_read_event_expr_value, which
// takes names only.
JsonResult<EventExpr> wire_read_event_expr_content(const JsonNode& content) {
  return read_json_node<EventExpr>(content, JsonRoad::Content);
}
// Takes the same road as the event reader above, so a scalar reference inside a buffered body
// follows the same tag rules.
JsonResult<ScalarRef> wire_read_scalar_ref_content(const JsonNode& content) {
  return read_json_node<ScalarRef>(content, JsonRoad::Content);
}


}  // namespace kelvra::core
