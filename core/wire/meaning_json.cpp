/*
 * Describes once how a Meaning maps to JSON, as a table of tagged variants and their fields. The
 * generic codec works from that table for writing and reading alike, and the value writer at the
 * end just hands over to it.
 */
#include "core/wire/meaning_json.h"

namespace kelvra::core {

const JsonTaggedFamily<Meaning>& json_tagged(JsonType<Meaning>) {
  using namespace item;
  // A relation that arrives with an extra key such as latex is still read, and the key is dropped.
  constexpr auto kSkip = JsonUnknownKeys::Skip;
  // Built on the first call, then shared by reference. Field order is part of the format: text
  // output follows it, and so do the positions in the array form.
  static const JsonTaggedFamily<Meaning> family(
      "Meaning",
      {
          json_variant("expression", "Expression", kSkip, {json_field<&Expression::value>("value")}),
          json_variant("relation", "Relation", kSkip,
                       {json_field<&Relation::op>("operator"), json_field<&Relation::left>("left"),
                        json_field<&Relation::right>("right")}),
          json_variant("functionDefinition", "FunctionDefinition", kSkip,
                       {json_field<&FunctionDefinition::function>("function"),
                        json_field<&FunctionDefinition::argument>("argument"),
                        json_field<&FunctionDefinition::body>("body")}),
          json_variant("scalarDefinition", "ScalarDefinition", kSkip,
                       {json_field<&ScalarDefinition::symbol>("symbol"),
                        json_field<&ScalarDefinition::value>("value")}),
      });
  return family;
}

nlohmann::json wire_write_meaning_value(const Meaning& meaning) { return write_json_value(meaning); }

}  // namespace kelvra::core
