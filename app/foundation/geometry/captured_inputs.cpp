/*
 * Turns a request into one record of recorded versions in three stages: it settles the starting
 * item or construction and its group, lists their direct members, then walks references outward
 * until nothing new turns up. The walk holds plain pointers in visiting order, and the records
 * behind them are copied into the answer only after the whole walk has succeeded, so a refusal
 * never yields a partial record. The question entry point puts a membership check in front of the
 * same resolution and a size check behind it.
 */
#include "app/foundation/geometry/captured_inputs.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/exact_inputs/request_inputs.h"
#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/items.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "app/json/connected_json.h"
#include "app/json/geometry_items.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The lookups take their reference inside a request-shaped object, as a
// request would carry it.
Result<const Item*> find_item(const MathDocumentState& input, const ItemRef& reference) {
  return find_document_item(input, item_naming_of(reference));
}

Result<const Construction*> find_construction(const MathDocumentState& input, const ConstructionRef& reference) {
  return find_loaded_construction(input, reference);
}

// The `functionRef` of an item's payload, when it holds one that is not null.
Result<std::optional<ItemRef>> read_payload_function_ref(const Item& item) {
  const nlohmann::json* function_ref = payload_function_ref(item);
  // A missing reference is an ordinary case, so it gives an empty optional and no error; callers
  // have to test both the Result and the optional inside it.
  if (function_ref == nullptr) return std::optional<ItemRef>();
  // Depth is checked before the decode, so JSON nested too deeply is refused without being read as
  // a reference.
  if (auto nesting = require_json_nesting_limit(*function_ref); !nesting) return std::unexpected(nesting.error());
  auto reference = core::read_json_value<ItemRef>(*function_ref);
  // The decoder's own error is replaced by the general one. A bare string such as "g" in place of
  // the object ends here.
  if (!reference) return std::unexpected(invalid_data_error());
  return std::optional<ItemRef>(std::move(*reference));
}

// Overloaded per record kind so that visited() can stay a single template. Identity and version
// must both match, so S@1 and S@2 of one group count as two records and can both be captured.
bool same_version(const Item& record, const ItemRef& reference) {
  return record.item_id == reference.item_id && record.id == reference.version_id;
}
bool same_version(const Construction& record, const ConstructionRef& reference) {
  return record.construction_id == reference.construction_id && record.id == reference.version_id;
}
bool same_version(const Scope& record, const ScopeRef& reference) {
  return record.scope_id == reference.scope_id && record.id == reference.version_id;
}

// A reference may wait on a stack several times; this test at the visit is what ends cycles, for
// instance a group listing a function whose payload names that same group.
template <typename Record, typename Reference>
bool visited(const std::vector<const Record*>& records, const Reference& reference) {
  return std::ranges::any_of(records, [&](const Record* seen) { return same_version(*seen, reference); });
}

template <typename Record>
std::vector<Record> copies_of(const std::vector<const Record*>& records) {
  std::vector<Record> copies;
  copies.reserve(records.size());
  for (const Record* record : records) copies.push_back(*record);
  return copies;
}

// Everything linked to the seeds, drained items first, then constructions,
// then groups; within a stack the reference pushed last is visited first,
// so equal inputs always give the same order.
struct Closure {
  // References still to be visited. Duplicates are allowed here and are dropped only after they
  // are popped.
  std::vector<ItemRef> item_stack;
  std::vector<ConstructionRef> construction_stack;
  std::vector<ScopeRef> group_stack;
  // Records already visited, in visiting order. The pointers are not owned: whatever the lookups
  // returned must stay in place until copies_of has run.
  std::vector<const Item*> items;
  std::vector<const Construction*> constructions;
  std::vector<const Scope*> scopes;
  // Kept unique by id on its own, because several group versions can share one context version.
  std::vector<const Context*> contexts;

