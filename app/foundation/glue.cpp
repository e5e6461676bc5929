/*
 * Answers small questions about items, their families and their references for the item commands.
 * The yes-or-no helpers turn missing data into false; read_scope_ref_value reports an error
 * instead.
 */
#include "app/foundation/glue.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/foundation/integers/identity.h"
#include "app/foundation/sequences/identity.h"
#include "app/store/view_common.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The order matters: a failed lookup has no value to read, and a found null must not be
// dereferenced.
bool found_item_has_family(const Result<const Item*>& lookup, std::string_view family_id) {
  return lookup && *lookup != nullptr && item_has_family_id(**lookup, family_id);
}

}  // namespace

ItemRef item_ref_of_version(const Item& item) { return ItemRef{item.item_id, item.id}; }

bool refs_contain(const Item& item, const std::vector<ItemRef>& references) {
  return std::ranges::find(references, item_ref_of_version(item)) != references.end();
}

bool is_sequence_family_item(Result<const Item*> lookup) {
  return found_item_has_family(lookup, kSequenceFamilyId);
}

bool json_family_version_is_two(const nlohmann::json& meaning) {
  // A missing `family` reads as null, and so does the `version` looked up in it.
  const nlohmann::json& version = core::json_member_or_null(core::json_member_or_null(meaning, "family"), "version");
  // The type test is needed because the JSON library compares numbers by value, so 2.0 == 2 would
  // hold.
  return version.is_number_integer() && version == 2;
}

Result<ScopeRef> read_scope_ref_value(const nlohmann::json& value) {
  auto group = core::read_json_value<ScopeRef>(value);
  if (!group) return std::unexpected(invalid_data_error());
  return std::move(*group);
}

}  // namespace kelvra::app
