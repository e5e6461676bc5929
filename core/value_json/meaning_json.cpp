/*
 * Describes the wire shapes of scalar items, meanings and relations as tables that the shared
 * codec reads and writes from. The two tagged families take their first three variants from one
 * helper and add a fourth. Each table is a function-local static, built on first use. The key
 * matchers look positions up in these same tables, so the order in which fields and variants are
 * declared decides the numbers they return.
 */
#include "core/value_json/meaning_json.h"

#include <utility>
#include <vector>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::core {
namespace {

// Positions of the ScalarItem variants whose bodies the matchers describe.
constexpr std::size_t kFunctionDefinitionVariant = 2;
// The variant passed in as `fourth` lands at 3, after the three shared ones; reordering the pushes
// below would make the matchers read another body.
constexpr std::size_t kJoinedVariant = 3;

// A read item and a meaning share their first three variants, tags, bodies
// and all; each family adds its own fourth.
std::vector<JsonVariantDecl> shared_item_variants(JsonVariantDecl fourth) {
  using namespace item;
  constexpr auto kSkip = JsonUnknownKeys::Skip;
  std::vector<JsonVariantDecl> variants;
  variants.push_back(json_variant("expression", "Expression", kSkip, {json_field<&Expression::value>("value")}));
  variants.push_back(json_variant("relation", "Relation", kSkip,
                                  {json_field<&Relation::op>("operator"), json_field<&Relation::left>("left"),
                                   json_field<&Relation::right>("right")}));
  variants.push_back(json_variant("functionDefinition", "FunctionDefinition", kSkip,
                                  {json_field<&FunctionDefinition::function>("function"),
                                   json_field<&FunctionDefinition::argument>("argument"),
                                   json_field<&FunctionDefinition::body>("body")}));
  variants.push_back(std::move(fourth));
  return variants;
}

}  // namespace

const JsonRecord<ScalarRelation>& json_record(JsonType<ScalarRelation>) {
  // The quoted name is what shape failures print, as in `expected struct Related`; it need not
  // match the C++ type.
  static const JsonRecord<ScalarRelation> record(
      "Related", JsonUnknownKeys::Skip,
      {json_field<&ScalarRelation::op>("operator"), json_field<&ScalarRelation::left>("left"),
       json_field<&ScalarRelation::right>("right")});
  return record;
}

const JsonTaggedFamily<ScalarItem>& json_tagged(JsonType<ScalarItem>) {
  using namespace item;
  static const JsonTaggedFamily<ScalarItem> family(
      "ScalarItem", shared_item_variants(json_variant(
                        "joined", "Joined", JsonUnknownKeys::Skip,
                        {json_field<&Joined::joiner>("joiner"), json_field<&Joined::relations>("relations")})));
  return family;
}

const JsonTaggedFamily<Meaning>& json_tagged(JsonType<Meaning>) {
  using namespace item;
  static const JsonTaggedFamily<Meaning> family(
      "Meaning", shared_item_variants(json_variant(
                     "scalarDefinition", "ScalarDefinition", JsonUnknownKeys::Skip,
                     {json_field<&ScalarDefinition::symbol>("symbol"), json_field<&ScalarDefinition::value>("value")})));
  return family;
}

nlohmann::json wire_write_meaning_value(const Meaning& meaning) { return write_json_value(meaning); }

nlohmann::json wire_write_scalar_item_value(const ScalarItem& item) { return write_json_value(item); }

nlohmann::json wire_write_related_value(const ScalarRelation& relation) { return write_json_value(relation); }

JsonResult<ScalarItem> wire_read_scalar_item_value(const nlohmann::json& value) {
  return read_json_value<ScalarItem>(value);
}

JsonResult<Meaning> wire_read_meaning_value(const nlohmann::json& value) { return read_json_value<Meaning>(value); }

JsonResult<std::size_t> wire_read_scalar_item_variant(std::string_view name) {
  return match_json_variant<ScalarItem>(name);
}

std::size_t wire_read_operator_left_right_field(std::string_view key) {
  // The number of keys stands for no match, so `op` against operator, left and right gives 3.
  return match_json_record_field<ScalarRelation>(key).value_or(JsonCodec<ScalarRelation>::ops().keys.size());
}

std::size_t wire_read_function_argument_body_field(std::string_view key) {
  // Only ScalarItem's table is consulted. Meaning gets the same body from shared_item_variants, so
  // the positions hold for both.
  const auto& body = JsonCodec<ScalarItem>::ops().variants[kFunctionDefinitionVariant].body;
  return match_json_field(body, key).value_or(body.keys.size());
}

std::size_t wire_read_joiner_relations_field(std::string_view key) {
  // `kind` is the tag and not a member of the body, so it gives 2 here, like an unknown key.
  const auto& body = JsonCodec<ScalarItem>::ops().variants[kJoinedVariant].body;
  return match_json_field(body, key).value_or(body.keys.size());
}

}  // namespace kelvra::core