  // Pushes what the item refers to, then records it. A measured function f naming g pushes its
  // group, its construction and g; g is popped next because items go first.
  Result<void> visit_item(const MathDocumentState& input, const ItemRef& reference) {
    if (visited(items, reference)) return {};
    auto item = find_item(input, reference);
    if (!item) return std::unexpected(std::move(item.error()));
    // Only scalar-family functions are asked for a group and a measurement. Other items push
    // neither, so a construction's points add no group references of their own.
    if (is_scalar_family_v3(**item)) {
      auto group = read_function_scope_ref(**item);
      if (!group) return std::unexpected(std::move(group.error()));
      group_stack.push_back(std::move(*group));
      auto measurement = read_item_measurement(**item);
      if (!measurement) return std::unexpected(std::move(measurement.error()));
      // Only the construction is pushed. The measured objects are not followed from here; they
      // enter as members of that construction.
      if (*measurement) construction_stack.push_back((*measurement)->construction_ref);
    }
    auto function_ref = read_payload_function_ref(**item);
    if (!function_ref) return std::unexpected(std::move(function_ref.error()));
    if (*function_ref) item_stack.push_back(std::move(**function_ref));
    items.push_back(*item);
    return {};
  }

  // Members are pushed in listed order and popped from the back, so A, B is visited as B, A. The
  // group has to wait until no item or construction is left.
  Result<void> visit_construction(const MathDocumentState& input, const ConstructionRef& reference) {
    if (visited(constructions, reference)) return {};
    auto construction = find_construction(input, reference);
    if (!construction) return std::unexpected(std::move(construction.error()));
    item_stack.insert(item_stack.end(), (*construction)->members.begin(), (*construction)->members.end());
    group_stack.push_back((*construction)->scope_ref);
    constructions.push_back(*construction);
    return {};
  }

  Result<void> visit_group(const MathDocumentState& input, const ScopeRef& reference) {
    if (visited(scopes, reference)) return {};
    auto group = find_referenced_group(input, reference);
    if (!group) return std::unexpected(std::move(group.error()));
    // A group without a context ends the whole walk, even when the group was reached only through
    // a link.
    auto context = find_connected_group_context(input, **group);
    if (!context) return std::unexpected(std::move(context.error()));
    const bool listed = std::ranges::any_of(contexts, [&](const Context* seen) { return seen->id == (*context)->id; });
    if (!listed) contexts.push_back(*context);
    item_stack.insert(item_stack.end(), (*group)->members.begin(), (*group)->members.end());
    scopes.push_back(*group);
    return {};
  }

  // Ends because a record that was already visited pushes nothing. Visiting a group can add items,
  // which then run ahead of the remaining groups.
  Result<void> drain(const MathDocumentState& input, core::ComputationBudget& budget) {
    while (!item_stack.empty() || !construction_stack.empty() || !group_stack.empty()) {
      // Charged for each popped reference, repeats included, and before the pop, so a spent or
      // canceled budget stops the walk ahead of the next lookup.
      if (auto charged = core::check_computation_budget(budget, 1); !charged) {
        return std::unexpected(math_error_to_app_error(charged.error()));
      }
      Result<void> step;
      if (!item_stack.empty()) {
        // Moved into a local because the pop destroys the element and the visit may push onto this
        // same stack; a reference into the vector would dangle.
        const ItemRef reference = std::move(item_stack.back());
        item_stack.pop_back();
        step = visit_item(input, reference);
      } else if (!construction_stack.empty()) {
        const ConstructionRef reference = std::move(construction_stack.back());
        construction_stack.pop_back();
        step = visit_construction(input, reference);
      } else {
        const ScopeRef reference = std::move(group_stack.back());
        group_stack.pop_back();
        step = visit_group(input, reference);
      }
      if (!step) return step;
    }
    return {};
  }
};

}  // namespace

