/*
 * Stores, loads and refreshes the versions of connected algebra groups (Scope) and of the equation
 * systems over them (System). A change adds a new version with a fresh id and the old id as its
 * parent, and the document's references are then pointed at it. Loading follows references from a
 * system to its group, and from the group to its context and members, checking identities on the
 * way and gathering the records in a MathDocumentState. Questions read the same chain straight
 * from the store, without such a state. Writes go context first, then group, then systems, so that
 * a version names records already saved.
 */
#include "app/store/domains/connected.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/json/command_arguments.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/item_review_store.h"
#include "app/store/math_document_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_states.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kScopeTable = "algebra_scope_versions";
constexpr std::string_view kSystemTable = "algebra_system_versions";

// `write` turns the record into its wire text, and a failure there is invalid_data. The row is
// keyed by record.id, the id of this one version, so saving again under the same id is refused by
// the primary key. The size limit is applied by the insert.
template <typename Record, typename Write>
Result<void> save_version(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                          const Record& record, Write write) {
  auto text = write(record);
  if (!text) return std::unexpected(invalid_data_error());
  return store_insert_connected_record_text(connection, table, notebook_id, record.id, *text);
}

// Items are matched by version id, so two versions of one item can stand side by side in the
// state.
bool has_item(const MathDocumentState& state, const std::string& version_id) {
  return std::ranges::any_of(state.items, [&](const Item& item) { return item.id == version_id; });
}

// The pointer leads into `references` and is valid only while that vector is neither resized nor
// destroyed. It is null when the item is not listed.
const ItemRef* find_by_item_id(const std::vector<ItemRef>& references, const std::string& item_id) {
  const auto found = std::ranges::find(references, item_id, &ItemRef::item_id);
  return found == references.end() ? nullptr : &*found;
}

// A context version kept with its group: bounded as the group's own records
// are, since it travels with them.
Result<void> save_group_context(StoreConnection& connection, std::string_view notebook_id, const Context& context) {
  auto text = wire_write_context_json(context);
  if (!text) return std::unexpected(invalid_data_error());
  // The limit is checked here because the plain insert used for math_contexts has none.
  if (text->size() > kRecordMaxBytes) {
    return std::unexpected(new_app_error("result_limit", "The algebra record exceeds 256 KiB."));
  }
  return store_insert_record_text(connection, "math_contexts", notebook_id, context.id, *text);
}

// The new versions of the systems over `old_version` of a group, now over
// `group`; systems of other groups stay as they are.
Result<void> refresh_group_systems(StoreConnection& connection, std::string_view notebook_id, Document& document,
                                   const std::string& old_version, const Scope& group) {
  // `listed` is a reference into the document, so the assignment at the end of the loop changes
  // the document itself.
  for (SystemRef& listed : document.connected_systems) {
    auto system = store_read_connected_system(connection, kSystemTable, notebook_id, listed.version_id);
    if (!system) return std::unexpected(std::move(system.error()));
    // Both ids must match: a system over some other version of this group is left alone, as is one
    // over another group.
    if (system->scope.scope_id != group.scope_id || system->scope.version_id != old_version) continue;
    System next = std::move(*system);
    // The old id has to move into parent_id before a new id is assigned, or the link to the
    // previous version would be lost.
    next.parent_id = std::move(next.id);
    next.id = new_uuid_text();
    next.scope = ScopeRef{group.scope_id, group.id};
    // Equations follow their items to the versions the group now holds. If the group lists item A
    // at version 2, an equation on A at version 1 becomes version 2; an equation whose item is not
    // among the members keeps its reference.
    for (ItemRef& equation : next.equations) {
      if (const ItemRef* member = find_by_item_id(group.members, equation.item_id)) equation = *member;
    }
    // The document is pointed at the new version only after it has been saved, so a failed save
    // leaves this entry unchanged.
    if (auto saved = store_save_connected_system(connection, notebook_id, next); !saved) return saved;
    listed = SystemRef{next.system_id, next.id};
  }
  return {};
}

