#include "app/document/item_family_ids.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"

namespace kelvra::app {

namespace {

// Items of these families keep their contexts to their domains' own stores.
constexpr std::array<std::string_view, 5> kReviewDomainFamilies = {
    kProbabilityFamilyId, kDataFamilyId, kCountingFamilyId, kIntegerFamilyId, kSequenceFamilyId};

}  // namespace

bool item_has_family_id(const Item& item, std::string_view family_id) {
  if (!item.meaning || !(*item.meaning)->is_object()) return false;
  const auto family = (*item.meaning)->find("family");
  if (family == (*item.meaning)->end() || !family->is_object()) return false;
  const auto id = family->find("id");
  return id != family->end() && id->is_string() && id->get_ref<const std::string&>() == family_id;
}

bool has_scalar_context(const Item& item) {
  if (!item.context_version_id) return false;
  for (const std::string_view family : kReviewDomainFamilies) {
    if (item_has_family_id(item, family)) return false;
  }
  return true;
}

}  // namespace kelvra::app