Result<CapturedGeometryInputs> resolve_geometry_target(const MathDocumentState& input,
                                                       const GeometryItemRequest& request,
                                                       core::ComputationBudget& budget) {
  const nlohmann::json& requested_item = json_given_or_null(request.item);
  const Item* item = nullptr;
  const Construction* construction = nullptr;
  ScopeRef group_ref;
  // An item takes precedence: a constructionRef sent along with it is not looked up here and
  // survives only in the echoed request. An explicit null counts as no item.
  if (!requested_item.is_null()) {
    auto found = find_document_item(input, item_naming_of(requested_item));
    if (!found) return std::unexpected(std::move(found.error()));
    item = *found;
    auto measurement = read_item_measurement(*item);
    if (!measurement) return std::unexpected(std::move(measurement.error()));
    // Without a measurement the construction stays null, and the members below then come from the
    // group alone.
    if (*measurement) {
      auto measured = find_construction(input, (*measurement)->construction_ref);
      if (!measured) return std::unexpected(std::move(measured.error()));
      construction = *measured;
    }
    auto group = read_function_scope_ref(*item);
    if (!group) return std::unexpected(std::move(group.error()));
    // The item's own scopeRef decides the group, not the scope of the measured construction.
    group_ref = std::move(*group);
  } else {
    auto named = find_requested_construction(input, request);
    if (!named) return std::unexpected(std::move(named.error()));
    construction = *named;
    group_ref = construction->scope_ref;
  }

  auto group = find_referenced_group(input, group_ref);
  if (!group) return std::unexpected(std::move(group.error()));
  auto context = find_connected_group_context(input, **group);
  if (!context) return std::unexpected(std::move(context.error()));

  // Members as the construction and the group list them: an item in both is
  // listed twice here, once in `items`.
  std::vector<Item> members;
  if (construction != nullptr) {
    for (const ItemRef& member : construction->members) {
      auto found = find_item(input, member);
      if (!found) return std::unexpected(std::move(found.error()));
      members.push_back(**found);
    }
  }
  for (const ItemRef& member : (*group)->members) {
    auto found = find_connected_group_member(input, **group, member);
    if (!found) return std::unexpected(std::move(found.error()));
    members.push_back(**found);
  }

  // Each stack gets at most one seed. The group is pushed even though the construction will push
  // it again; the repeat costs one budget unit and records nothing.
  Closure closure;
  if (item != nullptr) closure.item_stack.push_back(ItemRef{item->item_id, item->id});
  if (construction != nullptr) {
    closure.construction_stack.push_back(ConstructionRef{construction->construction_id, construction->id});
  }
  closure.group_stack.push_back(ScopeRef{(*group)->scope_id, (*group)->id});
  if (auto drained = closure.drain(input, budget); !drained) return std::unexpected(std::move(drained.error()));

  CapturedGeometryInputs captured;
  captured.request = request;
  if (item != nullptr) captured.item = *item;
  if (construction != nullptr) captured.construction = *construction;
  captured.scope = **group;
  captured.context = **context;
  captured.members = std::move(members);
  captured.items = copies_of(closure.items);
  captured.constructions = copies_of(closure.constructions);
  captured.scopes = copies_of(closure.scopes);
  captured.contexts = copies_of(closure.contexts);
  // With no document loaded the id stays unset; that alone does not refuse the capture.
  if (input.document) captured.document_id = input.document->id;
  captured.source_revision_id = input.source_revision_id;
  return captured;
}

Result<nlohmann::json> capture_geometry_question_target(const MathDocumentState& input,
                                                        const GeometryItemRequest& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  // The object is checked against the construction the request names, before any closure work. A
  // null objectRef skips the block.
  if (const nlohmann::json& object = request.object_ref; !object.is_null()) {
    auto construction = find_requested_construction(input, request);
    if (!construction) return std::unexpected(std::move(construction.error()));
    auto reference = core::read_json_value<ItemRef>(object);
    if (!reference) return std::unexpected(invalid_data_error());
    if (!reference_listed(*reference, (*construction)->members)) {
      return std::unexpected(invalid_request_error("Choose an object in this recorded construction."));
    }
  }
  auto captured = resolve_geometry_target(input, request, budget);
  if (!captured) return std::unexpected(std::move(captured.error()));
  // The limit applies to the whole written record, echoed request and revision id included, not
  // just to the items.
  return check_response_size(write_captured_geometry_inputs_value(*captured));
}

}  // namespace kelvra::app
