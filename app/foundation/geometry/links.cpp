/*
 * Brings the references between a document's groups, constructions, objects and functions up to
 * the versions the document lists. Each pass settles the constructions first and the function
 * items second, because functions may be measured from constructions; objects on a function's
 * curve point the other way, so passes repeat until one reports no change. The document is worked
 * on as a local copy, while new versions go into the edit's items and constructions. Lookups use
 * an overlay of the edit on the input, so the copy is written back to the edit after each half for
 * the next overlay to see.
 */
#include "app/foundation/geometry/links.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/items.h"
#include "app/group_links/group_workspace.h"
#include "app/group_links/references.h"
#include "app/json/geometry_items.h"
#include "app/json/geometry_json.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The document's reference for a record, by the record's lasting id alone:
// the first in list order.
template <typename Ref, typename Id>
const Ref* link_reference_for(const std::vector<Ref>& references, Id Ref::*key, const std::string& id) {
  // Matching ignores the version on purpose: the caller holds a possibly outdated version and
  // wants the one the document lists now. Null means that the document does not list the record at
  // all.
  auto found = std::ranges::find(references, id, key);
  return found == references.end() ? nullptr : &*found;
}

bool link_same_meaning(const std::optional<nlohmann::json>& a, const std::optional<nlohmann::json>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || core::json_strictly_equal(*a, *b);
}

// Decides whether a new version is needed. Other fields are not compared, so a future step that
// alters one of them has to be added here or its change is dropped.
bool link_item_changed(const Item& found, const Item& copy) {
  return !link_same_meaning(found.meaning, copy.meaning) || found.context_version_id != copy.context_version_id;
}

Result<const Item*> link_find_item(const MathDocumentState& context, const ItemRef& reference) {
  return find_document_item(context, item_naming_of(reference));
}

Result<const Scope*> link_find_group(const MathDocumentState& context, const ScopeRef& reference) {
  return resolve_connected_group_ref(context, connected_group_naming_of(reference));
}

Result<const Construction*> link_find_construction(const MathDocumentState& context,
                                                   const ConstructionRef& reference) {
  return find_loaded_construction(context, reference);
}

// An object on a function's curve names the function version the document
// lists.
void link_follow_curve_function(Item& member, const Document& document) {
  // A member without a meaning has no curve to follow; it keeps its content.
  if (!member.meaning || !(*member.meaning)->is_object() || !(*member.meaning)->contains("payload")) return;
  nlohmann::json& payload = (*member.meaning)->at("payload");
  const nlohmann::json& constructor = core::json_member_or_null(payload, "constructor");
  const std::string* function = core::json_text_member(constructor, "function");
  if (function == nullptr) return;
  const ItemRef* listed = link_reference_for(document.items, &ItemRef::item_id, *function);
  if (listed == nullptr) return;
  // A functionRef that cannot be read counts as different and is written anew. One that already
  // names the listed version is left alone, so the member's meaning stays equal and no new version
  // arises.
  auto named = core::read_json_value<ItemRef>(core::json_member_or_null(payload, "functionRef"));
  if (!named || *named != *listed) payload["functionRef"] = core::write_json_value(*listed);
}

