#include "app/foundation/router.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/request_readers.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/geometry.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/geometry_items.h"
#include "core/algebra/scalar_family.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The named item and its meaning's family, looked up once, when a test
// first needs them; a failed lookup gives no family and is never reported
// here.
class WorkingStepTarget {
 public:
  WorkingStepTarget(const std::optional<std::string>& profile, const ItemNaming& item, const MathDocumentState& state)
      : profile_(profile), item_(item), state_(state) {}

  bool profile_is(std::string_view profile) const { return profile_ == profile; }

  bool family_id_is(std::string_view id) const {
    const json* family = item_family();
    const std::string* text = family != nullptr ? core::json_text_member(*family, "id") : nullptr;
    return text != nullptr && *text == id;
  }

  // A function item: its family is exactly {"id": "scalar-v1", "version":
  // 3}, tested strictly (a version of 3.0 or "3" names no family).
  bool is_function_item() const {
    const json* family = item_family();
    return family != nullptr && is_scalar_family_v3_value(*family);
  }

 private:
  const json* item_family() const {
    if (!family_) {
      auto item = find_document_item(state_, item_);
      family_ = item && (*item)->meaning ? (*item)->meaning->family() : nullptr;
    }
    return *family_;
  }

  const std::optional<std::string>& profile_;
  const ItemNaming& item_;
  const MathDocumentState& state_;
  mutable std::optional<const json*> family_;
};

// Whether the item could be one a family follows a scalar change for: an
// integer, sequence, counting or probability item reads its linked inputs
// from a group version and a function item names its group by its version.
// Only an item of no family or of the scalar family below version 3 is
// known to be none of them; any other family is asked.
bool may_follow_groups(const Item& item) {
  if (!item.meaning) return false;
  const json* family = item.meaning->family();
  if (family == nullptr) return false;
  const std::string* id = core::json_text_member(*family, "id");
  if (id == nullptr || *id != core::kScalarFamilyId) return true;
  // Version 3 of the scalar family is a function item's.
  const json* version = core::json_member(*family, "version");
  return version != nullptr && version->is_number_integer() && version->get<std::int64_t>() == 3;
}

bool is_version_named(const Item& item, const ItemRef& entry) {
  return item.id == entry.version_id && item.item_id == entry.item_id;
}

// Whether the item version the entry names is one of `items`, looked for
// first at `cursor` (a document lists the versions in the order a loaded
// state holds them, so the next one is most often where the last one was
// found) and then from the start.
bool holds_entry(const StateItems& items, std::size_t& cursor, const ItemRef& entry) {
  const auto named = [&](const Item& item) { return is_version_named(item, entry); };
  if (cursor < items.size() && named(items[cursor])) {
    ++cursor;
    return true;
  }
  const auto found = std::ranges::find_if(items, named);
  if (found == items.end()) return false;
  cursor = static_cast<std::size_t>(found - items.begin()) + 1;
  return true;
}

// Whether no family's follow-up can move or refuse anything of the change:
// its document lists no construction, every item it lists is found among
// the state's items or the change's own (the follow-ups refuse a listed
// item they cannot find), and none of those items is one a family follows
// (may_follow_groups). Every follow-up then leaves the change as it is, so
// a scalar working's change asks none of them.
bool follows_nothing(const MathDocumentState& state, const MathDocumentChange& change) {
  if (!change.document) return true;
  const Document& document = *change.document;
  if (!document.constructions.empty()) return false;
  if (std::ranges::any_of(state.items, may_follow_groups) || std::ranges::any_of(change.items, may_follow_groups)) {
    return false;
  }
  std::size_t cursor = 0;
  return std::ranges::all_of(document.items, [&](const ItemRef& entry) {
    return holds_entry(state.items, cursor, entry) ||
           std::ranges::any_of(change.items, [&](const Item& item) { return is_version_named(item, entry); });
  });
}

}  // namespace

DocumentFamily working_step_family_of(const std::optional<std::string>& profile, bool names_construction,
                                      const ItemNaming& item, const MathDocumentState& state) {
  const WorkingStepTarget target(profile, item, state);
  if (target.family_id_is(kDataFamilyId)) return DocumentFamily::data;
  if (target.profile_is(kFiniteProbabilityProfileId) || target.family_id_is(kProbabilityFamilyId)) {
    return DocumentFamily::probability;
  }
  if (target.profile_is(kFiniteCountingProfileId) || target.family_id_is(kCountingFamilyId)) {
    return DocumentFamily::counting;
  }
  if (target.profile_is(kIntegerNumberTheoryProfileId) || target.family_id_is(kIntegerFamilyId)) {
    return DocumentFamily::integers;
  }
  if (target.profile_is(kRationalSequencesProfileId) || target.family_id_is(kSequenceFamilyId)) {
    return DocumentFamily::sequences;
  }
  if (target.profile_is(kFunctionsGeometryProfileId) || names_construction || target.is_function_item()) {
    return DocumentFamily::geometry;
  }
  return DocumentFamily::scalar;
}

Result<MathDocumentChange> follow_scalar_change(DocumentFamily family, const MathDocumentState& state,
                                                Result<MathDocumentChange> change) {
  if (!change || family != DocumentFamily::scalar) return change;
  if (follows_nothing(state, *change)) return change;
  for (const FamilyRoute& route : family_routes()) {
    if (route.follow_scalar_change == nullptr) continue;
    if (auto settled = route.follow_scalar_change(state, *change); !settled) {
      return std::unexpected(std::move(settled.error()));
    }
  }
  return change;
}

DocumentFamily math_document_family(std::string_view name, const DocumentCommand& command,
                                    const MathDocumentState& state) {
  if (const DocumentCommandRow* row = find_document_command_row(name); row != nullptr && row->family) {
    return *row->family;
  }
  if (is_logic_document_command(name, command.family ? &*command.family : nullptr)) return DocumentFamily::logic;
  if (name == "append_working_step") {
    return working_step_family_of(command.profile, command.names_construction, read_item_naming(command.payload),
                                  state);
  }
  return DocumentFamily::scalar;
}

Result<MathDocumentChange> route_math_document_command(std::string_view name, const DocumentCommand& command,
                                                       const MathDocumentState& state) {
  // A family without a route is refused here; one whose items draw on no
  // group (logic) has no follow-up below.
  const DocumentFamily family = math_document_family(name, command, state);
  return follow_scalar_change(family, state, apply_family_command(family, name, command, state));
}

Result<MathDocumentChange> route_math_document_command(std::string_view name, const DocumentCommand& command,
                                                       const ItemReviewInput& input) {
  const DocumentFamily family = math_document_family(name, command, input.state);
  return follow_scalar_change(family, input.state, apply_family_review_command(family, name, command, input));
}

}  // namespace kelvra::app
