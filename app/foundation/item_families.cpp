/*
 * Two independent yes-or-no checks on the family that a meaning names; a missing or wrongly shaped
 * value answers no instead of failing.
 */
#include "app/foundation/item_families.h"

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/item_family_ids.h"
#include "app/identity/sequences.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// The order of the tests matters: `*lookup` needs a successful lookup, and `**lookup` a non-null
// pointer.
bool found_item_has_family(const Result<const Item*>& lookup, std::string_view family_id) {
  return lookup && *lookup != nullptr && item_has_family_id(**lookup, family_id);
}

}  // namespace

bool is_sequence_family_item(Result<const Item*> lookup) {
  return found_item_has_family(lookup, kSequenceFamilyId);
}

bool json_family_version_is_two(const nlohmann::json& meaning) {
  const nlohmann::json& version = core::json_member_or_null(core::json_member_or_null(meaning, "family"), "version");
  return core::json_as_signed(version) == 2;
}

}  // namespace kelvra::app
