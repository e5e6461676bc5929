/*
 * Decides from the family id in an item's meaning whether its context counts as scalar: an item
 * with a context version does, unless its family is one of the five listed.
 */
#include "app/document/item_family_ids.h"

#include <array>
#include <string>

#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// Items of these families keep their contexts to their domains' own stores.
constexpr std::array<std::string_view, 5> kReviewDomainFamilies = {
    kProbabilityFamilyId, kDataFamilyId, kCountingFamilyId, kIntegerFamilyId, kSequenceFamilyId};

}  // namespace

bool item_has_family_id(const Item& item, std::string_view family_id) {
  if (!item.meaning) return false;
  const nlohmann::json* family = item.meaning->family();
  // A missing meaning, family or text id ends as a null pointer here or an early return, so it
  // matches no family.
  const std::string* id = family != nullptr ? core::json_text_member(*family, "id") : nullptr;
  return id != nullptr && *id == family_id;
}

bool has_scalar_context(const Item& item) {
  if (!item.context_version_id) return false;
  for (const std::string_view family : kReviewDomainFamilies) {
    if (item_has_family_id(item, family)) return false;
  }
  return true;
}

}  // namespace kelvra::app