// Answers whether the group named by `listed` got a new version.
Result<bool> refresh_group(StoreConnection& connection, std::string_view notebook_id, Document& document,
                           ScopeRef& listed, const CurrentSources& current) {
  // Compares the stored group with the document's current items and sources, and writes a new
  // version only if its members or its context's givens differ. `listed` must be an element of
  // document.connected_scopes, because it is updated in place.
  auto group = store_read_connected_scope(connection, kScopeTable, notebook_id, listed.version_id);
  if (!group) return std::unexpected(std::move(group.error()));
  std::vector<ItemRef> members;
  members.reserve(group->members.size());
  // Members keep the group's order and take the version the document lists now; an item no longer
  // in the document drops out. With members A1 and B1 and a document holding only A2, the result
  // is A2 alone.
  for (const ItemRef& member : group->members) {
    if (const ItemRef* now = find_by_item_id(document.items, member.item_id)) members.push_back(*now);
  }
  auto context = store_read_math_context(connection, "math_contexts", notebook_id, group->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  // The count before filtering is kept because only a smaller or larger number of values marks the
  // givens as changed.
  const std::size_t givens = context->given_values.size();
  std::vector<nlohmann::json> kept = retain_current_source_values(context->given_values, current);
  const bool givens_dropped = kept.size() != givens;
  // Leaving here writes nothing, so an unaffected group keeps its version and its systems are not
  // read.
  if (!givens_dropped && members == group->members) return false;

  Scope next = std::move(*group);
  // The context gets a new version only when givens were dropped. If just the members changed, the
  // new group version goes on naming the same context version.
  if (givens_dropped) {
    Context revised = std::move(*context);
    revised.given_values = std::move(kept);
    revised.parent_id = std::move(revised.id);
    revised.id = new_uuid_text();
    // The context is stored before the group version that names it.
    if (auto saved = save_group_context(connection, notebook_id, revised); !saved) {
      return std::unexpected(std::move(saved.error()));
    }
    next.context_version_id = revised.id;
  }
  // The old id is copied before it is overwritten, since refresh_group_systems needs it to find
  // the systems built on that version.
  const std::string old_version = next.id;
  next.parent_id = old_version;
  next.id = new_uuid_text();
  next.members = std::move(members);
  if (auto saved = store_save_connected_scope(connection, notebook_id, next); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  listed = ScopeRef{next.scope_id, next.id};
  // This runs after the group is saved, because the new system versions refer to next.id and take
  // their equation versions from next.members.
  if (auto systems = refresh_group_systems(connection, notebook_id, document, old_version, next); !systems) {
    return std::unexpected(std::move(systems.error()));
  }
  return true;
}

}  // namespace

// scope.id identifies this version and becomes the row's id; scope.scope_id, which stays the same
// from one version to the next, is kept only inside the text.
Result<void> store_save_connected_scope(StoreConnection& connection, std::string_view notebook_id, const Scope& scope) {
  return save_version(connection, kScopeTable, notebook_id, scope, wire_write_scope_json);
}

Result<void> store_save_connected_system(StoreConnection& connection, std::string_view notebook_id,
                                       const System& system) {
  return save_version(connection, kSystemTable, notebook_id, system, wire_write_system_json);
}

// Adds a group version to the state together with its context and members, and does nothing if
// that version is already there. An error part way can leave the context and some items in the
// state, but not the group.
Result<void> store_load_connected_group(StoreConnection& connection, MathDocumentState& state, const ScopeRef& ref) {
  const bool loaded = std::ranges::any_of(state.scopes, [&](const Scope& scope) {
    return scope.scope_id == ref.scope_id && scope.id == ref.version_id;
  });
  if (loaded) return {};
  auto scope = store_read_connected_scope(connection, kScopeTable, state.notebook_id, ref.version_id);
  if (!scope) return std::unexpected(std::move(scope.error()));
  // The row was found by its version id alone, so the group id in the reference still has to be
  // compared with the stored one.
  if (scope->scope_id != ref.scope_id || scope->id != ref.version_id) {
    return std::unexpected(invalid_request_error("The group identity differs from its version."));
  }
  auto context = store_read_math_context(connection, "math_contexts", state.notebook_id, scope->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  if (context->scope_id != scope->scope_id) {
    return std::unexpected(invalid_request_error("The context belongs to another group."));
  }
  // Several group versions can name one context version, so it is added only if its id is not in
  // the state yet.
  if (std::ranges::none_of(state.contexts, [&](const Context& kept) { return kept.id == context->id; })) {
    state.contexts.push_back(std::move(*context));
  }
  for (const ItemRef& member : scope->members) {
    auto item = store_read_shared_math_item(connection, "math_items", state.notebook_id, member.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    const Item& read = **item;
    // A member must be the item and version the group recorded, and must itself belong to this
    // group.
    if (read.item_id != member.item_id || read.id != member.version_id || read.scope_id != scope->scope_id) {
      return std::unexpected(invalid_request_error("The group contains an invalid member."));
    }
    // The move hands over the shared pointer and not the item, and `read` is last used in the test
    // before it.
    if (!has_item(state, read.id)) state.items.push_back(std::move(*item));
  }
  // The group is added last, so its presence in state.scopes tells the early return above that its
  // context and members were loaded too.
  state.scopes.push_back(std::move(*scope));
  return {};
}

// Loads the system's group first and adds the system last, so a system added here has its group in
// the state. A version already loaded returns at once.
Result<void> store_load_connected_system(StoreConnection& connection, MathDocumentState& state,
                                       const SystemRef& ref) {
  const bool loaded = std::ranges::any_of(state.systems, [&](const System& system) {
    return system.system_id == ref.system_id && system.id == ref.version_id;
  });
  if (loaded) return {};
  auto system = store_read_connected_system(connection, kSystemTable, state.notebook_id, ref.version_id);
  if (!system) return std::unexpected(std::move(system.error()));
  if (system->system_id != ref.system_id || system->id != ref.version_id) {
    return std::unexpected(invalid_request_error("The system identity differs from its version."));
  }
  if (auto group = store_load_connected_group(connection, state, system->scope); !group) return group;
  state.systems.push_back(std::move(*system));
  return {};
}

// The document's groups and systems are loaded before those the payload names. name_read_group
// depends on this order when it takes the first loaded group that fits.
Result<void> store_resolve_connected_refs(StoreConnection& connection, MathDocumentState& state,
                                        const ReviewLoadPayload& payload) {
  if (state.document) {
    // Loading appends to the state's lists, never to its document.
    for (const ScopeRef& ref : state.document->connected_scopes) {
      if (auto loaded = store_load_connected_group(connection, state, ref); !loaded) return loaded;
    }
    for (const SystemRef& ref : state.document->connected_systems) {
      if (auto loaded = store_load_connected_system(connection, state, ref); !loaded) return loaded;
    }
  }
  // A scope that is not a JSON object is passed over here, while any system other than null is
  // parsed and may fail.
  if (payload.scope->is_object()) {
    auto ref = parse_record_value<ScopeRef>(payload.scope);
    if (!ref) return std::unexpected(std::move(ref.error()));
    if (auto loaded = store_load_connected_group(connection, state, *ref); !loaded) return loaded;
  }
  if (payload.system->is_null()) return {};
  auto ref = parse_record_value<SystemRef>(payload.system);
  if (!ref) return std::unexpected(std::move(ref.error()));
  return store_load_connected_system(connection, state, *ref);
}

// Records are taken by value in both loops because `change` is const and each needs its created_at
// set before it is written. Groups are saved ahead of the systems that refer to them.
Result<void> store_append_connected_versions(StoreConnection& connection, std::string_view notebook_id,
                                           const MathDocumentChange& change, const std::string& created_at) {
  for (Scope scope : change.scopes) {
    scope.created_at = created_at;
    if (auto saved = store_save_connected_scope(connection, notebook_id, scope); !saved) return saved;
  }
  for (System system : change.systems) {
    system.created_at = created_at;
    if (auto saved = store_save_connected_system(connection, notebook_id, system); !saved) return saved;
  }
  // Without a selection in the change, the stored view is not written.
  if (!change.connected_selection) return {};
  return store_save_connected_view(connection, notebook_id,
                                 nlohmann::json::object({{"selection", *change.connected_selection}}));
}

// Brings the document's groups and systems up to date and answers whether its lists changed. On an
// error, earlier groups may already have been saved and relisted, so the caller must not keep the
// half-changed document.
Result<bool> store_refresh_connected_groups(StoreConnection& connection, std::string_view notebook_id,
                                          Document& document, bool thought_cleared, const CurrentSources& current) {
  // Clearing empties only the document's lists and leaves the stored versions in place. Whether
  // anything was listed is worked out first, because afterwards both lists are empty.
  if (thought_cleared) {
    const bool held = !document.connected_scopes.empty() || !document.connected_systems.empty();
    document.connected_scopes.clear();
    document.connected_systems.clear();
    return held;
  }
  bool changed = false;
  for (ScopeRef& listed : document.connected_scopes) {
    // refresh_group runs before its answer is merged into `changed`; placed behind the || it would
    // be skipped once one group had changed. It replaces entries but adds none, so the loop's
    // references hold.
    auto refreshed = refresh_group(connection, notebook_id, document, listed, current);
    if (!refreshed) return refreshed;
    changed = changed || *refreshed;
  }
  return changed;
}

namespace {

// The item version an item read names by `notebookId` and `versionId`; an
// `itemId` beside them must be that version's item.
Result<std::shared_ptr<const Item>> read_named_item(StoreConnection& connection, const ItemVersionArguments& ids) {
  auto notebook_id = require_text_member(ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  return store_read_named_math_item(connection, *notebook_id, ids);
}

}  // namespace

Result<bool> store_is_connected_algebra_item(StoreConnection& connection, const ItemVersionArguments& ids) {
  auto item = read_named_item(connection, ids);
  if (!item) return std::unexpected(std::move(item.error()));
  const Item& read = **item;
  // An item without a meaning is not connected algebra, which is an answer and not an error.
  if (!read.meaning) return false;
  return core::json_strictly_equal(core::json_member_or_null(*read.meaning, "family"), connected_meaning_family());
}

namespace {

// The group a question names: its `scope`, else the group of its `system`.
Result<ScopeRef> question_group_ref(StoreConnection& connection, std::string_view notebook_id,
                                    const ReviewLoadPayload& payload) {
  // The scope wins when both are given, and the system is then not read for this purpose.
  if (!payload.scope->is_null()) return parse_record_value<ScopeRef>(*payload.scope);
  auto ref = parse_record_value<SystemRef>(payload.system);
  if (!ref) return std::unexpected(std::move(ref.error()));
  auto system = store_read_connected_system(connection, kSystemTable, notebook_id, ref->version_id);
  if (!system) return std::unexpected(std::move(system.error()));
  if (system->system_id != ref->system_id || system->id != ref->version_id) {
    return std::unexpected(invalid_request_error("The system identity differs from its version."));
  }
  // The group comes from the stored system, once its ids have been found equal to those of the
  // reference.
  return std::move(system->scope);
}

// The items the question asks about: a system's equations, or one member.
Result<std::vector<ItemRef>> question_requested_refs(StoreConnection& connection, std::string_view notebook_id,
                                                     const ReviewLoadPayload& payload, const Scope& group) {
  // A system takes precedence over an item: when one is named, payload.item is not looked at.
  const nlohmann::json& system = payload.system;
  if (!system.is_null()) {
    auto version_id = require_text_field(system, "versionId");
    if (!version_id) return std::unexpected(std::move(version_id.error()));
    auto read = store_read_connected_system(connection, kSystemTable, notebook_id, *version_id);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::move(read->equations);
  }
  auto item = parse_record_value<ItemRef>(payload.item);
  if (!item) return std::unexpected(std::move(item.error()));
  // Both the item and its version must match a member. If the group holds version 2 of an item,
  // asking about version 1 is refused.
  if (std::ranges::none_of(group.members, [&](const ItemRef& member) { return member == *item; })) {
    return std::unexpected(invalid_request_error("Choose an item from this exact group."));
  }
  return std::vector<ItemRef>{std::move(*item)};
}

}  // namespace

// Gathers everything a question needs: the group, its context, its members and the items asked
// about. The first record that cannot be read, or whose identity differs, ends the call with an
// error, so a partial result is never returned.
Result<ConnectedQuestionRecords> store_read_connected_question(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const ReviewLoadPayload& payload) {
  auto ref = question_group_ref(connection, notebook_id, payload);
  if (!ref) return std::unexpected(std::move(ref.error()));
  auto group = store_read_connected_scope(connection, kScopeTable, notebook_id, ref->version_id);
  if (!group) return std::unexpected(std::move(group.error()));
  if (group->scope_id != ref->scope_id || group->id != ref->version_id) {
    return std::unexpected(invalid_request_error("The group identity differs from its version."));
  }
  // The context's own group is not compared: a question is answered from
  // what the group version names.
  auto context = store_read_math_context(connection, "math_contexts", notebook_id, group->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));

  std::vector<std::shared_ptr<const Item>> members;
  // The members are collected in the group's own order, one for each reference.
  members.reserve(group->members.size());
  for (const ItemRef& member : group->members) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, member.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    const Item& read = **item;
    if (read.item_id != member.item_id || read.id != member.version_id || read.scope_id != group->scope_id) {
      return std::unexpected(invalid_request_error("The recorded group member is unavailable."));
    }
    members.push_back(std::move(*item));
  }

  // The requested items are worked out while `group` is still whole, since its contents are moved
  // into the result just below.
  auto requested = question_requested_refs(connection, notebook_id, payload, *group);
  if (!requested) return std::unexpected(std::move(requested.error()));
  return ConnectedQuestionRecords{.ref = std::move(*ref),
                                .group = std::move(*group),
                                .context = std::move(*context),
                                .members = std::move(members),
                                .requested = std::move(*requested)};
}

namespace {

// The one operation name for which store_read_connected_records may choose the group itself.
constexpr std::string_view kReadMathItem = "read_math_item";

// Without a group named, an item read is about the first loaded group that
// holds exactly this version: the document's groups come first.
Result<void> name_read_group(const MathDocumentState& state, const ItemVersionArguments& ids,
                             const std::string& item_id, ConnectedOperationRequest& named) {
  auto version_id = require_text_member(ids.version_id, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  // The comparison below covers item and version together, so a group holding another version of
  // the same item does not fit.
  const ItemRef wanted{item_id, *version_id};
  for (const Scope& group : state.scopes) {
    if (std::ranges::none_of(group.members, [&](const ItemRef& member) { return member == wanted; })) {
      continue;
    }
    // The group and the item are written into the request as JSON, the form a caller's own
    // reference would have.
    named.scope = core::write_json_value(ScopeRef{group.scope_id, group.id});
    named.item = core::write_json_value(wanted);
    return {};
  }
  return std::unexpected(invalid_request_error("Supply the historical group version for this item."));
}

}  // namespace

// Loads the review state a read is answered from and returns it with the completed request. `read`
// is taken by value so that its item and scope can be filled in without touching the caller's
// copy.
Result<ConnectedReadRecords> store_read_connected_records(StoreConnection& connection, std::string_view name,
                                                          const ReviewLoadRequest& request,
                                                          ConnectedOperationRequest read) {
  if (name != kReadMathItem) {
    auto review = store_load_item_review(connection, request);
    if (!review) return std::unexpected(std::move(review.error()));
    return ConnectedReadRecords{std::move(review->state), std::move(read)};
  }
  // An item read names the item by its version; the request it is answered
  // with names it by reference as well.
  auto item = read_named_item(connection, request.ids);
  if (!item) return std::unexpected(std::move(item.error()));
  const ItemRef found{(*item)->item_id, (*item)->id};
  read.item = core::write_json_value(found);
  // The request is const, so the item reference is added to a copy, and that copy is what the
  // review is loaded with.
  ReviewLoadRequest naming = request;
  naming.name_item_beside_version(found);
  auto review = store_load_item_review(connection, naming);
  if (!review) return std::unexpected(std::move(review.error()));
  // A group named by the caller is kept. Otherwise one is chosen from the loaded state, which is
  // why this comes after the review load.
  if (read.scope->is_null()) {
    if (auto group = name_read_group(review->state, request.ids, found.item_id, read); !group) {
      return std::unexpected(group.error());
    }
  }
  return ConnectedReadRecords{std::move(review->state), std::move(read)};
}

}  // namespace kelvra::app