// One construction of the document, settled against the working document.
// Answers whether it changed.
Result<bool> link_settle_construction(const MathDocumentState& context, DocumentEdit& edit, Document& document,
                                 const ConstructionRef& reference) {
  auto recorded = link_find_construction(context, reference);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  const Construction& before = **recorded;
  Construction settled = before;
  // A group the document does not list leaves the construction's own reference in place, and that
  // version is then looked up below.
  if (const ScopeRef* group_ref =
          link_reference_for(document.connected_scopes, &ScopeRef::scope_id, settled.scope_ref.scope_id)) {
    settled.scope_ref = *group_ref;
  }
  auto group = link_find_group(context, settled.scope_ref);
  if (!group) return std::unexpected(std::move(group.error()));

  // Members that the document no longer lists leave the construction. This must come before the
  // loop below, which dereferences the lookup for each remaining member without a null test.
  std::erase_if(settled.members, [&](const ItemRef& member) {
    return link_reference_for(document.items, &ItemRef::item_id, member.item_id) == nullptr;
  });
  for (ItemRef& member : settled.members) {
    const ItemRef listed = *link_reference_for(document.items, &ItemRef::item_id, member.item_id);
    auto found = link_find_item(context, listed);
    if (!found) return std::unexpected(std::move(found.error()));
    Item copy = **found;
    // Objects take on the context version of their construction's group, so a new group version
    // with another context gives its objects new versions too.
    copy.context_version_id = (*group)->context_version_id;
    link_follow_curve_function(copy, document);
    if (!link_item_changed(**found, copy)) {
      // Even an unchanged item can move the reference: if the construction holds P@1 and the
      // document lists P@2, the member becomes P@2 and the construction counts as changed.
      member = ItemRef{(*found)->item_id, (*found)->id};
      continue;
    }
    record_item_version_change(document.items, edit, **found, std::move(copy));
    // Read back from the list because the id may just have been created in
    // record_item_version_change, which took the copy over.
    member = *link_reference_for(document.items, &ItemRef::item_id, member.item_id);
  }

  // References are compared, not contents. A member rewritten under an id this edit had already
  // made leaves the list equal, so the construction needs no further version.
  if (settled.scope_ref == before.scope_ref && settled.members == before.members) return false;
  const bool made_here =
      std::ranges::any_of(edit.constructions, [&](const Construction& made) { return made.id == settled.id; });
  // A version made by this edit keeps its id and parent when it changes again; a recorded one gets
  // a fresh id with itself as parent. Without this, each pass would create another id, and the
  // records pointing at it would have to follow without end.
  if (!made_here) {
    settled.parent_version_id = before.id;
    settled.id = new_uuid_text();
  }
  replace_or_append_ref(document.constructions, &ConstructionRef::construction_id,
                        ConstructionRef{settled.construction_id, settled.id});
  // Removes the earlier draft by lasting id, so the edit holds at most one version of this
  // construction after the push.
  std::erase_if(edit.constructions,
                [&](const Construction& made) { return made.construction_id == settled.construction_id; });
  edit.constructions.push_back(std::move(settled));
  return true;
}

// A measured construction's new version takes the measured objects' new
// versions with it.
Result<void> link_follow_measured_construction(const MathDocumentState& context, const Document& document,
                                          Measurement& measurement) {
  const ConstructionRef* listed = link_reference_for(document.constructions, &ConstructionRef::construction_id,
                                                     measurement.construction_ref.construction_id);
  // A construction outside the document is no error; the measurement keeps the versions it has.
  if (listed == nullptr) return {};
  auto construction = link_find_construction(context, *listed);
  if (!construction) return std::unexpected(std::move(construction.error()));
  measurement.construction_ref = *listed;
  const auto follow = [&](ItemRef& object) {
    // An object that is no longer a member keeps its old reference, while the construction
    // reference has already moved on.
    if (const ItemRef* member = link_reference_for((*construction)->members, &ItemRef::item_id, object.item_id)) {
      object = *member;
    }
  };
  follow(measurement.object_ref);
  if (measurement.second_object_ref) follow(*measurement.second_object_ref);
  return {};
}

// One function item of the document, settled. Answers whether it changed.
Result<bool> link_settle_function_item(const MathDocumentState& context, DocumentEdit& edit, Document& document,
                                  const ItemRef& reference) {
  auto found = link_find_item(context, reference);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& before = **found;
  // Other kinds of item are left untouched here; objects of a construction are settled along with
  // it.
  if (!is_scalar_family_v3(before)) return false;
  Item copy = before;
  auto scope = read_function_scope_ref(before);
  if (!scope) return std::unexpected(std::move(scope.error()));
  auto measurement = read_item_measurement(before);
  if (!measurement) return std::unexpected(std::move(measurement.error()));

  nlohmann::json& payload = (**copy.meaning)["payload"];
  if (const ScopeRef* listed = link_reference_for(document.connected_scopes, &ScopeRef::scope_id, scope->scope_id)) {
    auto group = link_find_group(context, *listed);
    if (!group) return std::unexpected(std::move(group.error()));
    if (*listed != *scope) payload["scopeRef"] = core::write_json_value(*listed);
    copy.context_version_id = (*group)->context_version_id;
  }
  if (*measurement) {
    // Followed on a copy and compared as a value, so the payload is rewritten when a reference
    // moved and not because the same measurement serialises differently.
    Measurement followed = **measurement;
    if (auto done = link_follow_measured_construction(context, document, followed); !done) {
      return std::unexpected(std::move(done.error()));
    }
    if (!(followed == **measurement)) payload["measurement"] = wire_write_measurement_value(followed);
  }
  if (!link_item_changed(before, copy)) return false;
  record_item_version_change(document.items, edit, before, std::move(copy));
  return true;
}

