/*
 * Binds the counting model to JSON through static tables: a record lists its keys, a tagged family
 * lists its variants with their keys, and an entry ties a key to a member pointer. The table
 * functions are told apart by their JsonType argument. The wire functions at the end name a type
 * and an input road and hand the work to the codec templates. Order in the tables is part of the
 * format: text is written in it, array forms are read by it, and a numeric tag in buffered content
 * counts along it.
 */
#include "core/counting/specification_json.h"

#include <string>
#include <utility>

#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/name_match.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

// Every record and body of the model admits exactly its own keys.
constexpr auto kCountingRefuse = JsonUnknownKeys::Refuse;

}  // namespace

// The table is a function-local static: it is built once, on the first call, with thread-safe
// initialisation, and the returned reference outlives the call. `kind` is bound as an ordinary
// string field, so no particular text is demanded of it here.
const JsonRecord<CountingSpecification>& json_record(JsonType<CountingSpecification>) {
  using S = CountingSpecification;
  static const JsonRecord<S> record(
      "Specification", kCountingRefuse,
      {json_field<&S::kind>("kind"), json_field<&S::name>("name"), json_field<&S::parameters>("parameters"),
       json_field<&S::pools>("pools"), json_field<&S::root>("root")});
  return record;
}

const JsonRecord<CountingParameter>& json_record(JsonType<CountingParameter>) {
  static const JsonRecord<CountingParameter> record(
      "Parameter", kCountingRefuse,
      {json_field<&CountingParameter::id>("id"), json_field<&CountingParameter::name>("name")});
  return record;
}

const JsonRecord<Member>& json_record(JsonType<Member>) {
  static const JsonRecord<Member> record("Member", kCountingRefuse,
                                         {json_field<&Member::id>("id"), json_field<&Member::label>("label")});
  return record;
}

// This record closes the recursion of the choice tree: a product or tagged union holds parts, and
// a part holds a choice again.
const JsonRecord<Part>& json_record(JsonType<Part>) {
  static const JsonRecord<Part> record(
      "Part", kCountingRefuse,
      {json_field<&Part::id>("id"), json_field<&Part::label>("label"), json_field<&Part::choice>("choice")});
  return record;
}

const JsonRecord<Inventory>& json_record(JsonType<Inventory>) {
  static const JsonRecord<Inventory> record(
      "Inventory", kCountingRefuse,
      {json_field<&Inventory::id>("id"), json_field<&Inventory::label>("label"),
       json_field<&Inventory::multiplicity>("multiplicity")});
  return record;
}

// `kind` picks the body first, and keys are then checked against that body alone, so `size` is
// refused in a named pool although an indexed one needs it.
const JsonTaggedFamily<Pool>& json_tagged(JsonType<Pool>) {
  using namespace pool;
  static const JsonTaggedFamily<Pool> family(
      "Pool", {
                  json_variant("named", "Named", kCountingRefuse,
                               {json_field<&Named::id>("id"), json_field<&Named::name>("name"),
                                json_field<&Named::members>("members")}),
                  json_variant("indexed", "Indexed", kCountingRefuse,
                               {json_field<&Indexed::id>("id"), json_field<&Indexed::name>("name"),
                                json_field<&Indexed::size>("size")}),
              });
  return family;
}

// Both bodies hold a string, so {"kind":"literal","value":"3"} is read while a bare 3 is refused
// as `value`. The shared helper fixes the order: literal is 0, parameter is 1.
const JsonTaggedFamily<SizeRef>& json_tagged(JsonType<SizeRef>) {
  using namespace size_ref;
  static const JsonTaggedFamily<SizeRef> family("SizeRef",
                                                  json_literal_or_parameter_variants<Literal, Parameter>());
  return family;
}

// Positions count from 0, so draw is 0, taggedUnion 3 and constrained 4. A variant inserted before
// the end would shift the later ones and change what a stored numeric tag means. `slot_labels`
// must stay last in its body, since an array form can drop values from the end but not from the
// middle.
const JsonTaggedFamily<Choice>& json_tagged(JsonType<Choice>) {
  using namespace choice;
  static const JsonTaggedFamily<Choice> family(
      "Choice",
      {
          json_variant("draw", "Draw", kCountingRefuse,
                       {json_field<&Draw::id>("id"), json_field<&Draw::pool_id>("poolId"),
                        json_field<&Draw::length>("length"), json_field<&Draw::order>("order"),
                        json_field<&Draw::repetition>("repetition"),
                        // Most draws name no roles: the key is then left out,
                        // and an array form may end before it.
                        json_field<&Draw::slot_labels>("slotLabels", kJsonLeftOutWhenAbsent)}),
          json_variant("multisetArrangement", "MultisetArrangement", kCountingRefuse,
                       {json_field<&MultisetArrangement::id>("id"),
                        json_field<&MultisetArrangement::types>("types")}),
          json_variant("product", "Product", kCountingRefuse,
                       {json_field<&Product::id>("id"), json_field<&Product::parts>("parts")}),
          json_variant("taggedUnion", "TaggedUnion", kCountingRefuse,
                       {json_field<&TaggedUnion::id>("id"), json_field<&TaggedUnion::alternatives>("alternatives")}),
          json_variant("constrained", "Constrained", kCountingRefuse,
                       {json_field<&Constrained::id>("id"), json_field<&Constrained::base>("base"),
                        json_field<&Constrained::predicate>("predicate")}),
      });
  return family;
}

// The connectives come from the shared helpers and take positions 2, 3 and 4 after the two
// conditions of this model.
const JsonTaggedFamily<Predicate>& json_tagged(JsonType<Predicate>) {
  using namespace predicate;
  static const JsonTaggedFamily<Predicate> family(
      "Predicate",
      {
          json_variant("occurrences", "Occurrences", kCountingRefuse,
                       {json_field<&Occurrences::member>("member"), json_field<&Occurrences::comparison>("comparison"),
                        json_field<&Occurrences::bound>("bound")}),
          json_variant("positionIs", "PositionIs", kCountingRefuse,
                       {json_field<&PositionIs::position>("position"), json_field<&PositionIs::member>("member")}),
          json_all_variant<&All::terms>(),
          json_any_variant<&Any::terms>(),
          json_not_variant<&Not::term>(),
      });
  return family;
}

JsonBox wire_write_counting_specification_value(const CountingSpecification& specification) {
  return write_json_box(specification);
}
JsonBox wire_write_counting_choice_value(const Choice& choice) { return write_json_box(choice); }
JsonBox wire_write_counting_part_value(const Part& part) { return write_json_box(part); }
JsonResult<std::string> wire_write_counting_specification_json(const CountingSpecification& specification) {
  return write_json_text(specification);
}

JsonResult<CountingSpecification> wire_read_counting_specification_value(const nlohmann::json& value) {
  return read_json_value<CountingSpecification>(value);
}
JsonResult<Choice> wire_read_counting_choice_value(const nlohmann::json& value) {
  return read_json_value<Choice>(value);
}

// The Content road is passed explicitly because it admits a numeric tag at the top, as in
// {"kind":3,...} for a tagged union; the value road refuses the same input.
JsonResult<CountingSpecification> wire_read_counting_specification_content(const JsonNode& content) {
  return read_json_node<CountingSpecification>(content, JsonRoad::Content);
}
JsonResult<Choice> wire_read_counting_choice_content(const JsonNode& content) {
  return read_json_node<Choice>(content, JsonRoad::Content);
}



}  // namespace kelvra::core