// Whether settling the function items would find every item the document
// lists and none of them a function item, so that the pass can leave them
// without laying the edit over the state.
bool lists_no_function_item(const MathDocumentState& input, const DocumentEdit& edit, const Document& document) {
  // An item that cannot be found makes the answer false, so the full pass runs and reports the
  // failed lookup. An empty list gives true.
  return std::ranges::all_of(document.items, [&](const ItemRef& reference) {
    const Item* item = find_overlaid_item(input, edit, reference);
    return item != nullptr && !is_scalar_family_v3(*item);
  });
}

}  // namespace

Result<void> settle_geometry_links(const MathDocumentState& input, DocumentEdit& edit,
                                   core::ComputationBudget& budget) {
  if (!edit.document) return {};
  Document document = *edit.document;
  // Example: f becomes f@2 in the function half of pass 1. In pass 2 a recorded point P on the
  // curve of f is pointed at f@2, which makes P@2 and a new version of its construction C, and a
  // function measured from C follows in the same pass. Pass 3 finds nothing to change and ends the
  // loop.
  for (std::size_t pass = 1;; ++pass) {
    bool changed = false;
    // Laying the edit over the input copies the state: a document with no
    // construction (every scalar working) needs one copy a pass, not two.
    if (!document.constructions.empty()) {
      const MathDocumentState context = overlay_proposed_records(input, edit);
      // Iterates over a copy, since settling replaces entries in document.constructions while the
      // loop runs.
      const std::vector<ConstructionRef> constructions = document.constructions;
      for (const ConstructionRef& reference : constructions) {
        auto settled = link_settle_construction(context, edit, document, reference);
        if (!settled) return std::unexpected(std::move(settled.error()));
        changed = changed || *settled;
      }
      edit.document = document;
    }
    // A scalar working lists no function item: nothing there to settle.
    if (!lists_no_function_item(input, edit, document)) {
      // A fresh overlay is needed: the first half may have made construction versions that the
      // measurements are about to follow, and an overlay taken before it would not contain them.
      const MathDocumentState context = overlay_proposed_records(input, edit);
      const std::vector<ItemRef> items = document.items;
      for (const ItemRef& reference : items) {
        auto settled = link_settle_function_item(context, edit, document, reference);
        if (!settled) return std::unexpected(std::move(settled.error()));
        changed = changed || *settled;
      }
      edit.document = document;
    }
    // Charged on the last pass too, by the number of listed items, so an exhausted budget is
    // reported even when everything has settled.
    if (auto charged = core::check_computation_budget(budget, document.items.size()); !charged) {
      return std::unexpected(math_error_to_app_error(charged.error()));
    }
    if (!changed) return {};
    // Tested after a pass that changed something, so one pass beyond the maximum may still run and
    // succeed if it changes nothing.
    if (pass > kLinkSettlingPassesMax) {
      return std::unexpected(
          new_app_error("definition_cycle", "The dependency closure could not settle. Review its connections."));
    }
  }
}

Result<void> review_geometry_item(const MathDocumentState& input, DocumentEdit& edit) {
  // Starts a budget of its own, for callers that have none running.
  core::ComputationBudget budget = core::start_computation_budget();
  return settle_geometry_links(input, edit, budget);
}

void record_item_version_change(std::vector<ItemRef>& document_items, DocumentEdit& edit, const Item& found,
                                Item changed) {
  // Asks whether `changed` still carries the id of a version made in this edit. If so it is
  // overwritten under that id; if not, it becomes a child of `found`. For a recorded f@1, the
  // first change makes f@2 with parent f@1, and a second change stays f@2 with the same parent.
  const bool made_here = std::ranges::any_of(edit.items, [&](const Item& made) { return made.id == changed.id; });
  if (!made_here) {
    changed.parent_version_id = found.id;
    changed.id = new_uuid_text();
  }
  replace_or_append_ref(document_items, &ItemRef::item_id, ItemRef{changed.item_id, changed.id});
  // Runs after the check above, which needs the old entry, and before the push, which would
  // otherwise be erased as well.
  std::erase_if(edit.items, [&](const Item& made) { return made.item_id == changed.item_id; });
  edit.items.push_back(std::move(changed));
}

}  // namespace kelvra::app
